#!/usr/bin/env bash
# A capture from any moment draws what a capture from 0 draws there, and captures repeat: the
# frames of --from T match those of a capture from 0 at the same times (within 1/255 per
# channel), the same command twice gives the same frames, and another --seed other stars.
#
# The script puts the scenes where the show's state matters: the intro (recipe 7, which draws
# over the frame before), the tunnel at its speed windows and one-time eye reset (128-143 s),
# the grove (15, driven by starmove events) and the closing picture (18); a jittering picture
# draws from the random generator throughout.
source "$(dirname "$0")/lib/common.bash"
unset DISPLAY
export SDL_VIDEODRIVER=offscreen
lib=$ROVOZA_SOURCE/tests/e2e/lib
make_data_dir "$WORK/data" 150
cat > "$WORK/members/timing.txt" <<'SCRIPT'
changescene 7 : 0
changescene 9 : 6
changescene 5 : 120
changescene 15 : 137
changescene 18 : 143
+createobject 1 : licht.jpg - 2
+picpos 1 : 0 / 0
picdisplay 1 : 2 : 146
picwackel 1 : 2 : 146 / 0.05 : 20
starmove 0 : 138 : 3 / 0 - 0.5
SCRIPT
password=$("$ROVOZA_BIN/rovoza-tool" manifest | python3 -c 'import json, sys; print(json.load(sys.stdin)["defaultPassword"])')
"$ROVOZA_BIN/rovoza-tool" pack "$WORK/data/demo.dat" "$WORK/members"/* --password "$password" >/dev/null

fps=2
# capture NAME FROM TO [more options]
capture() {
  local name=$1 from=$2 to=$3; shift 3
  "$ROVOZA" --data "$WORK/data" --capture "$WORK/$name" --fps $fps --from "$from" --to "$to" \
    --resolution 160x120 "$@" 2>"$WORK/$name.log" || fail "capture $name"
}

start=$SECONDS
capture whole 0 145
echo "capture from 0 to 145 s: $((SECONDS - start)) s"
for stretch in "intro 3 5" "tunnel 131 136" "grove 138 140" "closing 143 145"; do
  read -r name from to <<<"$stretch"
  start=$SECONDS
  capture "$name" "$from" "$to"
  echo "capture $name from $from s: $((SECONDS - start)) s"
  python3 "$lib/frame_diff.py" "$WORK/$name" "$WORK/whole" $((from * fps)) $(((to - from) * fps)) 1 \
    >"$WORK/$name.diff" || { cat "$WORK/$name.diff" >&2; fail "$name from $from s differs from the capture from 0"; }
  tail -n 1 "$WORK/$name.diff"
done

# Repeatable: the same command gives the same frames; another seed, other stars in the tunnel.
capture again 131 136
python3 "$lib/frame_diff.py" "$WORK/again" "$WORK/tunnel" 0 10 0 >"$WORK/again.diff" \
  || { cat "$WORK/again.diff" >&2; fail "the same capture twice differs"; }
capture seeded 131 136 --seed 99
if python3 "$lib/frame_diff.py" "$WORK/seeded" "$WORK/tunnel" 0 10 0 >"$WORK/seeded.diff"; then
  fail "--seed 99 gives the same frames as the default seed"
fi
"$ROVOZA" --data "$WORK/data" --capture "$WORK/bad" --seed -1 2>"$WORK/badseed.log" && fail "--seed -1 accepted"
grep -q -- '--seed wants a whole number' "$WORK/badseed.log" || fail "no message for --seed -1"
echo "ok: captures from 3, 131, 138 and 143 s match the capture from 0; captures repeat; --seed"
