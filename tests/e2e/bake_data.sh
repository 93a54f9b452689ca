#!/usr/bin/env bash
# Bakes the show's data twice and checks it: the archive holds every member the show asks for and
# the official unrar (node-unrar-js) and unar extract it with the show's password to the same
# bytes; the scene files have what the recipes look up; the timing script parses cleanly with its
# scene changes in order, keeps every title inside the frame with a 5 % margin, turns only
# one-tile pictures and starts its picture events and pulses on the beat; the soundtrack is long
# enough, 44.1 kHz stereo, below -1 dBFS; and the second bake gives the same bytes.
set -euo pipefail
: "${ROVOZA_BIN:?}" "${ROVOZA_SOURCE:?}" "${ROVOZA_BUILD:?}"
tool=$ROVOZA_BIN/rovoza-tool
bake=$ROVOZA_BIN/rovoza-bake
oracle=$ROVOZA_BUILD/oracle
password=mapletrunk42

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

start=$SECONDS
"$bake" "$work/a" 2> "$work/bake-a.log" || { cat "$work/bake-a.log" >&2; echo "FAIL: bake" >&2; exit 1; }
echo "bake took $((SECONDS - start)) s"
data=$work/a

# Members: the archive lists exactly the baked members, and our reader, the official unrar and
# unar all give their bytes back.
"$tool" list "$data/demo.dat" --password "$password" | cut -f1 | sort > "$work/listed"
(cd "$data/members" && ls | sort) > "$work/baked"
cmp -s "$work/listed" "$work/baked" || fail "archive listing differs from the baked members: $(diff "$work/listed" "$work/baked" | head -5)"

if [[ ! -d $oracle/node_modules/node-unrar-js ]] || ! cmp -s "$ROVOZA_SOURCE/tests/oracle/package-lock.json" "$oracle/package-lock.json"; then
  mkdir -p "$oracle"
  cp "$ROVOZA_SOURCE/tests/oracle/package.json" "$ROVOZA_SOURCE/tests/oracle/package-lock.json" "$oracle/"
  (cd "$oracle" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
cp "$ROVOZA_SOURCE/tests/oracle/unrar.js" "$oracle/"
node "$oracle/unrar.js" extract "$data/demo.dat" "$work/node" "$password" || fail "node-unrar-js refused demo.dat"
unar -q -D -o "$work/unar" -p "$password" "$data/demo.dat" >/dev/null || fail "unar refused demo.dat"
for f in "$data"/members/*; do
  name=$(basename "$f")
  for reader in node unar; do
    cmp -s "$f" "$work/$reader/$name" || fail "$reader: $name differs"
  done
done
"$tool" extract "$data/demo.dat" timing.txt --password "$password" -o "$work/timing.txt" || fail "our reader: timing.txt"
cmp -s "$work/timing.txt" "$data/members/timing.txt" || fail "our reader: timing.txt differs"

# Scenes and timing script, read by the show's own parsers where the tool has them.
"$tool" timing "$data/members/timing.txt" > "$work/timing.json" || fail "rovoza-tool timing failed"
scene_json=()
if "$tool" --help | grep -q '^  scene '; then
  mkdir -p "$work/scenes"
  for f in "$data"/members/*.bla; do
    "$tool" scene "$f" > "$work/scenes/$(basename "$f").json" || fail "rovoza-tool scene $(basename "$f")"
  done
  scene_json=("$work/scenes")
fi
python3 "$ROVOZA_SOURCE/tests/e2e/lib/bake_check.py" "$data" "$work/timing.json" "${scene_json[@]}" || fail "data checks"

# Soundtrack.
music=$data/vell-misty_orchards.mp3
read -r rate channels < <(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels -of csv=p=0 "$music" | tr ',' ' ')
[[ $rate == 44100 && $channels == 2 ]] || fail "soundtrack is $rate Hz, $channels channels"
seconds=$(ffmpeg -nostdin -v error -i "$music" -f s16le -ac 1 -ar 1000 - | wc -c)
((seconds / 2000 >= 240)) || fail "soundtrack decodes to $((seconds / 2000)) s, wanted 240"
peak=$(ffmpeg -nostdin -nostats -i "$music" -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \(-\?[0-9.]*\) dB/\1/p')
awk -v p="$peak" 'BEGIN { exit !(p < -1.0) }' || fail "soundtrack peaks at $peak dBFS"

# Determinism: a second bake writes the same bytes.
"$bake" "$work/b" 2> "$work/bake-b.log" || fail "second bake"
for f in demo.dat vell-misty_orchards.mp3; do
  cmp -s "$work/a/$f" "$work/b/$f" || fail "$f differs between two bakes"
done

((failures == 0)) || { echo "$failures failures" >&2; exit 1; }
echo "bake checks passed"
