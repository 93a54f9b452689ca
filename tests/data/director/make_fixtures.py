#!/usr/bin/env python3
"""Writes the small ASE scenes the director tests draw: every scene file of the show with the
object names its recipe looks up, one flat-coloured material, two camera paths and a camera."""
import math

scenes = {
    "krip.bla": ["geo1", "geo02"],
    "tunnel.bla": ["Tunnel01", "Tunnel02"],
    "morph.bla": ["geo1"],
    "greetz.bla": ["Torusknoten01"],
    "bg7.bla": ["Ebene01"],
    "9.bla": ["o01", "o02", "o03"],
    "8.bla": ["Torus01", "Torus02"],
    "schwarz.bla": ["blah"],
    "stars.bla": ["Kugel01", "Kugel02", "Kugel03", "Kugel04", "Kugel05"],
    "komet.bla": ["geo02", "Quader01"],
    "sterne.bla": ["Vieleck01", "Vieleck02", "Vieleck04"] + ["Zylinder0%d" % i for i in range(1, 7)],
}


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


for fileName, names in scenes.items():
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
