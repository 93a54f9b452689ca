#!/usr/bin/env bash
# The baked show measured as an audience sees and hears it: the soundtrack's sections, balance
# and phrases (music_check.py), and frames captured off-screen (show_check.py): no blown-out
# frames where the show should not be white, and no flicker within a scene. Prints every figure.
#
# The frames come from the whole show at 4 fps and 640x480 (white frames, the brightness across
# the cuts, the black end), at 0.5 fps and 1024x768 (the detail of each scene), and a second of
# every scene at 30 fps (flicker, motion, shimmer), two where the kick plays (the change after
# each kick against before the next), and a second and a half of the tunnel's hop at 60 fps (no
# held frame). Rendering under the sanitizers is too slow for that, so a
# sanitizer build skips it.
set -euo pipefail
: "${ROVOZA_BIN:?}" "${ROVOZA_SOURCE:?}" "${ROVOZA_BUILD:?}"
if grep -q '^ROVOZA_SANITIZE:BOOL=ON' "$ROVOZA_BUILD/CMakeCache.txt" 2>/dev/null; then
  echo "skipped: the show's frames are measured in the plain build"
  exit 0
fi
lib=$ROVOZA_SOURCE/tests/e2e/lib
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset DISPLAY

"$ROVOZA_BIN/rovoza-tool" manifest > "$work/manifest.json"
field() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$work/manifest.json" "$1"; }
"$ROVOZA_BIN/rovoza-bake" --report "$work/report.json" "$work/data" > "$work/bake.log" 2>&1 ||
  { cat "$work/bake.log" >&2; echo "FAIL: bake" >&2; exit 1; }
"$ROVOZA_BIN/rovoza-tool" timing "$work/data/members/$(field timingScript)" > "$work/timing.json"

failures=0
python3 "$lib/music_check.py" "$work/data/$(field soundtrack)" "$work/timing.json" "$work/report.json" \
  "$ROVOZA_BIN/rovoza-mp3-probe" ||
  failures=$((failures + 1))

# capture NAME FROM TO FPS [RESOLUTION]
capture() {
  "$ROVOZA_BIN/rovoza" --data "$work/data" --batch --capture "$work/$1" --fps "$4" --from "$2" --to "$3" \
    --resolution "${5:-640x480}" > "$work/$1.log" 2>&1 || { tail -3 "$work/$1.log" >&2; echo "FAIL: capture $1" >&2; exit 1; }
}
start=$SECONDS
capture whole 0 240 4
capture detail 0 240 0.5 1024x768
# One second in every scene (the bloom twice: its eye races), two where the kick plays, for the
# picture's change after each kick against before the next.
stretches=(8 30 44 60 64 80 96 112 124 160 176 200 230)
kicked=(30 44 60 80 112 124 160 176 200)
for at in "${stretches[@]}"; do
  length=1
  [[ " ${kicked[*]} " == *" $at "* ]] && length=2
  capture "flicker$at" "$at" "$((at + length))" 30
done
# Across three cuts (the flash into the canopy, the one into the tunnel and the greetings' dip,
# the largest step in brightness) at 30 fps: the veils over them rise and clear smoothly.
faded=(24 120 192)
for cut in "${faded[@]}"; do capture "fade$cut" "$((cut - 1)).3" "$cut.8" 30 320x240; done
# The tunnel's hop at 60 fps, where the eye restarts its segment every 0.42 s: no held frame.
capture hop 146 147.5 60 320x240
echo "captures took $((SECONDS - start)) s"

python3 "$lib/show_check.py" "$work/timing.json" white 0 4 "$work/whole" || failures=$((failures + 1))
python3 "$lib/show_check.py" "$work/timing.json" cuts "$work/report.json" 0 4 "$work/whole" || failures=$((failures + 1))
python3 "$lib/show_check.py" "$work/timing.json" detail 0 0.5 "$work/detail" || failures=$((failures + 1))
flicker_args=()
for at in "${stretches[@]}"; do flicker_args+=("$at" 30 "$work/flicker$at"); done
python3 "$lib/show_check.py" "$work/timing.json" flicker "${flicker_args[@]}" || failures=$((failures + 1))
fade_args=()
for cut in "${faded[@]}"; do fade_args+=("$((cut - 1)).3" 30 "$work/fade$cut"); done
python3 "$lib/show_check.py" "$work/timing.json" fades "${fade_args[@]}" || failures=$((failures + 1))
python3 "$lib/show_check.py" "$work/timing.json" steady 146 60 "$work/hop" || failures=$((failures + 1))
beat_args=()
for at in "${kicked[@]}"; do beat_args+=("$at" 30 "$work/flicker$at"); done
python3 "$lib/show_check.py" "$work/timing.json" beats "$work/report.json" "${beat_args[@]}" || failures=$((failures + 1))

((failures == 0)) || { echo "$failures checks failed" >&2; exit 1; }
echo "show targets met"
