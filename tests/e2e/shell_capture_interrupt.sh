# A capture that does not run to its end fails: SIGTERM, SIGINT or an encoder that dies give a
# non-zero exit code, no ffmpeg is left running, no unfinished video is left behind and an
# earlier video of the same name stays as it was. Absurd numbers are refused with code 2.
source "$(dirname "$0")/lib/common.bash"
unset DISPLAY
make_data_dir "$WORK/data" 30
out="$WORK/show.mp4"
echo "an earlier video" >"$out"

# Refused before anything starts: code 2 and the reason.
for args in "--fps nan" "--to inf" "--from 1e300 --to 1e300" "--quit-after 1e300"; do
  rc=0
  # shellcheck disable=SC2086
  "$ROVOZA" --data "$WORK/data" --capture "$out" $args 2>"$WORK/refused.log" || rc=$?
  [[ $rc == 2 ]] || fail "$args gave exit code $rc"
  grep -q "^rovoza: " "$WORK/refused.log" || fail "$args: no reason given: $(cat "$WORK/refused.log")"
done

encoders() { pgrep -f -- "-f mp4 $out.partial-" || true; }

# Waits until the capture has written FRAMES frames (its progress line says so).
wait_frames() {
  local log=$1 frames=$2
  for _ in $(seq 600); do
    grep -q "capture: frame $frames/" "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the capture did not reach frame $frames: $(cat "$log")"
}

# Each case: what stops the capture, and the line it must leave on standard error.
for stop in TERM INT encoder; do
  log="$WORK/$stop.log"
  rc=0
  # A background job of a script starts with SIGINT ignored; a user's Ctrl-C would reach it.
  env --default-signal=INT "$ROVOZA" --data "$WORK/data" --capture "$out" --fps 10 --to 30 \
    --resolution 160x120 2>"$log" &
  pid=$!
  wait_frames "$log" 20
  encoder=$(encoders)
  [[ -n $encoder ]] || fail "$stop: no ffmpeg writing beside $out"
  case $stop in
    encoder) kill -KILL $encoder; expected="capture: cannot write frame" ;;
    *) kill -"$stop" "$pid"; expected="capture: interrupted after" ;;
  esac
  wait "$pid" || rc=$?
  [[ $rc != 0 ]] || fail "$stop: the unfinished capture gave exit code 0"
  grep -q "$expected" "$log" || fail "$stop: no '$expected' in: $(cat "$log")"
  [[ -z $(encoders) ]] || fail "$stop: ffmpeg is still running"
  [[ $(cat "$out") == "an earlier video" ]] || fail "$stop: the earlier $out was overwritten"
  ls "$WORK" | grep -q 'partial' && fail "$stop: an unfinished video was left: $(ls "$WORK")"
  echo "$stop: exit code $rc, ffmpeg gone, $out untouched"
done

# A capture that runs to its end replaces the earlier video.
"$ROVOZA" --data "$WORK/data" --capture "$out" --fps 10 --to 1 --resolution 160x120 2>"$WORK/full.log" ||
  fail "a whole capture failed: $(cat "$WORK/full.log")"
streams=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$out" | sort | tr '\n' ' ')
[[ $streams == "aac h264 " ]] || fail "video streams: $streams"
mode=$(printf '%o' $((0666 & ~$(umask))))
[[ $(stat -c %a "$out") == "$mode" ]] || fail "the video has mode $(stat -c %a "$out"), not $mode"
echo "ok: refused numbers, SIGTERM, SIGINT and a dead encoder fail cleanly; a whole capture replaces the video"
