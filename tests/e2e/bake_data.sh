#!/usr/bin/env bash
# Bakes the show's data twice and checks it: the archive holds every member the show asks for and
# the official unrar (node-unrar-js) and unar extract it with the show's password to the same
# bytes; the scene files have what the recipes look up; the timing script parses cleanly with its
# scene changes in order, keeps every title inside the frame with a 5 % margin, turns only
# one-tile pictures and starts its picture events and pulses on the beat; the music changes,
# crashes and rests where the script and the tunnel's windows say (and that check catches a
# section moved on one side only); the soundtrack is long enough, 44.1 kHz stereo, below -1 dBFS;
# and the second bake gives the same bytes. File names, the password, the scenes and the objects
# come from the show's running order (rovoza-tool manifest).
set -euo pipefail
: "${ROVOZA_BIN:?}" "${ROVOZA_SOURCE:?}" "${ROVOZA_BUILD:?}"
tool=$ROVOZA_BIN/rovoza-tool
bake=$ROVOZA_BIN/rovoza-bake
check=$ROVOZA_SOURCE/tests/e2e/lib/bake_check.py
oracle=$ROVOZA_BUILD/oracle

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

manifest=$work/manifest.json
"$tool" manifest > "$manifest"
field() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$manifest" "$1"; }
password=$(field defaultPassword)
soundtrack=$(field soundtrack)
archive=$(field archive)
script=$(field timingScript)

start=$SECONDS
"$bake" --report "$work/report.json" "$work/a" 2> "$work/bake-a.log" ||
  { cat "$work/bake-a.log" >&2; echo "FAIL: bake" >&2; exit 1; }
echo "bake took $((SECONDS - start)) s"
data=$work/a

# Members: the archive lists exactly the baked members, and our reader, the official unrar and
# unar all give their bytes back.
"$tool" list "$data/$archive" --password "$password" | cut -f1 | sort > "$work/listed"
(cd "$data/members" && ls | sort) > "$work/baked"
cmp -s "$work/listed" "$work/baked" || fail "archive listing differs from the baked members: $(diff "$work/listed" "$work/baked" | head -5)"

if [[ ! -d $oracle/node_modules/node-unrar-js ]] || ! cmp -s "$ROVOZA_SOURCE/tests/oracle/package-lock.json" "$oracle/package-lock.json"; then
  mkdir -p "$oracle"
  cp "$ROVOZA_SOURCE/tests/oracle/package.json" "$ROVOZA_SOURCE/tests/oracle/package-lock.json" "$oracle/"
  (cd "$oracle" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
cp "$ROVOZA_SOURCE/tests/oracle/unrar.js" "$oracle/"
node "$oracle/unrar.js" extract "$data/$archive" "$work/node" "$password" || fail "node-unrar-js refused $archive"
unar -q -D -o "$work/unar" -p "$password" "$data/$archive" >/dev/null || fail "unar refused $archive"
for f in "$data"/members/*; do
  name=$(basename "$f")
  for reader in node unar; do
    cmp -s "$f" "$work/$reader/$name" || fail "$reader: $name differs"
  done
done
"$tool" extract "$data/$archive" "$script" --password "$password" -o "$work/$script" || fail "our reader: $script"
cmp -s "$work/$script" "$data/members/$script" || fail "our reader: $script differs"

# Scenes and timing script, read by the show's own parsers where the tool has them.
"$tool" timing "$data/members/$script" > "$work/timing.json" || fail "rovoza-tool timing failed"
scene_json=()
if "$tool" --help | grep -q '^  scene '; then
  mkdir -p "$work/scenes"
  for f in "$data"/members/*.bla; do
    "$tool" scene "$f" > "$work/scenes/$(basename "$f").json" || fail "rovoza-tool scene $(basename "$f")"
  done
  scene_json=("$work/scenes")
fi
python3 "$check" "$data" "$work/timing.json" "$manifest" "$work/report.json" "${scene_json[@]}" || fail "data checks"

# The music check catches a hand-edit of either side: the script's third scene change moved by a
# bar, as the show's parser reads it, and the music's second rest ended 10 ms late.
awk '/^changescene/ && ++n == 3 { $4 = $4 + 2 } { print }' "$data/members/$script" > "$work/moved.txt"
"$tool" timing "$work/moved.txt" > "$work/moved.json" || fail "rovoza-tool timing of the moved script failed"
python3 - "$work/report.json" "$work/late-rest.json" <<'EOF'
import json, sys
report = json.load(open(sys.argv[1]))
report["music"]["rests"][1]["to"] += 0.01
json.dump(report, open(sys.argv[2], "w"))
EOF
for pair in "moved.json report.json" "timing.json late-rest.json"; do
  read -r timing report <<< "$pair"
  if python3 "$check" --cues "$work/$timing" "$manifest" "$work/$report" > /dev/null 2>&1; then
    fail "the music check passes $timing against $report"
  fi
done

# Soundtrack.
music=$data/$soundtrack
read -r rate channels < <(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels -of csv=p=0 "$music" | tr ',' ' ')
[[ $rate == 44100 && $channels == 2 ]] || fail "soundtrack is $rate Hz, $channels channels"
seconds=$(ffmpeg -nostdin -v error -i "$music" -f s16le -ac 1 -ar 1000 - | wc -c)
((seconds / 2000 >= 240)) || fail "soundtrack decodes to $((seconds / 2000)) s, wanted 240"
peak=$(ffmpeg -nostdin -nostats -i "$music" -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \(-\?[0-9.]*\) dB/\1/p')
awk -v p="$peak" 'BEGIN { exit !(p < -1.0) }' || fail "soundtrack peaks at $peak dBFS"

# Determinism: a second bake writes the same bytes.
"$bake" "$work/b" 2> "$work/bake-b.log" || fail "second bake"
for f in "$archive" "$soundtrack"; do
  cmp -s "$work/a/$f" "$work/b/$f" || fail "$f differs between two bakes"
done

((failures == 0)) || { echo "$failures failures" >&2; exit 1; }
echo "bake checks passed"
