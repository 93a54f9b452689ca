#!/usr/bin/env bash
# rovoza-tool check against a table of broken show folders: each row is a copy of one small good
# folder with one mistake, and the check must name it with its line and exit with the right
# code. The good folder and the baked show pass without a word; pack refuses a folder with an
# error (naming it) unless --no-check.
source "$(dirname "$0")/lib/common.bash"
tool="$ROVOZA_BIN/rovoza-tool"

# The good folder: the director's small scenes, 8x8 fixed pictures, two 256x256 pictures for the
# script, a 30 s soundtrack.
good="$WORK/good"
mkdir -p "$good"
while read -r scene; do cp "$ROVOZA_SOURCE/tests/data/director/$scene" "$good/"; done < <(manifest_list sceneFiles name)
ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=0x80c0a0:s=8x8" -frames:v 1 "$WORK/tile.jpg"
while read -r picture; do cp "$WORK/tile.jpg" "$good/$picture"; done < <(manifest_list fixedPictures member)
ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=white:s=256x256" -frames:v 1 "$good/title.jpg"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=black:s=256x256" -frames:v 1 "$good/titlemask.jpg"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=330:duration=30" -ac 2 -ar 44100 -b:a 64k \
  "$good/$SHOW_SOUNDTRACK"
cat > "$good/timing.txt" <<'TXT'
# a small show
changescene 7 : 0
changescene 8 : 10
+createobject 1 : title.jpg - 0
+createmaskedobject 2 : titlemask.jpg / title.jpg
+picpos 1 : -0.3 / 0.1
picdisplay 1 : 2 : 5
picsize 1 : 2 : 5 / 0.2 - 0.3
picdisplay 2 : 12 : 4
TXT

out=$("$tool" check "$good") || fail "the good folder does not pass: $out"
[[ $out == "0 errors, 0 warnings" ]] || fail "the good folder gives findings: $out"

# Rows: name | what to do to the copy (run in it) | exit code | file:line of the finding | fragment.
rows=(
  "keyword|sed -i 's/^picdisplay 1/picdisplayy 1/' timing.txt|0|timing.txt:7|\"picdisplayy\" is not a keyword"
  "colons|sed -i 's/^picdisplay 2 : 12 : 4/picdisplay 2 12 4/' timing.txt|2|timing.txt:9|reads only 1 of its 3 values"
  "comma|sed -i 's/: 12 : 4/: 12,5 : 4/' timing.txt|2|timing.txt:9|has a comma"
  "5x6|sed -i 's/: 12 : 4/: 5x6 : 4/' timing.txt|2|timing.txt:9|\"5x6\" is not a number"
  "1.2.3|sed -i 's/: 12 : 4/: 1.2.3 : 4/' timing.txt|2|timing.txt:9|\"1.2.3\" is not a number"
  "abc|sed -i 's/: 12 : 4/: abc : 4/' timing.txt|2|timing.txt:9|\"abc\" is not a number"
  "not finite|sed -i 's/: 12 : 4/: 1e99 : 4/' timing.txt|2|timing.txt:9|not finite"
  "negative|sed -i 's/: 12 : 4/: 12 : -4/' timing.txt|2|timing.txt:9|the duration -4 is negative"
  "past the end|sed -i 's/: 12 : 4/: 40 : 4/' timing.txt|2|timing.txt:9|after the end of the show"
  "scene 99|sed -i 's/^changescene 8/changescene 99/' timing.txt|2|timing.txt:3|scene 99 does not exist"
  "mode 9|sed -i 's/title.jpg - 0/title.jpg - 9/' timing.txt|2|timing.txt:4|mode 9 does not exist"
  "picture 7|sed -i 's/^picdisplay 2/picdisplay 7/' timing.txt|2|timing.txt:9|picture 7 does not exist"
  "creation number|sed -i 's/createmaskedobject 2/createmaskedobject 5/' timing.txt|2|timing.txt:5|makes picture 2, not 5"
  "inserted creation|sed -i '4i +createobject 1 : title.jpg - 0' timing.txt|2|timing.txt:5|makes picture 2, not 1"
  "off screen|sed -i 's/-0.3 \\/ 0.1/3 \\/ 0.1/' timing.txt|0|timing.txt:6|wholly off screen"
  "moving off screen|sed -i 's/-0.3 \\/ 0.1/-3.3 \\/ 0.21/' timing.txt && echo 'picmovex 1 : 2 : 5 / 0 - 0.04' >> timing.txt|0|timing.txt:6|its moves keep it there"
  "indented comment|sed -i 's/^# a small show/   # a small show/' timing.txt|0|timing.txt:1|only in the first column"
  "long comment|sed -i \"1s/\$/ \$(printf '%0120d' 0)/\" timing.txt|0|timing.txt:1|reads lines 99 characters at a time"
  "long line|sed -i \"9s/\$/ \$(printf '%0120d' 0)/\" timing.txt|2|timing.txt:9|takes the rest"
  "missing picture|rm title.jpg|2|timing.txt:4|picture title.jpg is not in the folder"
  "png picture|ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=256x256 -frames:v 1 -f image2 -c:v png title.jpg|2|title.jpg|rovoza-tool picture"
  "no picture|printf 'not a picture at all' > title.jpg|2|title.jpg|is not a picture (neither JPEG nor PNG, GIF or BMP): the show draws nothing for it; replace it with a JPEG picture"
  "narrow picture|ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=200x256 -frames:v 1 title.jpg|2|title.jpg|invisible"
  "picture's user|ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=200x256 -frames:v 1 titlemask.jpg|2|titlemask.jpg|(picture 2, loaded by $WORK/row/timing.txt:5, first shown at 12.00 s)"
  "cropped picture|ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=300x256 -frames:v 1 title.jpg|0|title.jpg|cuts off the right 44 pixels"
  "wrong password|\"\$tool\" pack demo.dat *.bla *.jpg timing.txt --password other >/dev/null && rm *.bla *.jpg timing.txt|2|demo.dat|members cannot be read (8.bla, 9.bla, bg7.bla"
  "no soundtrack|rm $SHOW_SOUNDTRACK|2|$SHOW_SOUNDTRACK|not found: the show, its rehearsal and its capture all stop at start"
  "no timing script|rm timing.txt|2|timing.txt|timing script not found"
  "no scene file|rm schwarz.bla|2|schwarz.bla|DAS ASE FILE IS NICH DA DU DEPP"
  "empty scene|: > schwarz.bla|2|schwarz.bla|is empty"
  "random scene|head -c 3000 /dev/urandom > schwarz.bla|2|schwarz.bla|not a text file"
  "truncated scene|head -n 27 schwarz.bla > cut && mv cut schwarz.bla|2|schwarz.bla:15|object \"blah\" announces 6 faces, but 2 were read"
  "renamed object|sed -i 's/\"blah\"/\"blub\"/' schwarz.bla|2|schwarz.bla|scene 8 (at 10.0 s) looks up object \"blah\", which this file does not have"
  "bad face index|sed -i 's/A: 5 B: 0 C: 6/A: 5 B: 0 C: 99/' schwarz.bla|2|schwarz.bla:30|names vertices 5, 0, 99"
  "vertex not a number|sed -i 's/MESH_VERTEX 3 -0.1500/MESH_VERTEX 3 x0.15/' schwarz.bla|2|schwarz.bla:20|where a number belongs"
  "missing brace|sed -i '\$d' schwarz.bla|2|schwarz.bla:61|never closed"
  "no camera|sed -i '/CAMERAOBJECT/,\$d' schwarz.bla|2|schwarz.bla|error: has no camera"
  "missing bitmap|sed -i 's/\\*MATERIAL_DIFFUSE 0.8000 0.3000 0.1000/*MAP_DIFFUSE {\\n *BITMAP \"bark.jpg\"\\n }/' schwarz.bla|2|schwarz.bla:6|bark.jpg, which is not in"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name action code where fragment <<<"$row"
  copy="$WORK/row"
  rm -rf "$copy"
  cp -r "$good" "$copy"
  (cd "$copy" && eval "$action") || fail "$name: the mistake could not be made"
  set +e
  got=$("$tool" check "$copy" 2>&1)
  rc=$?
  set -e
  [[ $rc -eq $code ]] || fail "$name: exit code $rc, not $code: $got"
  grep -qF -- "$copy/$where:" <<<"$got" || fail "$name: no finding at $where: $got"
  grep -F -- "$copy/$where:" <<<"$got" | grep -qF -- "$fragment" || fail "$name: no \"$fragment\" at $where: $got"
  # Warnings only: --strict makes them exit 1.
  if [[ $code -eq 0 ]]; then
    set +e; "$tool" check "$copy" --strict >/dev/null; rc=$?; set -e
    [[ $rc -eq 1 ]] || fail "$name: --strict gave exit code $rc, not 1"
  fi
done
echo "check: ${#rows[@]} broken folders named with their lines and exit codes"

# --help: the command's help on standard output, exit 0.
help=$("$tool" check --help) || fail "check --help exits with $?"
grep -qF -- "--strict" <<<"$help" && grep -qF -- "--json" <<<"$help" || fail "check --help: $help"

# --json: the same findings for programs.
cp -r "$good" "$WORK/json" && sed -i 's/^changescene 8/changescene 99/' "$WORK/json/timing.txt"
set +e; "$tool" check "$WORK/json" --json >"$WORK/out.json"; rc=$?; set -e
[[ $rc -eq 2 ]] || fail "--json: exit code $rc"
python3 - "$WORK/out.json" <<'PY' || fail "--json output"
import json, sys
out = json.load(open(sys.argv[1]))
f = out["findings"]
assert out["errors"] == 1 and out["warnings"] == 0, out
assert f[0]["line"] == 3 and f[0]["level"] == "error" and f[0]["seconds"] == 10 and "scene 99" in f[0]["text"], f
PY

# One file of a show given instead of its folder: one line saying what check takes.
set +e; "$tool" check "$good/timing.txt" >"$WORK/out.txt" 2>"$WORK/err.txt"; rc=$?; set -e
[[ $rc -eq 2 && ! -s $WORK/out.txt && $(wc -l <"$WORK/err.txt") -eq 1 ]] && grep -q "is not an archive: check takes a show's folder" "$WORK/err.txt" ||
  fail "check of a single file: exit code $rc, $(cat "$WORK/out.txt" "$WORK/err.txt")"

# pack: refuses a folder with an error and names it; --no-check packs it; a good one packs.
bad="$WORK/json"
mkdir -p "$WORK/bad"
set +e
"$tool" pack "$WORK/bad/demo.dat" "$bad"/*.bla "$bad"/*.jpg "$bad/timing.txt" --show-password 2>"$WORK/pack.err"
rc=$?
set -e
[[ $rc -eq 2 && ! -e $WORK/bad/demo.dat ]] || fail "pack of a folder with an error: exit code $rc"
grep -qF "$bad/timing.txt:3: error: scene 99 does not exist" "$WORK/pack.err" || fail "pack does not name the error: $(cat "$WORK/pack.err")"
grep -qF -- "--no-check" "$WORK/pack.err" || fail "pack does not say how to pack anyway"
"$tool" pack "$WORK/bad/demo.dat" "$bad"/*.bla "$bad"/*.jpg "$bad/timing.txt" --show-password --no-check 2>/dev/null ||
  fail "pack --no-check refuses"
# A show archive without its timing script and a picture: refused, naming both.
set +e
"$tool" pack "$WORK/bad/demo.dat" "$good"/*.bla $(ls "$good"/*.jpg | grep -v '/licht\.jpg$') --show-password 2>"$WORK/pack.err"
rc=$?
set -e
[[ $rc -eq 2 ]] || fail "pack of a show without its timing script: exit code $rc"
grep -q "timing.txt: error: not among the files given.*timing script not found" "$WORK/pack.err" || fail "pack does not name timing.txt: $(cat "$WORK/pack.err")"
grep -q "licht.jpg: error: not among the files given" "$WORK/pack.err" || fail "pack does not name licht.jpg: $(cat "$WORK/pack.err")"
# Under another name, a set with its timing script is still a whole show: refused without licht.jpg.
set +e
"$tool" pack "$WORK/bad/mine.dat" "$good"/*.bla "$good/timing.txt" $(ls "$good"/*.jpg | grep -v '/licht\.jpg$') \
  --show-password 2>"$WORK/pack.err"
rc=$?
set -e
[[ $rc -eq 2 && ! -e $WORK/bad/mine.dat ]] || fail "pack of a show into mine.dat without licht.jpg: exit code $rc"
grep -q "licht.jpg: error: not among the files given" "$WORK/pack.err" || fail "pack into mine.dat does not name licht.jpg: $(cat "$WORK/pack.err")"
# Scene files alone, into another name: packed as a part of a show, saying so.
"$tool" pack "$WORK/bad/part.dat" "$good"/*.bla --show-password 2>"$WORK/pack.err" || fail "pack of scene files alone refuses"
grep -q "part.dat holds no timing.txt, so it is checked as a part of a show" "$WORK/pack.err" || fail "pack of a part does not say so: $(cat "$WORK/pack.err")"
mkdir -p "$WORK/data"
"$tool" pack "$WORK/data/demo.dat" "$good"/*.bla "$good"/*.jpg "$good/timing.txt" --show-password ||
  fail "pack refuses the good folder"
cp "$good/$SHOW_SOUNDTRACK" "$WORK/data/"
out=$("$tool" check "$WORK/data/demo.dat") || fail "the packed good folder does not pass: $out"

# The baked show, and its unpacked folder with the soundtrack, pass without a word.
if [[ -f $ROVOZA_BIN/../data/demo.dat ]]; then
  data="$ROVOZA_BIN/../data"
  out=$("$tool" check "$data/demo.dat") || fail "the baked show does not pass: $out"
  [[ $out == "0 errors, 0 warnings" ]] || fail "the baked show gives findings: $out"
  "$tool" unpack "$data/demo.dat" "$WORK/baked" --show-password >/dev/null
  cp "$data/$SHOW_SOUNDTRACK" "$WORK/baked/"
  out=$("$tool" check "$WORK/baked") || fail "the unpacked baked show does not pass: $out"
  [[ $out == "0 errors, 0 warnings" ]] || fail "the unpacked baked show gives findings: $out"
  echo "check: the baked show passes"
fi
echo "check: ok"
