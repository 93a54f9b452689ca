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

# A second bake over the first one's folder, where a demo maker has been at work: it writes the
# same bytes, and removes or replaces only what the record shows it wrote. Planted: notes and a
# folder of the user's, an edited member, a file the record names but that was changed since
# (kept), and one it names unchanged but no longer baked (removed).
cp -a "$work/a" "$work/b"
m=$work/b/members
printf 'my notes\n' > "$m/notes.txt"
mkdir "$m/my pictures"
printf '# mine\n' >> "$m/$script"
printf 'an old member\n' > "$m/old.bla"
printf 'a changed member\n' > "$m/changed.jpg"
{ printf '%s  members/old.bla\n' "$(sha256sum < "$m/old.bla" | cut -d' ' -f1)"
  printf '%s  members/changed.jpg\n' "$(printf 'as baked\n' | sha256sum | cut -d' ' -f1)"; } >> "$work/b/baked.sha256"
(cd "$m" && sha256sum notes.txt "$script" changed.jpg) > "$work/users.sha256"
"$bake" "$work/b" 2> "$work/bake-b.log" || { cat "$work/bake-b.log" >&2; fail "second bake"; }
for f in "$archive" "$soundtrack"; do
  cmp -s "$work/a/$f" "$work/b/$f" || fail "$f differs between two bakes"
done
(cd "$m" && sha256sum -c --quiet "$work/users.sha256") || fail "the bake changed a file of the user's"
[[ -d "$m/my pictures" && ! -e "$m/old.bla" ]] || fail "members after the second bake: $(ls -A "$m")"
grep -qF "kept $m/$script: it is not the file the last bake wrote there" "$work/bake-b.log" ||
  fail "the kept member is not reported: $(cat "$work/bake-b.log")"
grep -qF "kept $m/changed.jpg: no longer baked, and changed" "$work/bake-b.log" ||
  fail "the kept changed file is not reported: $(cat "$work/bake-b.log")"
(cd "$work/b" && sha256sum -c --quiet baked.sha256) || fail "baked.sha256 does not hold what the bake wrote"
grep -q "  members/$script\$" "$work/b/baked.sha256" && fail "baked.sha256 claims the user's $script"
(cd "$work/a" && sha256sum -c --quiet baked.sha256) || fail "baked.sha256 of the first bake"
[[ $(grep -c '  members/' "$work/a/baked.sha256") -eq $(ls "$work/a/members" | wc -l) ]] ||
  fail "baked.sha256 does not list every member"

((failures == 0)) || { echo "$failures failures" >&2; exit 1; }
echo "bake checks passed"
