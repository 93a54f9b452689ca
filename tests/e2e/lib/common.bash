# Shared helpers of the end-to-end scripts: a scratch directory, a data directory with a short
# soundtrack, and waiting for windows under Xvfb.
set -euo pipefail
: "${ROVOZA_BIN:?}"
ROVOZA="$ROVOZA_BIN/rovoza"
WORK=$(mktemp -d)
# Whatever the script started in the background ends with it, passed or failed.
cleanup() {
  local children
  children=$(jobs -p)
  [[ -n $children ]] && kill $children 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$WORK"/*.log; do [[ -s $log ]] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }; done
  exit 1
}

# A data directory holding only a soundtrack of SECONDS seconds (no archive: nothing to load).
make_data_dir() {
  local dir=$1 seconds=${2:-4}
  mkdir -p "$dir"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=330:duration=$seconds" -ac 2 -ar 44100 \
    -b:a 64k "$dir/vell-misty_orchards.mp3"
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

# Runs the rest of the script under a fresh Xvfb with the given screen size, once.
run_under_xvfb() {
  local size=$1; shift
  if [[ -z ${ROVOZA_IN_XVFB:-} ]]; then
    ROVOZA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 ${size}x24" bash ${ROVOZA_TRACE:+-x} "$0" "$@"
  fi
}
