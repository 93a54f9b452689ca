#!/usr/bin/python3
# import_check.py TOOL WORKDIR: rovoza-tool import against assimp's own reading of real models
# from Debian's assimp-testmodels, one per format family. For each model the scene file import
# writes is loaded with the show's reader (rovoza-tool scene) and must hold one object per mesh
# a node of the model places, named after the node, with the face and vertex counts that
# `assimp info -tri` reports for those meshes, and the expected textures beside it as baseline
# JPEGs (checked by pack, which refuses any other).
import json, os, re, subprocess, sys

MODELS = "/usr/share/assimp/models"
# model (family), the diffuse textures the scene's materials name (OUT is model.bla)
TABLE = [
    ("glTF2/BoxTextured-glTF/BoxTextured.gltf", ["CesiumLogoFlat.jpg"]),                # glTF text, PNG texture
    ("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", ["model_tex0.jpg"]),              # glTF binary, embedded
    ("glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf", ["model_tex0.jpg"]),           # glTF, data URI
    ("OBJ/spider.obj", ["SpiderTex.jpg", "drkwood2.jpg", "engineflare1.jpg", "wal67ar_small.jpg", "wal69ar_small.jpg"]),
    ("FBX/cubes_with_names.fbx", []),                                                  # FBX, non-ASCII names
    ("Collada/duck.dae", ["duckCM.jpg"]),                                              # COLLADA, TGA texture
    ("3DS/fels.3ds", []),                                                              # 3DS
    ("BLEND/BlenderDefault_276.blend", []),                                            # Blender
    ("ASE/ThreeCubesGreen.ASE", []),                                                   # ASE from 3ds Max
]

tool, work = sys.argv[1], sys.argv[2]
failures = 0


def fail(model, text):
    global failures
    failures += 1
    print(f"FAIL {model}: {text}")


def assimp_expectation(path):
    """Objects (node name, faces, vertices) in node order, as assimp info -tri reports them."""
    info = subprocess.run(["assimp", "info", path, "-tri"], capture_output=True, text=True, errors="replace").stdout
    meshes = {}
    for m in re.finditer(r"^\s+(\d+) \((.*)\): \[(\d+) / \d+ / (\d+) \| ([a-z ,]+)\]$", info, re.M):
        meshes[int(m.group(1))] = (int(m.group(3)), int(m.group(4)), "triangle" in m.group(5))
    objects = []
    tree = info.split("Node hierarchy:", 1)[1] if "Node hierarchy:" in info else ""
    for line in tree.splitlines():
        m = re.match(r"^[\s│├└╴]*(.*?) \(mesh(?:es)? ([0-9, ]+)\)$", line)
        if not m:
            continue
        for k, index in enumerate(int(i) for i in m.group(2).split(",")):
            vertices, faces, triangles = meshes[index]
            if triangles:
                name = re.sub(r'[\s"]', "_", m.group(1)).encode()[:39 if k == 0 else 35].decode(errors="ignore")
                objects.append((name if k == 0 else f"{name}_{k}", faces, vertices))
    return objects


for model, textures in TABLE:
    out = os.path.join(work, model.replace("/", "_"))
    os.makedirs(out)
    bla = os.path.join(out, "model.bla")
    run = subprocess.run([tool, "import", os.path.join(MODELS, model), bla], capture_output=True, text=True)
    if run.returncode != 0:
        fail(model, f"import exit {run.returncode}: {run.stderr}")
        continue
    shown = subprocess.run([tool, "scene", bla], capture_output=True, text=True)
    scene = json.loads(shown.stdout)
    # The tool prints names byte by byte (as Latin-1); back to the UTF-8 the model had.
    got = [(o["name"].encode("latin-1").decode("utf-8", errors="replace"), o["faces"]) for o in scene["objects"]]
    vertices = [int(v) for v in re.findall(r"\*MESH_NUMVERTEX (\d+)", open(bla).read())]
    want = assimp_expectation(os.path.join(MODELS, model))
    if [(n, f) for n, f, _ in want] != got:
        fail(model, f"objects (name, faces) {got}, assimp {[(n, f) for n, f, _ in want]}")
    if [v for _, _, v in want] != vertices:
        fail(model, f"vertices {vertices}, assimp {[v for _, _, v in want]}")
    bitmaps = sorted({m["bitmap"] for m in scene["materials"] if m["bitmap"]})
    if bitmaps != sorted(textures):
        fail(model, f"textures {bitmaps}, wanted {sorted(textures)}")
    for t in textures:
        packed = subprocess.run([tool, "pack", os.path.join(out, "t.dat"), os.path.join(out, t)], capture_output=True, text=True)
        if packed.returncode != 0:
            fail(model, f"texture {t} is not a picture the show loads: {packed.stderr}")
    if not failures:
        print(f"ok   {model}: {len(got)} objects, {sum(f for _, f in got)} faces, textures {bitmaps}")
sys.exit(1 if failures else 0)
