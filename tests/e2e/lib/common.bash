# Shared helpers of the end-to-end scripts: a scratch directory, a data directory with a short
# soundtrack, and waiting for windows under Xvfb.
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

# A data directory with a soundtrack of SECONDS seconds and a small demo.dat holding every
# member the show loads: small scenes, 8x8 pictures and a short timing script.
make_data_dir() {
  local dir=$1 seconds=${2:-4} members="$WORK/members"
  mkdir -p "$dir" "$members"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=330:duration=$seconds" -ac 2 -ar 44100 \
    -b:a 64k "$dir/vell-misty_orchards.mp3"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=0x80c0a0:s=8x8" -frames:v 1 "$members/tile.jpg"
  # The scenes carry the object names the scene recipes look up (a missing one stops the show
  # with a "body not found" box).
  local scene
  for scene in krip tunnel morph greetz bg7 9 8 schwarz stars komet sterne; do
    cp "$ROVOZA_SOURCE/tests/data/director/$scene.bla" "$members/$scene.bla"
  done
  local picture
  for picture in licht licht3 sternefg sternemask tossi schwabbel schwabbel2 po-7 po-5 po-5fg po-5mask \
                 po4 po4mask black256 logo logomask licht4 po-6 po-6mask po-1 po-1fg po-1mask qvlogo; do
    cp "$members/tile.jpg" "$members/$picture.jpg"
  done
  printf '# a short script for the shell tests\nchangescene 18 : 0\nchangescene 7 : 1.5\n' >"$members/timing.txt"
  rm "$members/tile.jpg"
  "$ROVOZA_BIN/rovoza-tool" pack "$dir/demo.dat" "$members"/* --password mapletrunk42 >/dev/null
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
