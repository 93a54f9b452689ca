# Shared helpers of the end-to-end scripts: a scratch directory, the show's running order and file
# names (rovoza-tool manifest), a data directory with a short soundtrack, and waiting for windows
# under Xvfb.
set -euo pipefail
: "${ROVOZA_BIN:?}"
ROVOZA="$ROVOZA_BIN/rovoza"
WORK=$(mktemp -d)
# Whatever the script started in the background ends with it, passed or failed.
cleanup() {
  local status=$? children
  children=$(jobs -p)
  if [[ -n $children ]]; then
    kill $children 2>/dev/null || true
    sleep 1
    kill -9 $children 2>/dev/null || true
  fi
  if [[ -n ${XVFB_PID:-} ]]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$WORK"/*.log; do [[ -s $log ]] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }; done
  exit 1
}

# The running order as the show has it: manifest_field NAME prints one top-level value,
# manifest_list LIST FIELD one field of every entry of a list, a line each.
MANIFEST="$WORK/manifest.json"
"$ROVOZA_BIN/rovoza-tool" manifest >"$MANIFEST" || fail "rovoza-tool manifest failed"
manifest_field() {
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$MANIFEST" "$1"
}
manifest_list() {
  python3 -c 'import json, sys; print("\n".join(str(e[sys.argv[3]]) for e in json.load(open(sys.argv[1]))[sys.argv[2]]))' \
    "$MANIFEST" "$1" "$2"
}
SHOW_ARCHIVE=$(manifest_field archive)
SHOW_PASSWORD=$(manifest_field defaultPassword)
SHOW_SOUNDTRACK=$(manifest_field soundtrack)

# A data directory with a soundtrack of SECONDS seconds and a small archive holding every member
# the show loads: small scenes, 8x8 pictures and a short timing script.
make_data_dir() {
  local dir=$1 seconds=${2:-4} members="$WORK/members" tile="$WORK/tile.jpg"
  mkdir -p "$dir" "$members"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=330:duration=$seconds" -ac 2 -ar 44100 \
    -b:a 64k "$dir/$SHOW_SOUNDTRACK"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=0x80c0a0:s=8x8" -frames:v 1 "$tile"
  # The scenes carry the object names the scene recipes look up (a missing one stops the show
  # with a "body not found" box).
  local scene
  while read -r scene; do
    cp "$ROVOZA_SOURCE/tests/data/director/$scene" "$members/$scene"
  done < <(manifest_list sceneFiles name)
  local picture
  while read -r picture; do
    cp "$tile" "$members/$picture"
  done < <(manifest_list fixedPictures member)
  printf '# a short script for the shell tests\nchangescene 18 : 0\nchangescene 7 : 1.5\n' \
    >"$members/$(manifest_field timingScript)"
  "$ROVOZA_BIN/rovoza-tool" pack "$dir/$SHOW_ARCHIVE" "$members"/* --password "$SHOW_PASSWORD" >/dev/null
}

# Prints the id of the first window whose name is NAME, waiting up to 60 s (sanitizer builds on a
# busy machine start slowly); fails if none.
wait_window() {
  local name=$1 id=""
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.2
  done
  fail "no window named $name appeared"
}

# Focuses a window and types keys into it, as a user would.
press() {
  local id=$1; shift
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.2
  xdotool key --delay 120 "$@"
}

# Raw RGB of the screen's top-left WxH pixels (default 640x480), where the window lies.
shot() {
  ffmpeg -nostdin -v error -y -f x11grab -draw_mouse 0 -video_size "${2:-640x480}" -i "$DISPLAY+0,0" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$1"
}

# Presses keys in the window $win and checks the report of the jump they make, the next line
# "rehearse: T s scene N" after the $reports seen so far: jump "12.00 s scene 7" g 1 2 Return
jump() {
  local want=$1; shift
  press "$win" "$@"
  reports=$((reports + 1))
  local line
  line=$(wait_line '^rehearse: [0-9.]+ s scene' "$reports")
  [[ $line == "rehearse: $want" ]] || fail "after $*: '$line', wanted 'rehearse: $want'"
}

# Starts a private Xvfb with the given screen size and points DISPLAY at it. Xvfb picks a free
# display number itself (-displayfd), so several test runs on one machine never collide.
start_xvfb() {
  local size=$1
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$WORK/xvfb.out" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  for _ in $(seq 100); do
    [[ -s $WORK/display ]] && break
    sleep 0.1
  done
  [[ -s $WORK/display ]] || fail "Xvfb did not start: $(cat "$WORK/xvfb.out")"
  export DISPLAY=":$(head -n 1 "$WORK/display")"
}

# Waits up to 60 s for the N-th line matching a pattern in a log (default rh.log) while the
# process $pid lives; prints that line.
wait_line() {
  local pattern=$1 count=${2:-1} log=${3:-rh.log} line
  for _ in $(seq 300); do
    line=$(grep -E -- "$pattern" "$log" | sed -n "${count}p" || true)
    [[ -n $line ]] && { echo "$line"; return 0; }
    kill -0 "$pid" 2>/dev/null || fail "the rehearsal ended while waiting for '$pattern'"
    sleep 0.2
  done
  fail "no line '$pattern' (number $count) in: $(cat "$log")"
}

# A rehearsal folder rh/ in $WORK beside a data directory $WORK/data of SECONDS seconds: every
# member as a plain file, the soundtrack, a dark red 256x256 title.jpg, and no demo.dat at all.
make_rehearsal_folder() {
  make_data_dir "$WORK/data" "$1"
  mkdir "$WORK/rh"
  cp "$WORK"/members/* "$WORK/rh/"
  cp "$WORK/data/$SHOW_SOUNDTRACK" "$WORK/rh/"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=0x802020:s=256x256" -frames:v 1 "$WORK/rh/title.jpg"
}
