# The README's "Your own model in the show", run as written: its commands (build/bin/ pointing at
# this build) on a folder like the one "Making your own show" unpacks, with a real model (a glTF
# with a red box and an animated camera) and a PNG logo with alpha, then its timing lines in
# timing.txt and its pack and capture. The captured frame of scene 8 must show the imported
# model: red where the fixture's seed pod was grey, and neither black nor the baked geometry.
source "$(dirname "$0")/lib/common.bash"
make_data_dir "$WORK/data" 2
cd "$WORK"

# The README's commands and timing lines, from its section.
/usr/bin/python3 - "$ROVOZA_SOURCE/README.md" <<'PY' >steps.txt || fail "README section not found"
import sys
text = open(sys.argv[1]).read()
section = text.split("## Your own model in the show", 1)[1].split("\n## ", 1)[0]
for line in section.splitlines():
    if line.startswith("    "):
        print(line[4:])
PY
grep '^build/bin/\|^mkdir' steps.txt | sed "s|build/bin/|$ROVOZA_BIN/|g" >commands.sh
grep '^+\|^pic' steps.txt >timing-lines.txt
[[ $(wc -l <commands.sh) -ge 7 && $(wc -l <timing-lines.txt) -ge 3 ]] || fail "README steps: $(cat steps.txt)"

# The folder: the members as "Making your own show" unpacks them, the soundtrack beside them,
# long enough for scene 8 at 95 s. The layers drawn over the seed pod are made neutral (glow
# sprites black, the masked layer white mask over black) so the frame shows the model itself.
mkdir myshow
cp members/* myshow/
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=220:duration=100" -ac 2 -ar 44100 -b:a 32k \
  "myshow/$SHOW_SOUNDTRACK"
for p in licht4.jpg po-1fg.jpg; do ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=black:s=8x8" -frames:v 1 "myshow/$p"; done
for p in po-1.jpg po-1mask.jpg; do ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=white:s=8x8" -frames:v 1 "myshow/$p"; done
printf '# scene 8 from the start\nchangescene 8 : 0\n' >myshow/timing.txt
cp "$ROVOZA_FIXTURES/models/animated_camera.gltf" mymodel.gltf
ffmpeg -nostdin -loglevel error -y -f lavfi \
  -i "color=c=black:s=256x256,format=rgba,geq=r=40:g='X':b=255:a='if(lt(hypot(X-128,Y-128),100),255,0)'" \
  -frames:v 1 mylogo.png

# The same show with the fixture's seed pod, for comparison.
mkdir before
"$ROVOZA_BIN/rovoza-tool" pack before/demo.dat myshow/*.bla myshow/*.jpg myshow/timing.txt --show-password >/dev/null
cp "myshow/$SHOW_SOUNDTRACK" before/
"$ROVOZA" --data before --capture beforeframes --from 95 --to 96 --fps 1 >before.log 2>&1 || fail "capture before"

# The commands up to the timing edit, the edit (the script above has no objects: number 1),
# then the rest.
split=$(grep -n ' pack \| --capture \|^mkdir' commands.sh | head -n 1 | cut -d: -f1)
head -n $((split - 1)) commands.sh >part1.sh
tail -n +"$split" commands.sh >part2.sh
bash -e part1.sh >part1.log 2>&1 || fail "README commands: $(cat part1.log)"
grep -qx "object Box: 12 faces, 8 vertices" part1.log || fail "import --list: $(cat part1.log)"
grep -qx "check: myshow/schwarz.bla has what the show needs of schwarz.bla" part1.log || fail "import's check"
grep -qx "myshow/schwarz.bla has what the show needs of schwarz.bla" part1.log || fail "scene --as"
[[ -s myshow/mylogo.jpg && -s myshow/mylogomask.jpg ]] || fail "picture wrote no pair"
# The README numbers the logo for the script as baked: one more than its creation lines (a
# creation line's own number does not count, its place does).
"$ROVOZA_BIN/rovoza-bake" baked >bake.log 2>&1 || fail "bake: $(cat bake.log)"
baked=$(grep -c '^+c' baked/members/timing.txt)
((baked > 0)) || fail "no creation lines found in the baked timing script"
numbers=$(grep -oE '^(\+createmaskedobject|picdisplay|picsize) [0-9]+' timing-lines.txt | awk '{print $2}' | sort -u)
[[ $numbers == "$((baked + 1))" ]] || fail "the README's logo is object $numbers; the baked script makes $baked before it"
sed -E 's/^(\+createmaskedobject|picdisplay|picsize) [0-9]+ /\1 1 /' timing-lines.txt >>myshow/timing.txt
bash -e part2.sh >part2.log 2>&1 || fail "README pack and capture: $(cat part2.log)"
frame=myframes/frame-000000.png
[[ -s $frame ]] || fail "no frame: $(ls myframes)"
cp "$frame" "$ROVOZA_BUILD/import_walkthrough_frame.png" 2>/dev/null || true

# Red pixels (the imported box) against the fixture's frame, and the logo's blue.
count() { # FILE -> "red blue total mean"
  ffmpeg -nostdin -loglevel error -i "$1" -f rawvideo -pix_fmt rgb24 - | /usr/bin/python3 -c '
import sys
d = sys.stdin.buffer.read()
px = [d[i:i + 3] for i in range(0, len(d), 3)]
red = sum(1 for r, g, b in px if r > 120 and r > g + 60 and r > b + 60)
blue = sum(1 for r, g, b in px if b > 150 and b > r + 80)
print(red, blue, len(px), sum(d) // len(d))'
}
read -r red blue total mean < <(count "$frame")
read -r red0 blue0 _ mean0 < <(count beforeframes/frame-000000.png)
echo "frame of scene 8 at 95 s: red $red of $total pixels (fixture: $red0), logo blue $blue (before: $blue0), mean $mean (fixture $mean0)"
((mean > 10)) || fail "the frame is black"
((red > total / 50 && red > 5 * red0)) || fail "the imported model is not drawn: red $red, before $red0"
((blue > blue0 + 200)) || fail "the logo is not drawn: blue $blue, before $blue0"

# A model without a camera (most files a modeller saves): the scene gets one that frames the
# model, so the recipe, which views its scene through the scene's camera, still shows it.
/usr/bin/python3 - mymodel.gltf nocamera.gltf <<'PY'
import json, sys
model = json.load(open(sys.argv[1]))
model["nodes"] = [n for n in model["nodes"] if "camera" not in n]
model["scenes"][0]["nodes"] = [0]
for key in ("cameras", "animations"):
    model.pop(key, None)
json.dump(model, open(sys.argv[2], "w"))
PY
"$ROVOZA_BIN/rovoza-tool" import nocamera.gltf myshow/schwarz.bla --object blah=Box --force >nocamera.log 2>&1 \
  || fail "import without camera: $(cat nocamera.log)"
grep -q "1 cameras" nocamera.log || fail "no camera written: $(cat nocamera.log)"
mkdir nocamera
cp "myshow/$SHOW_SOUNDTRACK" nocamera/
"$ROVOZA_BIN/rovoza-tool" pack nocamera/demo.dat myshow/*.bla myshow/*.jpg myshow/timing.txt --show-password >/dev/null
"$ROVOZA" --data nocamera --capture nocameraframes --from 95 --to 96 --fps 1 >nocamera.log 2>&1 || fail "capture"
read -r red _ total _ < <(count nocameraframes/frame-000000.png)
echo "frame of scene 8 with a model without camera: red $red of $total pixels"
((red > total / 50 && red > 3 * red0)) || fail "the model without camera is not drawn: red $red, before $red0"
