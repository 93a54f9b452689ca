#!/usr/bin/env bash
# rovoza-tool timing: a script is printed as valid JSON with its events, objects, scene-change
# times and messages; a missing file fails with exit code 1.
set -euo pipefail
tool="$ROVOZA_BIN/rovoza-tool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%s\n' '# opening' 'changescene 7 : 0' '+createobject 1 : title.jpg - 2' \
  '+createmaskedobject 2 : mask.jpg / light.jpg' '+picpos 1 : -0.5 / 0.25' 'picdisplay 1 : 2 : 10' \
  '  picsize 1 : 2 : 3 / 0.3 - 0.5' 'starmove 4 : 1 : 2 / 0 - 1' 'what "is" this' > "$work/timing.txt"
printf 'changescene 1 : 24' >> "$work/timing.txt"

"$tool" timing "$work/timing.txt" > "$work/out.json"
node - "$work/out.json" <<'JS'
const fs = require('fs');
const out = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const check = (ok, what) => { if (!ok) { console.error('FAIL: ' + what); console.error(JSON.stringify(out)); process.exit(1); } };
check(out.events.length === 4, 'four events stored');
check(out.events[0].kind === 'changescene' && out.events[0].value === 7 && out.events[0].start === 0, 'changescene 7 at 0');
check(out.events[1].kind === 'picdisplay' && out.events[1].picture === 1 && out.events[1].end === 12, 'picdisplay 1 from 2 to 12');
check(out.events[2].kind === 'picsize' && out.events[2].from === 0.300000012 && out.events[2].to === 0.5, 'indented picsize');
check(out.events[3].kind === 'changescene' && out.events[3].start === 24, 'last line without a line break');
check(out.objects.length === 3, 'object 0 and the two created objects');
check(out.objects[0].textureSlot === 39 && out.objects[0].pictures.length === 0, 'object 0 keeps its defaults');
check(out.objects[1].mode === 2 && out.objects[1].x === -0.5 && out.objects[1].baseY === 0.25, 'object 1');
check(JSON.stringify(out.objects[1].pictures) === '["title.jpg"]', 'object 1 picture');
check(out.objects[2].mode === 3 && JSON.stringify(out.objects[2].pictures) === '["mask.jpg","light.jpg"]', 'masked object');
check(JSON.stringify(out.sceneChangeTimes) === '[0,24]', 'scene change times');
check(out.messages.length === 2, 'two messages');
check(out.messages[0].line === 8 && out.messages[0].text === 'starmove index out of range in timing script!\n >> starmove 4 : 1 : 2 / 0 - 1\n', 'starmove message');
check(out.messages[1].line === 9 && out.messages[1].text === 'error in timing script!\n >> what "is" this\n', 'error message with quotes');
JS

set +e
"$tool" timing "$work/missing.txt" > /dev/null 2> "$work/err"
rc=$?
set -e
[[ $rc -eq 1 ]] || { echo "FAIL: missing file gave exit code $rc"; exit 1; }
grep -q 'timing script not found' "$work/err" || { echo "FAIL: no message for a missing file"; exit 1; }
echo "timing tool: ok"
