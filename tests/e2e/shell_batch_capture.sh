# Runs without a display: a missing soundtrack in batch mode, and frame capture off-screen.
source "$(dirname "$0")/lib/common.bash"
unset DISPLAY
make_data_dir "$WORK/data" 4
make_data_dir "$WORK/nomusic" 1
rm "$WORK/nomusic/$SHOW_SOUNDTRACK"

# No soundtrack: the message on standard error and exit code 1.
rc=0
"$ROVOZA" --data "$WORK/nomusic" --capture "$WORK/none" --to 1 2>"$WORK/missing.log" || rc=$?
[[ $rc == 1 ]] || fail "missing soundtrack gave exit code $rc"
grep -q '^qv2ooo: da musi was not found$' "$WORK/missing.log" || fail "no message: $(cat "$WORK/missing.log")"

# Capture: 2 s at 12 fps at 320x240 gives 24 PNG frames of that size.
"$ROVOZA" --data "$WORK/data" --capture "$WORK/frames" --fps 12 --from 1 --to 3 --resolution 320x240 \
  2>"$WORK/capture.log" || fail "capture failed: $(cat "$WORK/capture.log")"
count=$(ls "$WORK/frames" | grep -c '^frame-[0-9]\{6\}\.png$')
[[ $count == 24 ]] || fail "$count frames instead of 24"
[[ -f $WORK/frames/frame-000000.png && -f $WORK/frames/frame-000023.png ]] || fail "frame names"
size=$(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0:s=x \
  "$WORK/frames/frame-000023.png")
[[ $size == 320x240 ]] || fail "frame size $size"
grep -q 'capture: frame 24/24' "$WORK/capture.log" || fail "no progress line"

# Capture to video: H.264 with the soundtrack muxed in.
"$ROVOZA" --data "$WORK/data" --capture "$WORK/show.mp4" --fps 10 --to 2 --resolution 160x120 \
  2>"$WORK/video.log" || fail "video capture failed: $(cat "$WORK/video.log")"
streams=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$WORK/show.mp4" | sort | tr '\n' ' ')
[[ $streams == "aac h264 " ]] || fail "video streams: $streams"
echo "ok: missing soundtrack, 24 PNG frames, mp4 with audio"
