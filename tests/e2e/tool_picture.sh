# rovoza-tool picture: pictures of every kind a demo maker has, made by other programs (ffmpeg,
# a progressive JPEG from assimp-testmodels), into baseline JPEGs the show loads; a PNG with an
# alpha channel round-trips into picture + mask within JPEG error; refused inputs in a table;
# pack refusing a .jpg member the show cannot load, with the command that converts it.
source "$(dirname "$0")/lib/common.bash"
tool="$ROVOZA_BIN/rovoza-tool"
cd "$WORK"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }

# ---- A PNG with alpha: OUT is its colour over black, OUTmask.jpg white where it is transparent ----
ff -f lavfi -i "color=c=black:s=96x64,format=rgba,geq=r='X*2.6':g='Y*4':b='128+60*sin(X/9)':a='if(lt(X,16),0,min(255,(X-16)*4))'" \
  -frames:v 1 logo.png
"$tool" picture logo.png out/logo.jpg >pic.txt 2>&1 && fail "picture into a missing folder"
mkdir out
"$tool" picture logo.png out/logo.jpg >pic.txt || fail "picture logo.png: $(cat pic.txt)"
grep -q "^out/logo.jpg: 96x64, " pic.txt && grep -q "^out/logomask.jpg: 96x64, " pic.txt || fail "report: $(cat pic.txt)"
ff -i logo.png -f rawvideo -pix_fmt rgba src.rgba
ff -i out/logo.jpg -f rawvideo -pix_fmt rgb24 pic.rgb
ff -i out/logomask.jpg -f rawvideo -pix_fmt gray mask.gray
/usr/bin/python3 - <<'PY' || fail "picture + mask against the source"
src, pic, mask = open("src.rgba", "rb").read(), open("pic.rgb", "rb").read(), open("mask.gray", "rb").read()
n = len(mask)
assert len(src) == 4 * n and len(pic) == 3 * n, (len(src), len(pic), n)
colour = sum(abs(pic[3 * i + k] - src[4 * i + k] * src[4 * i + 3] / 255) for i in range(n) for k in range(3)) / (3 * n)
alpha = sum(abs(mask[i] - (255 - src[4 * i + 3])) for i in range(n)) / n
# Over any background the show's pair gives background x mask + picture = the PNG composited.
over = sum(abs((200 * mask[i] / 255 + pic[3 * i]) - (200 * (255 - src[4 * i + 3]) + src[4 * i] * src[4 * i + 3]) / 255)
           for i in range(n)) / n
print(f"ok   PNG with alpha: mean error colour {colour:.2f}, mask {alpha:.2f}, composited {over:.2f} levels")
assert colour <= 3 and alpha <= 3 and over <= 3
PY
"$tool" picture logo.png out/flat.jpg --no-mask >pic.txt || fail "--no-mask"
[[ ! -e out/flatmask.jpg ]] && grep -q "shows them black" pic.txt || fail "--no-mask wrote a mask: $(cat pic.txt)"

# ---- Every kind of input becomes a baseline JPEG that pack takes ----
ff -f lavfi -i "testsrc=s=80x60" -frames:v 1 in.gif
ff -f lavfi -i "testsrc=s=80x60" -frames:v 1 in.bmp
ff -f lavfi -i "testsrc=s=80x60" -frames:v 1 in.tga
ff -f lavfi -i "testsrc=s=80x60" -frames:v 1 -pix_fmt gray in.png
cp /usr/share/assimp/models/OBJ/engineflare1.jpg progressive.jpg # a progressive JPEG from a real model
ff -f lavfi -i "color=c=0x336699:s=17000x40" -frames:v 1 huge.png
for input in in.gif in.bmp in.tga in.png progressive.jpg; do
  "$tool" picture "$input" "out/${input%.*}.jpg" >pic.txt || fail "picture $input: $(cat pic.txt)"
  "$tool" pack out/check.dat "out/${input%.*}.jpg" >/dev/null || fail "pack refuses the picture made from $input"
done
"$tool" picture huge.png out/huge.jpg >pic.txt || fail "picture huge.png"
grep -q "^huge.png: 17000x40 scaled to 16384x38, the most the show loads" pic.txt || fail "huge: $(cat pic.txt)"

# ---- Refused inputs: exit 2, a reason, nothing written ----
printf 'hello\n' >text.png
head -c 60 logo.png >truncated.png
head -c "$(($(stat -c %s logo.png) / 2))" logo.png >halfpng.png
ff -f lavfi -i "testsrc=s=320x240" -frames:v 1 whole.jpg
head -c "$(($(stat -c %s whole.jpg) / 2))" whole.jpg >halfjpeg.jpg
mkdir folder.png
while IFS='|' read -r args message; do
  set +e; eval "\"$tool\" picture $args" >/dev/null 2>err.txt; code=$?; set -e
  [[ $code == 2 ]] && grep -qF -- "$message" err.txt || fail "picture $args: exit $code, $(cat err.txt)"
  [[ ! -e out/bad.jpg ]] || fail "picture $args wrote out/bad.jpg"
done <<'EOF2'
text.png out/bad.jpg|not a PNG, TGA, BMP, GIF or JPEG picture
truncated.png out/bad.jpg|cannot convert truncated.png
halfpng.png out/bad.jpg|halfpng.png: the file is cut short
halfjpeg.jpg out/bad.jpg|halfjpeg.jpg: the file is cut short
folder.png out/bad.jpg|cannot read folder.png
missing.png out/bad.jpg|cannot read missing.png
logo.png out/bad.png|the show's pictures are named NAME.jpg
logo.png out/bad.jpg --quality 0|usage:
logo.png out/bad.jpg --quality 101|usage:
logo.png|usage:
EOF2

# ---- pack: a .jpg member the show cannot load is refused with the converting command ----
cp progressive.jpg member.jpg
cp logo.png notjpeg.jpg
for member in member.jpg notjpeg.jpg; do
  set +e; "$tool" pack out/refused.dat "$member" 2>err.txt; code=$?; set -e
  [[ $code == 2 && ! -e out/refused.dat ]] || fail "pack took $member (exit $code)"
  grep -qF "rovoza-tool picture $member $member --no-mask" err.txt || fail "pack's message: $(cat err.txt)"
done
grep -q "not a JPEG file" err.txt || fail "the PNG's reason: $(cat err.txt)"
# A baseline JPEG cut short would load with its lower part grey: refused, with what to do.
set +e; "$tool" pack out/refused.dat halfjpeg.jpg 2>err.txt; code=$?; set -e
[[ $code == 2 && ! -e out/refused.dat ]] || fail "pack took a JPEG cut short (exit $code)"
grep -qF "cannot pack halfjpeg.jpg: the JPEG is cut short" err.txt || fail "pack's message: $(cat err.txt)"
"$tool" picture member.jpg member.jpg --no-mask >/dev/null && "$tool" pack out/ok.dat member.jpg >/dev/null \
  || fail "the converted picture is refused"
echo "ok   picture"
