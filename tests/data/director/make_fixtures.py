#!/usr/bin/env python3
"""Writes the small ASE scenes the director tests draw: every scene file of the show with the
object names its recipes look up, one flat-coloured material, two camera paths and a camera.

Usage: make_fixtures.py [MANIFEST_JSON]. The scene files and object names come from the show's
running order: MANIFEST_JSON (the output of `rovoza-tool manifest`), or, without it, that command
run from $ROVOZA_BIN or the build/bin folder of this tree. A scene whose recipes look up no object
by name still gets two meshes to draw, named after its file ("Tunnel01", "Tunnel02")."""
import json
import math
import os
import subprocess
import sys


def load_manifest():
    if len(sys.argv) > 1:
        with open(sys.argv[1]) as f:
            return json.load(f)
    here = os.path.dirname(os.path.abspath(__file__))
    bin_dir = os.environ.get("ROVOZA_BIN", os.path.join(here, "..", "..", "..", "build", "bin"))
    out = subprocess.run([os.path.join(bin_dir, "rovoza-tool"), "manifest"], check=True, stdout=subprocess.PIPE)
    return json.loads(out.stdout)


def scene_objects(manifest):
    """Scene file -> the object names its recipes look up, in the order they first appear."""
    scenes = {f["name"]: [] for f in manifest["sceneFiles"]}
    for r in manifest["recipes"]:
        for entry in r["scenes"]:
            names = scenes.setdefault(entry["file"], [])
            names += [o for o in entry["objects"] if o not in names]
    for name, names in scenes.items():
        if not names:
            stem = name.rsplit(".", 1)[0].capitalize()
            names += [stem + "01", stem + "02"]
    return scenes


def mesh(name, index, count):
    # A fan of 6 triangles around the pivot (a hexagon), pivots spread along x.
    px = (index - (count - 1) / 2.0) * 0.8
    out = ["*GEOMOBJECT {", '\t*NODE_NAME "%s"' % name, "\t*NODE_TM {",
           "\t\t*TM_POS %.4f 0.0000 0.0000" % px, "\t}", "\t*MESH {",
           "\t\t*MESH_NUMVERTEX 7", "\t\t*MESH_NUMFACES 6", "\t\t*MESH_VERTEX_LIST {",
           "\t\t\t*MESH_VERTEX 0 0.0000 0.0000 0.0000"]
    for k in range(6):
        a = k * math.pi / 3
        out.append("\t\t\t*MESH_VERTEX %d %.4f 0.0000 %.4f" % (k + 1, 0.3 * math.cos(a), 0.3 * math.sin(a)))
    out.append("\t\t}")
    out.append("\t\t*MESH_FACE_LIST {")
    for k in range(6):
        out.append("\t\t\t*MESH_FACE %d: A: %d B: 0 C: %d" % (k, k + 1, (k + 1) % 6 + 1))
    out += ["\t\t}", "\t}", "\t*MATERIAL_REF 0", "}"]
    return out


def shape(name, points):
    out = ["*SHAPEOBJECT {", '\t*NODE_NAME "%s"' % name, "\t*NODE_TM {",
           "\t\t*TM_POS 0.0000 0.0000 0.0000", "\t}", "\t*SHAPE_LINE 0 {",
           "\t\t*SHAPE_VERTEXCOUNT %d" % len(points)]
    for i, p in enumerate(points):
        out.append("\t\t*SHAPE_VERTEX_KNOT %d %.4f %.4f %.4f" % ((i,) + p))
    out += ["\t}", "}"]
    return out


manifest = load_manifest()
# Every scene gets the two camera paths below; a recipe that moves cameras along more needs more.
most_paths = max(entry["paths"] for r in manifest["recipes"] for entry in r["scenes"])
if most_paths > 2:
    sys.exit("make_fixtures.py: a recipe moves cameras along %d shapes, the fixtures have 2" % most_paths)

for fileName, names in scene_objects(manifest).items():
    lines = ["*3DSMAX_ASCIIEXPORT 200", "*MATERIAL_LIST {", "\t*MATERIAL_COUNT 1", "\t*MATERIAL 0 {",
             "\t\t*MATERIAL_DIFFUSE 0.8000 0.3000 0.1000", "\t}", "}"]
    for i, n in enumerate(names):
        lines += mesh(n, i, len(names))
    # Eye paths: file (x, y, z) with z up; the reader stores (x, z, y).
    lines += shape("Path01", [(0, -3.0, 0.2), (0.3, -2.8, 0.3), (0, -2.6, 0.2), (-0.3, -2.8, 0.1)])
    lines += shape("Path02", [(0, -3.2, 0.3), (0.2, -3.0, 0.2), (0, -2.9, 0.1)])
    lines += ["*CAMERAOBJECT {", '\t*NODE_NAME "Camera01"', "\t*NODE_TM {", "\t\t*TM_POS 0.0000 -3.0000 0.2000",
              "\t}", "\t*NODE_TM {", "\t\t*TM_POS 0.0000 0.0000 0.0000", "\t}", "}"]
    with open(fileName, "w") as f:
        f.write("\n".join(lines) + "\n")
