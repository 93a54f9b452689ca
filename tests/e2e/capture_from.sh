#!/usr/bin/env bash
# A capture from any moment draws what a capture from 0 draws there, and captures repeat: the
# frames of --from T match those of a capture from 0 at the same times (within 1/255 per
# channel), the same command twice gives the same frames, and another --seed other ones. A
# capture's frame 0 is the opening scene, and --supersample N repeats and equals the plain
# capture at N = 1.
#
# First on small test data, in every build: a script that puts recipe 7 (which draws over the
# frame before), the tunnel at its speed windows and one-time eye reset (128-143 s), the grove
# (driven by starmove events) and the closing picture, with a jittering picture that draws from
# the random generator all along. Then, in the plain build, the baked show itself at 10 fps:
# the intro, the tunnel's windows, the grove and the closing picture.
source "$(dirname "$0")/lib/common.bash"
unset DISPLAY
export SDL_VIDEODRIVER=offscreen
lib=$ROVOZA_SOURCE/tests/e2e/lib
make_data_dir "$WORK/data" 150
ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc=s=256x256" -frames:v 1 "$WORK/members/pattern.jpg"
cat > "$WORK/members/timing.txt" <<'SCRIPT'
changescene 7 : 0
changescene 9 : 6
changescene 5 : 120
changescene 15 : 137
changescene 18 : 143
+createobject 1 : pattern.jpg - 0
+picpos 1 : 0 / 0
picdisplay 1 : 2 : 146
picwackel 1 : 2 : 146 / 0.05 : 20
starmove 0 : 138 : 3 / 0 - 0.5
SCRIPT
"$ROVOZA_BIN/rovoza-tool" pack "$WORK/data/$SHOW_ARCHIVE" "$WORK/members"/* --password "$SHOW_PASSWORD" >/dev/null

# capture DATA NAME FPS SIZE FROM TO [more options]
capture() {
  local data=$1 name=$2 fps=$3 size=$4 from=$5 to=$6; shift 6
  local start=$SECONDS
  "$ROVOZA" --data "$data" --capture "$WORK/$name" --fps "$fps" --from "$from" --to "$to" \
    --resolution "$size" "$@" >/dev/null 2>"$WORK/$name.log" || fail "capture $name"
  echo "capture $name from $from to $to s at $fps fps: $((SECONDS - start)) s"
}

# compare DATA FPS SIZE NAME FROM TO: a capture from FROM against frames of "whole-DATA"
compare() {
  local data=$1 fps=$2 size=$3 name=$4 from=$5 to=$6
  capture "$data" "$name" "$fps" "$size" "$from" "$to"
  python3 "$lib/frame_diff.py" "$WORK/$name" "$WORK/whole-$(basename "$data")" $((from * fps)) \
    $(((to - from) * fps)) 1 >"$WORK/$name.diff" \
    || { cat "$WORK/$name.diff" >&2; fail "$name from $from s differs from the capture from 0"; }
  echo "  $(tail -n 1 "$WORK/$name.diff")"
}

capture "$WORK/data" whole-data 2 160x120 0 145
compare "$WORK/data" 2 160x120 intro 3 5
compare "$WORK/data" 2 160x120 tunnel 131 136
compare "$WORK/data" 2 160x120 grove 138 140
compare "$WORK/data" 2 160x120 closing 143 145

# Repeatable: the same command gives the same frames; another seed, other jumps of the picture.
capture "$WORK/data" again 2 160x120 131 136
python3 "$lib/frame_diff.py" "$WORK/again" "$WORK/tunnel" 0 10 0 >"$WORK/again.diff" \
  || { cat "$WORK/again.diff" >&2; fail "the same capture twice differs"; }
capture "$WORK/data" seeded 2 160x120 131 136 --seed 99
if python3 "$lib/frame_diff.py" "$WORK/seeded" "$WORK/tunnel" 0 10 0 >"$WORK/seeded.diff"; then
  fail "--seed 99 gives the same frames as the default seed"
fi
rc=0
"$ROVOZA" --data "$WORK/data" --capture "$WORK/bad" --seed -1 >/dev/null 2>"$WORK/badseed.log" || rc=$?
[[ $rc == 2 ]] || fail "--seed -1 gave exit code $rc"
grep -q -- '--seed wants a whole number' "$WORK/badseed.log" || fail "no message for --seed -1"
echo "ok: small data: captures from 3, 131, 138 and 143 s match the capture from 0; captures repeat; --seed"

# mean_diff A B: the mean absolute difference of two PNG frames, in 1/255 per channel.
mean_diff() {
  python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from frame_diff import frame_bytes
a, b = frame_bytes(sys.argv[2]), frame_bytes(sys.argv[3])
print("%.2f" % (sum(abs(x - y) for x, y in zip(a, b)) / len(a)) if len(a) == len(b) else "size")' "$lib" "$1" "$2"
}
# The first frame is the show's: the opening scene as in the frame after it, not the loading screen.
capture "$WORK/data" first 30 160x120 0 0.1
d=$(mean_diff "$WORK/first/frame-000000.png" "$WORK/first/frame-000001.png")
echo "  frame 0 differs from frame 1 by $d/255 on average"
python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < 8 else 1)' "$d" || fail "frame 0 is not the show's first frame"
# Supersampled: at N = 1 the frames of today's capture; at N = 3 the same frames every time,
# at the capture's size, smoother than but close to the plain ones.
capture "$WORK/data" ss1 2 160x120 131 136 --supersample 1
python3 "$lib/frame_diff.py" "$WORK/ss1" "$WORK/tunnel" 0 10 0 >"$WORK/ss1.diff" \
  || { cat "$WORK/ss1.diff" >&2; fail "--supersample 1 differs from the plain capture"; }
capture "$WORK/data" ss3 2 160x120 131 133 --supersample 3
capture "$WORK/data" ss3-again 2 160x120 131 133 --supersample 3
python3 "$lib/frame_diff.py" "$WORK/ss3-again" "$WORK/ss3" 0 4 0 >"$WORK/ss3.diff" \
  || { cat "$WORK/ss3.diff" >&2; fail "the same supersampled capture twice differs"; }
d=$(mean_diff "$WORK/ss3/frame-000002.png" "$WORK/tunnel/frame-000002.png")
echo "  --supersample 3 against the plain frame: $d/255 on average"
python3 -c 'import sys; sys.exit(0 if 0 < float(sys.argv[1]) < 6 else 1)' "$d" \
  || fail "a supersampled frame is not a smoothed plain one ($d/255)"
rc=0
"$ROVOZA" --data "$WORK/data" --capture "$WORK/bad" --supersample 5 >/dev/null 2>"$WORK/badss.log" || rc=$?
[[ $rc == 2 ]] || fail "--supersample 5 gave exit code $rc"
grep -q -- '--supersample wants a whole number from 1 to 4' "$WORK/badss.log" || fail "no message for --supersample 5"
echo "ok: the first frame is the show's; --supersample 1 equals the plain capture, 3 repeats"

if grep -q '^ROVOZA_SANITIZE:BOOL=ON' "${ROVOZA_BUILD:-/nonexistent}/CMakeCache.txt" 2>/dev/null; then
  echo "the baked show's captures are compared in the plain build"
  exit 0
fi
"$ROVOZA_BIN/rovoza-bake" "$WORK/show" >"$WORK/bake.log" 2>&1 || fail "bake"
capture "$WORK/show" whole-show 5 320x240 0 227
compare "$WORK/show" 5 320x240 show-intro 10 11
compare "$WORK/show" 5 320x240 show-tunnel 133 135
compare "$WORK/show" 5 320x240 show-grove 176 177
compare "$WORK/show" 5 320x240 show-closing 226 227
echo "ok: the baked show: captures from 10, 133, 176 and 226 s match the capture from 0"
