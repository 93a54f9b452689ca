# rovoza-tool import and scene --as: real models of every format family against assimp's own
# reading of them (lib/import_check.py), an animated glTF camera as the path shapes the recipes
# follow, the damaged models of assimp-testmodels (refused with assimp's message, never a crash),
# options that do not fit the model, and the running order's check naming every gap.
source "$(dirname "$0")/lib/common.bash"
tool="$ROVOZA_BIN/rovoza-tool"
models=/usr/share/assimp/models
[[ -d $models ]] || fail "assimp-testmodels is not installed (scripts/install-deps)"
cd "$WORK"

# ---- Every format family, against assimp info ----
mkdir table
/usr/bin/python3 "$ROVOZA_SOURCE/tests/e2e/lib/import_check.py" "$tool" "$WORK/table" || fail "import table"

# What the scene format cannot hold is named, one warning each.
while IFS='|' read -r model warning; do
  "$tool" import "$models/$model" warn.bla --force >/dev/null 2>warn.txt || fail "import $model: $(cat warn.txt)"
  grep -qF -- "warning: $warning" warn.txt || fail "$model: no warning '$warning' in: $(cat warn.txt)"
done <<'EOF2'
glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf|AnimatedMorphCube has 2 morph targets, which are not carried over
FBX/animation_with_skeleton.fbx|Cube has 14 bones; their skinning is not carried over
FBX/animation_with_skeleton.fbx|animation Armature|ArmatureAction moves 15 nodes not imported as a camera path
Collada/lights.dae|light Spot is a spot light; the scene format has point lights only
Collada/cube_with_2UVs.DAE|node-Quader01 has a second UV channel, which is not carried over
OBJ/cube_with_vertexcolors.obj|cube has vertex colours, which are not carried over
OBJ/testline.obj|defaultobject holds points or lines only (18), which the show does not draw; left out
glTF2/ClearCoat-glTF/ClearCoatTest.gltf|material SharedNorm_Base has a normal map, which the scene format lacks
ASE/MotionCaptureROM.ase|node Bip01 Kopf is named Bip01_Kopf in the scene
EOF2

# Axes: a Z-up source comes back in its own coordinates: Blender's default camera at
# (7.4811, -6.5076, 5.3437), and an ASE file's pivots as 3ds Max wrote them (the file has no
# camera: the one import adds to frame it is left out).
"$tool" import "$models/BLEND/BlenderDefault_276.blend" axes1.bla >/dev/null 2>&1 || fail "import .blend"
grep -A20 CAMERAOBJECT axes1.bla | grep -q "TM_POS 7.4811	-6.5076	5.3437" || fail "Blender's camera: $(grep TM_POS axes1.bla)"
"$tool" import "$models/ASE/ThreeCubesGreen.ASE" axes2.bla >/dev/null 2>&1 || fail "import .ASE"
diff <(grep -o "TM_POS .*" "$models/ASE/ThreeCubesGreen.ASE" | tr -d '\r' | sed 's/-0.0000/0.0000/g') \
  <(sed '/^\*CAMERAOBJECT/,/^}/d' axes2.bla | grep -o "TM_POS .*" | sed 's/-0.0000/0.0000/g') || fail "ASE pivots"

# Tiling where the format has it: glTF's texture transform scales by 1.5 in two materials.
mkdir tiling
"$tool" import "$models/glTF2/textureTransform/TextureTransformTest.gltf" tiling/t.bla >/dev/null 2>tiling.log \
  || fail "import TextureTransformTest: $(cat tiling.log)"
[[ $("$tool" scene tiling/t.bla | grep -o '"tileU":1.5,"tileV":1.5' | wc -l) == 2 ]] || fail "tiling"
grep -q "material Offset U: the texture's offset and rotation are not carried over" tiling.log || fail "offset warning"

# ---- The animated camera: the path shapes are its sampled positions after the axis change ----
# The camera moves linearly through glTF (0,1,5), (2,1,5), (2,3,1) at 0, 1, 2 s, looking down -z;
# the scene file is Z-up: file (x, y, z) = glTF (x, -z, y), times --scale.
cam="$ROVOZA_FIXTURES/models/animated_camera.gltf"
"$tool" import --list "$cam" >list.txt || fail "import --list"
grep -qx "camera Cam (animated)" list.txt && grep -qx "animation Fly: 2.000 s, moves Cam" list.txt \
  && grep -qx "object Box: 12 faces, 8 vertices" list.txt || fail "import --list: $(cat list.txt)"
"$tool" import "$cam" cam.bla --path-rate 4 --scale 2 --focus 0.5 >cam.log 2>&1 || fail "import cam: $(cat cam.log)"
/usr/bin/python3 - cam.bla <<'PY' || fail "camera path shapes"
import re, sys
text = open(sys.argv[1]).read()
shapes = [[tuple(float(v) for v in m) for m in re.findall(r"\*SHAPE_VERTEX_KNOT\s+\d+\t(\S+)\t(\S+)\t(\S+)", block)]
          for block in text.split("*SHAPEOBJECT")[1:]]
keys = [(0, (0, 1, 5)), (1, (2, 1, 5)), (2, (2, 3, 1))]
def at(t):
    for (t0, a), (t1, b) in zip(keys, keys[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            return tuple(a[k] + (b[k] - a[k]) * f for k in range(3))
eye = [at(i / 4) for i in range(9)]
to_file = lambda p: (2 * p[0], -2 * p[2], 2 * p[1])
want_eye = [to_file(p) for p in eye]
want_target = [to_file((p[0], p[1], p[2] - 0.5)) for p in eye]
for name, got, want in (("eye", shapes[0], want_eye), ("target", shapes[1], want_target)):
    bad = [(g, w) for g, w in zip(got, want) if max(abs(a - b) for a, b in zip(g, w)) > 1e-3]
    if len(got) != len(want) or bad:
        sys.exit(f"{name} path: {got}, wanted {want}")
print(f"ok   animated camera: {len(shapes[0])} eye and target points at 4 a second")
PY

# ---- Damaged models: assimp's message and exit code 2, or a scene; never a crash ----
for f in "$models"/invalid/*; do
  [[ -f $f && $f != *readme.txt ]] || continue
  set +e
  "$tool" import "$f" invalid.bla --force >invalid.out 2>invalid.err
  code=$?
  set -e
  grep -qE "AddressSanitizer|runtime error|LeakSanitizer" invalid.err && fail "$(basename "$f"): $(cat invalid.err)"
  [[ $code == 0 || $code == 2 ]] || fail "$(basename "$f"): exit $code: $(cat invalid.err)"
  echo "ok   invalid/$(basename "$f"): exit $code $(head -c 120 invalid.err | tr '\n' ' ')"
done
printf 'not a model\n' >nothing.xyz
set +e; "$tool" import nothing.xyz x.bla 2>err.txt; code=$?; set -e
[[ $code == 2 ]] && grep -q "nothing.xyz: " err.txt || fail "an unknown format: exit $code, $(cat err.txt)"
[[ ! -e x.bla ]] || fail "a refused model left x.bla"

# ---- Options that do not fit, each refused with exit code 2 and nothing written ----
while IFS='|' read -r args message; do
  set +e; eval "\"$tool\" import $args" >/dev/null 2>err.txt; code=$?; set -e
  [[ $code == 2 ]] && grep -qF -- "$message" err.txt || fail "import $args: exit $code, $(cat err.txt)"
  [[ ! -e bad.bla ]] || fail "import $args wrote bad.bla"
done <<EOF2
"$cam" bad.bla --object Torus01=Nope|the model has no object Nope; it has: Box
"$cam" bad.bla --path 0=Nope|the model has no node Nope
"$cam" bad.bla --path 0=Box|no animation of the model moves Box
"$cam" bad.bla --path 1=Cam|shape 0 is missing
"$cam" bad.bla --path 3=Cam|a scene holds shapes 0 to 2
"$cam" bad.bla --scale 0|--scale 0: give a number above 0
"$cam" bad.bla --up x|--up x: give y or z
"$cam" bad.txt|named NAME.bla
EOF2
"$tool" import "$cam" cam.bla >/dev/null 2>&1 && fail "import over a different cam.bla without --force"
set +e; "$tool" import "$cam" nofolder/x.bla >/dev/null 2>err.txt; code=$?; set -e
[[ $code == 1 ]] && grep -qF "cannot write nofolder/x.bla: there is no folder nofolder" err.txt \
  || fail "a missing folder: exit $code, $(cat err.txt)"

# ---- scene --as: every missing object and path, one line each ----
"$tool" import "$cam" 8.bla --object Torus01=Box --path 0=Cam.target --path 1=Cam >as.log 2>&1 || fail "import 8.bla: $(cat as.log)"
grep -qx 'check: 8.bla: error: scene 7 looks up object "Torus02", which this file does not have; it has: Torus01' as.log \
  || fail "import's check: $(cat as.log)"
set +e; "$tool" scene cam.bla --as 8.bla >as.txt; code=$?; set -e
[[ $code == 1 ]] || fail "scene --as with gaps: exit $code"
diff - as.txt <<'EOF2' || fail "scene --as lines"
cam.bla: error: scene 7 looks up object "Torus01", which this file does not have; it has: Box
cam.bla: error: scene 7 looks up object "Torus02", which this file does not have; it has: Box
EOF2
"$tool" import "$cam" one.bla --path 0=Cam >/dev/null 2>&1 || fail "import one.bla"
set +e; "$tool" scene one.bla --as stars.bla >as.txt; code=$?; set -e
[[ $code == 1 ]] && grep -qx 'one.bla: error: scene 10 looks up object "Kugel05", which this file does not have; it has: Box' as.txt || fail "stars.bla: $(cat as.txt)"
"$tool" import "$ROVOZA_FIXTURES/models/animated_camera.gltf" nopath.bla --path 0=Box 2>/dev/null && fail "a static node as a path"
"$tool" import "$models/OBJ/box.obj" nopath.bla >/dev/null 2>&1 || fail "import box.obj"
set +e; "$tool" scene nopath.bla --as tunnel.bla >as.txt; code=$?; set -e
[[ $code == 1 ]] && grep -qF "scene 5 moves the camera along shape 0, which this file does not have; it has 0 shapes" as.txt \
  || fail "tunnel.bla: $(cat as.txt)"
set +e; "$tool" scene nopath.bla --as nosuch.bla 2>as.txt; code=$?; set -e
[[ $code == 2 ]] && grep -q "the show has no scene file nosuch.bla; its scene files are: krip.bla" as.txt || fail "unknown NAME"
# A camera target far off (cameras, unlike paths, do not count for the scale) makes the scene larger than the far plane keeps in view; a texture
# that is not beside the scene file is named.
"$tool" import "$cam" far.bla --path 0=Cam --focus 300 >/dev/null 2>&1 || fail "import far.bla"
set +e; "$tool" scene far.bla --as tunnel.bla >as.txt; code=$?; set -e
[[ $code == 1 ]] && grep -q "^far.bla: warning: the scene spans 6[0-9].[0-9] units once the show has scaled it .*far plane at 35" as.txt \
  || fail "range: $(cat as.txt)"
mkdir tex
"$tool" import "$models/glTF2/BoxTextured-glTF/BoxTextured.gltf" tex/box.bla >/dev/null 2>&1 || fail "import box"
rm tex/CesiumLogoFlat.jpg
set +e; "$tool" scene tex/box.bla --as schwarz.bla >as.txt; code=$?; set -e
[[ $code == 1 ]] && grep -q "^tex/box.bla:[0-9]*: error: material 0 uses the diffuse texture CesiumLogoFlat.jpg, which is not in tex beside it" as.txt \
  || fail "texture: $(cat as.txt)"
# A model of many parts: the recipe draws only the object it looks up, and import says which parts
# will not be drawn.
mkdir parts
"$tool" import "$models/OBJ/spider.obj" parts/schwarz.bla --object blah=HLeib01 >parts.log 2>&1 \
  || fail "import spider: $(cat parts.log)"
grep -qF "check: the show draws only the objects its recipes look up in schwarz.bla; 18 objects of parts/schwarz.bla are not drawn: OK, Bein1Li," parts.log \
  || fail "undrawn parts: $(cat parts.log)"
# The show's own scenes have what the recipes need of them.
while read -r scene; do
  "$tool" scene "$ROVOZA_SOURCE/tests/data/director/$scene" --as "$scene" >as.txt || fail "fixture $scene: $(cat as.txt)"
done < <(manifest_list sceneFiles name)
echo "ok   scene --as"
