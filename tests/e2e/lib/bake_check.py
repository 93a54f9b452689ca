#!/usr/bin/env python3
"""Checks a baked data directory against what the show's recipes, asset stage and timing
script need, and the soundtrack against the timing script.

Usage: bake_check.py DATADIR TIMING_JSON MANIFEST_JSON REPORT_JSON [SCENE_JSON_DIR]
       bake_check.py --cues TIMING_JSON MANIFEST_JSON REPORT_JSON

TIMING_JSON is `rovoza-tool timing` of the baked timing script, MANIFEST_JSON `rovoza-tool
manifest` (the show's running order: scene files, fixed pictures, the objects and shapes each
recipe uses, the tunnel's speed windows), REPORT_JSON the baker's `--report` (its sections and what
the soundtrack does when). With --cues only the music is held against the script.

Besides what the recipes need, it plays the picture events to check the titles against the
frame's margins, checks that picture events start on the beat, that the music changes where the
script changes scenes, crashes there and on the tunnel's window bounds and rests exactly between
the tunnel's races.

Reads DATADIR/members/ (the members as plain files). Scene files are read with the subset of the
ASE format the show's reader understands (positions stored as (x, z, y), vertices relative to
their pivots, normalised so the largest coordinate is 1). When SCENE_JSON_DIR holds
`rovoza-tool scene` output (NAME.json per scene file), object names and face counts are compared
with it too. Prints one line per failure and exits 1 if there was any."""
import json
import math
import os
import re
import struct
import sys

failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL: " + msg, file=sys.stderr)


# The texture table's last slot.
LAST_SLOT = 150
# The recipe the running order's tunnel windows belong to.
TUNNEL_SCENE = 5
# A tunnel window races when its eye takes less than this many seconds a path segment.
RACE_EYE_SECONDS = 1.0
# Times of the baker's report and of the script agree to the millisecond.
TIME_SLACK = 1e-3


def load_manifest(path):
    with open(path) as f:
        m = json.load(f)
    # Per scene file: the object names its recipes look up (in their order) and the most shapes
    # any of them moves cameras along.
    needs = {f["name"]: ([], 0) for f in m["sceneFiles"]}
    for r in m["recipes"]:
        for entry in r["scenes"]:
            names, paths = needs.setdefault(entry["file"], ([], 0))
            names += [o for o in entry["objects"] if o not in names]
            needs[entry["file"]] = (names, max(paths, entry["paths"]))
    m["needs"] = needs
    return m


def read_ase(path):
    """The show reader's subset: objects (name, pivot, faces as corner triples), materials,
    shapes, cameras, lights; normalised as the show does."""
    objects, shapes, cameras, lights, materials = [], [], [], [], []
    kind = None
    verts = []
    cur_mat = -1
    map_kind = None
    max_coord = 0.0

    def stored(x, y, z):
        return (x, z, y)

    with open(path, encoding="latin-1") as f:
        for raw in f:
            line = raw.strip(" \t\r\n")
            tok = line.split()
            if not tok:
                continue
            key = tok[0]
            if key == "*GEOMOBJECT":
                kind = "geo"
                objects.append({"name": "", "pos": (0, 0, 0), "faces": [], "mat": 0})
            elif key == "*CAMERAOBJECT":
                kind = "cam"
                cameras.append({"eye": None, "target": None})
            elif key == "*SHAPEOBJECT":
                kind = "shape"
                shapes.append({"pos": (0, 0, 0), "verts": []})
            elif key == "*LIGHTOBJECT":
                kind = "light"
                lights.append((0, 0, 0))
            elif key == "*NODE_NAME" and kind == "geo":
                m = re.search(r'"(\S*)', line)
                objects[-1]["name"] = m.group(1)[:-1] if m else ""
            elif key == "*MATERIAL_COUNT":
                materials = [{"bitmap": "", "reflect": "", "textured": False} for _ in range(int(tok[1]))]
            elif key == "*MATERIAL":
                cur_mat = int(tok[1])
            elif key == "*MAP_DIFFUSE":
                map_kind = "diffuse"
            elif key == "*MAP_REFLECT":
                map_kind = "reflect"
            elif key == "*BITMAP" and map_kind:
                m = re.search(r'"(\S*)', line)
                name = m.group(1)[:-1] if m else ""
                materials[cur_mat]["textured"] = True
                materials[cur_mat]["bitmap" if map_kind == "diffuse" else "reflect"] = name
            elif key == "*TM_POS":
                p = stored(*map(float, tok[1:4]))
                if kind == "geo":
                    objects[-1]["pos"] = p
                elif kind == "shape":
                    shapes[-1]["pos"] = p
                elif kind == "cam":
                    c = cameras[-1]
                    if c["eye"] is None:
                        c["eye"] = p
                    else:
                        c["target"] = p
                elif kind == "light":
                    lights[-1] = p
                    max_coord = max(max_coord, *map(abs, p))
            elif key == "*MESH_NUMVERTEX":
                verts = [(0, 0, 0)] * int(tok[1])
            elif key == "*MESH_VERTEX":
                i = int(tok[1])
                p = stored(*map(float, tok[2:5]))
                q = objects[-1]["pos"]
                v = (p[0] - q[0], p[1] - q[1], p[2] - q[2])
                verts[i] = v
                max_coord = max(max_coord, *map(abs, v))
            elif key == "*MESH_FACE":
                a, b, c = int(tok[3]), int(tok[5]), int(tok[7])
                objects[-1]["faces"].append((verts[a], verts[b], verts[c]))
            elif key == "*MATERIAL_REF":
                objects[-1]["mat"] = int(tok[1])
            elif key == "*SHAPE_VERTEXCOUNT":
                shapes[-1]["verts"] = []
            elif key.startswith("*SHAPE_VERTEX_"):
                p = stored(*map(float, tok[2:5]))
                q = shapes[-1]["pos"]
                v = (p[0] - q[0], p[1] - q[1], p[2] - q[2])
                shapes[-1]["verts"].append(v)
                max_coord = max(max_coord, *map(abs, v))
    f = 1.0 / max_coord if max_coord else 1.0
    sc = lambda p: tuple(c * f for c in p)
    for o in objects:
        o["pos"] = sc(o["pos"])
        o["faces"] = [tuple(sc(c) for c in face) for face in o["faces"]]
    for s in shapes:
        s["pos"] = sc(s["pos"])
        s["verts"] = [sc(v) for v in s["verts"]]
    for c in cameras:
        c["eye"], c["target"] = sc(c["eye"]), sc(c["target"])
    return {"objects": objects, "shapes": shapes, "cameras": cameras, "lights": lights,
            "materials": materials, "maxCoord": max_coord}


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def norm(a):
    return math.sqrt(sum(x * x for x in a))


def steep(eye, target):
    d = sub(target, eye)
    n = norm(d)
    return n == 0 or abs(d[1]) / n > 0.98


def jpeg_size(path):
    with open(path, "rb") as f:
        data = f.read()
    i = 2
    while i < len(data):
        if data[i] != 0xFF:
            i += 1
            continue
        marker = data[i + 1]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack(">HH", data[i + 5:i + 9])
            return w, h
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        i += 2 + length
    return 0, 0


def recipe_file(manifest, number, entry):
    """The scene file of recipe `number`'s scene entry `entry` in the running order."""
    return next(r for r in manifest["recipes"] if r["number"] == number)["scenes"][entry]["file"]


def check_scenes(members, manifest, tool_json_dir):
    slots = 0
    scenes = {}
    for name, (wanted, shape_count) in manifest["needs"].items():
        s = read_ase(os.path.join(members, name))
        scenes[name] = s
        names = [o["name"] for o in s["objects"]]
        for w in wanted:
            if w not in names:
                fail("%s: no object %s" % (name, w))
        if len(s["shapes"]) < shape_count:
            fail("%s: %d shapes, the recipe uses %d" % (name, len(s["shapes"]), shape_count))
        for k, sh in enumerate(s["shapes"][:shape_count]):
            if len(sh["verts"]) < 3:
                fail("%s: shape %d has fewer than 3 vertices" % (name, k))
        if not s["cameras"]:
            fail("%s: no camera" % name)
        elif steep(s["cameras"][0]["eye"], s["cameras"][0]["target"]):
            fail("%s: camera 0 looks along the up axis" % name)
        if len(s["objects"]) > 500 or len(s["shapes"]) > 3 or len(s["cameras"]) > 10 or len(s["lights"]) > 10:
            fail("%s: more records than a scene holds" % name)
        for o in s["objects"]:
            if len(o["name"]) >= 40:
                fail("%s: object name %s too long" % (name, o["name"]))
            if not all(math.isfinite(x) for face in o["faces"] for c in face for x in c):
                fail("%s: %s has corners that are not numbers" % (name, o["name"]))
        for m in s["materials"]:
            if m["textured"]:
                slots += 1 + (1 if m["reflect"] else 0)
                for b in (m["bitmap"], m["reflect"]):
                    if b and not os.path.exists(os.path.join(members, b)):
                        fail("%s: texture %s is not in the archive" % (name, b))
        if tool_json_dir:
            with open(os.path.join(tool_json_dir, name + ".json")) as f:
                tool = json.load(f)
            ours = [(o["name"], len(o["faces"])) for o in s["objects"]]
            theirs = [(o["name"], o["faces"]) for o in tool["objects"]]
            if ours != theirs:
                fail("%s: rovoza-tool scene reads other objects: %s" % (name, theirs[:5]))
    if slots > manifest["firstFixedSlot"]:
        fail("scene textures take %d slots, only 0..%d are free" % (slots, manifest["firstFixedSlot"] - 1))

    # Morph targets with equal face counts: the objects recipe 9 morphs between in its second scene.
    morph = next(r for r in manifest["recipes"] if r["number"] == 9)["scenes"][1]
    counts = {o["name"]: len(o["faces"]) for o in scenes[morph["file"]]["objects"] if o["name"] in morph["objects"]}
    if len(set(counts.values())) != 1 or len(counts) != len(morph["objects"]):
        fail("%s: the morph targets' face counts differ: %s" % (morph["file"], counts))
    # 0.021 s per segment: a lap of at least 10 s.
    morph_path = scenes["morph.bla"]["shapes"][0]["verts"]
    if len(morph_path) * 0.021 < 10:
        fail("morph.bla: eye path of %d vertices is too short for 0.021 s per segment" % len(morph_path))

    # Shapes the show spins are turned about the axis it spins them about (the running order's
    # spin axes: recipe 6 turns the whole world about the bloom's, recipe 9 its blossom about
    # the blossom's), so the spin leaves their outlines in place: the corners at one height
    # along the axis and one distance from it go all round it, with no gap wider than 20 degrees.
    axes = manifest["spinAxes"]
    for name, axis in ((recipe_file(manifest, 6, 0), axes["bloom"]), (recipe_file(manifest, 9, 1), axes["blossom"])):
        axis = tuple(x / norm(axis) for x in axis)
        across = (axis[1], -axis[0], 0.0) if abs(axis[2]) < 0.9 else (0.0, axis[2], -axis[1])
        across = tuple(x / norm(across) for x in across)
        around = (axis[1] * across[2] - axis[2] * across[1], axis[2] * across[0] - axis[0] * across[2],
                  axis[0] * across[1] - axis[1] * across[0])
        dot = lambda a, b: sum(x * y for x, y in zip(a, b))
        for o in scenes[name]["objects"]:
            points = sorted((dot(c, axis), norm(sub(c, tuple(dot(c, axis) * x for x in axis))),
                             math.atan2(dot(c, around), dot(c, across))) for face in o["faces"] for c in face)
            rings = []
            for along, out, angle in points:
                ring = next((r for r in reversed(rings[-8:]) if abs(r[0] - along) < 1e-3 and abs(r[1] - out) < 1e-3), None)
                if ring is None:
                    ring = (along, out, [])
                    rings.append(ring)
                ring[2].append(angle)
            worst = 0.0
            for along, out, angles in rings:
                if out < 0.01:
                    continue
                a = sorted(angles)
                worst = max(worst, max(b - c for b, c in zip(a[1:] + [a[0] + 2 * math.pi], a)))
            if worst > math.radians(20):
                fail("%s: %s is not turned about the axis the show spins it about (a gap of %.0f degrees "
                     "round it)" % (name, o["name"], math.degrees(worst)))

    # The show puts a glow sprite on the first corner of every face of the credits blossom but the
    # first and the last: those corners lie on the axis it spins the blossom about, at one point
    # in every morph target, so neither the spin nor the morph moves its light (corners spread over
    # the body stand in rings of dots that sparkle as it turns).
    blossom_axis = tuple(x / norm(axes["blossom"]) for x in axes["blossom"])
    for o in scenes[morph["file"]]["objects"]:
        corners = [face[0] for face in o["faces"][1:-1]]
        off = max((norm(sub(c, tuple(sum(x * y for x, y in zip(c, blossom_axis)) * a for a in blossom_axis)))
                   for c in corners), default=0.0)
        spread = max((norm(sub(c, corners[0])) for c in corners), default=0.0)
        if off > 1e-3 or spread > 1e-3:
            fail("%s: %s puts its glow sprites off its heart (%.3f off the spin axis, %.3f apart)"
                 % (morph["file"], o["name"], off, spread))

    # Moving eyes never look along the up axis: tunnel, morph, stars, sterne (fixed target),
    # 8.bla (target on shape 0, eye on shape 1, moving in step).
    for name in ("tunnel.bla", "morph.bla", "stars.bla", "sterne.bla"):
        s = scenes[name]
        sh = s["shapes"][0]
        for v in sh["verts"]:
            if steep(add(sh["pos"], v), s["cameras"][0]["target"]):
                fail("%s: the eye path looks along the up axis" % name)
                break
    eight = scenes["8.bla"]
    t_path, e_path = eight["shapes"][0], eight["shapes"][1]
    for a, b in zip(t_path["verts"], e_path["verts"]):
        if steep(add(e_path["pos"], b), add(t_path["pos"], a)):
            fail("8.bla: eye and target paths look along the up axis")
            break

    # The tunnel: everything past 0.1 units is fog, so the walls must be close round the eye path.
    tunnel = scenes["tunnel.bla"]
    corners = [add(o["pos"], c) for o in tunnel["objects"] for face in o["faces"] for c in face]
    sh = tunnel["shapes"][0]
    for v in sh["verts"][:20]:
        eye = add(sh["pos"], v)
        nearest = min(norm(sub(c, eye)) for c in corners)
        if nearest > 0.06:
            fail("tunnel.bla: nearest wall %.3f from the eye path (fog ends at 0.1)" % nearest)
            break
    # At 132.06 s the show sends the eye back to the path's first vertex in the middle of a
    # segment, and the eye keeps that segment's step for a whole segment. Laid from the first
    # vertex, no segment's step may take the eye through the narrowest ring of the straight first
    # stretch, less the near plane's reach (its half-diagonal at 16:9, 0.00084 at 0.001).
    path = [add(sh["pos"], v) for v in sh["verts"]]
    first = sub(path[1], path[0])
    along = tuple(x / norm(first) for x in first)
    dot = lambda a, b: sum(x * y for x, y in zip(a, b))
    sideways = lambda d: norm(sub(d, tuple(dot(d, along) * x for x in along)))
    opening = min(sideways(sub(c, path[0])) for c in corners if 0 <= dot(sub(c, path[0]), along) <= norm(first))
    step, at = max((sideways(sub(path[i + 1], path[i])), i) for i in range(len(path) - 1))
    print("bake: tunnel eye path: largest sideways step %.4f (segment %d), narrowest ring of the first "
          "stretch %.4f" % (step, at, opening))
    if step + 0.00084 > opening:
        fail("tunnel.bla: segment %d steps %.4f sideways; laid from the first vertex it takes the eye "
             "through the tube's wall (radius %.4f there)" % (at, step, opening))
    # Scene 15 fogs beyond 0.5: its polygons must be within reach of the eye path.
    sterne = scenes["sterne.bla"]
    sh = sterne["shapes"][0]
    for o in sterne["objects"]:
        if o["name"].startswith("Vieleck"):
            p = o["pos"]
            far = max(norm(sub(add(sh["pos"], v), (p[0], 0.2, p[2]))) for v in sh["verts"])
            if far > 0.45:
                fail("sterne.bla: %s is %.2f from the eye path, in the fog" % (o["name"], far))
    # Eyes keep clear of the near planes (0.1 before the tunnel): the closest mesh corner to any
    # eye position in scenes drawn before scene 5.
    for name in ("8.bla", "morph.bla", "stars.bla"):
        s = scenes[name]
        eye_shape = s["shapes"][1] if name == "8.bla" else s["shapes"][0]
        pts = [add(o["pos"], c) for o in s["objects"] for face in o["faces"][::7] for c in face]
        for v in eye_shape["verts"][::max(1, len(eye_shape["verts"]) // 40)]:
            eye = add(eye_shape["pos"], v)
            nearest = min(norm(sub(p, eye)) for p in pts)
            if nearest < 0.1:
                fail("%s: a mesh comes %.3f from the eye, inside the near plane" % (name, nearest))
                break
    return scenes


def scene_changes(t):
    return [(e["start"], e["value"]) for e in t["events"] if e["kind"] == 4]


def check_timing(members, manifest, t):
    if t["messages"]:
        fail("%s gives messages: %s" % (manifest["timingScript"], t["messages"]))
    times = t["sceneChangeTimes"]
    if times != sorted(times) or len(set(times)) != len(times):
        fail("scene-change times not increasing: %s" % times)
    changes = scene_changes(t)
    if not changes or changes[0][0] != 0:
        fail("no scene opens the show at 0: %s" % changes[:1])
    recipe_scenes = {r["number"] for r in manifest["recipes"]}
    if recipe_scenes - {v for _, v in changes}:
        fail("scenes never shown: %s" % sorted(recipe_scenes - {v for _, v in changes}))
    if {v for _, v in changes} - recipe_scenes:
        fail("scenes without a recipe: %s" % sorted({v for _, v in changes} - recipe_scenes))
    # The tunnel runs across every bound of its speed windows.
    bounds = [b for w in manifest["tunnelWindows"] for b in (w["from"], w["to"]) if b is not None]
    tunnel = [i for i, (_, v) in enumerate(changes) if v == TUNNEL_SCENE]
    covered = any(changes[i][0] < min(bounds) and (i + 1 == len(changes) or changes[i + 1][0] > max(bounds))
                  for i in tunnel)
    if not covered:
        fail("scene %d does not run across its speed windows, %g-%g s" % (TUNNEL_SCENE, min(bounds), max(bounds)))
    kinds = {e["kind"] for e in t["events"]}
    if set(range(1, 13)) - kinds:
        fail("timing script never uses event kinds %s" % sorted(set(range(1, 13)) - kinds))
    modes = [o["mode"] for o in t["objects"][1:] if o["pictures"]]
    for m in (0, 1, 2, 3):
        if m not in modes:
            fail("no picture object in mode %d" % m)
    with open(os.path.join(members, manifest["timingScript"])) as f:
        text = f.read()
    if "+copyobject" not in text:
        fail("timing script has no +copyobject")
    tiles = 0
    # Objects are numbered by their creation lines in order. A copy (+copyobject) shows its
    # source's textures and loads none of its own, so only the other objects' tiles count.
    creations = [l.split()[0] for l in text.splitlines() if l.startswith("+c")]
    for number, o in enumerate(t["objects"][1:], start=1):
        if number <= len(creations) and creations[number - 1] == "+copyobject":
            continue
        for p in o["pictures"]:
            path = os.path.join(members, p)
            if not os.path.exists(path):
                fail("timing picture %s is not in the archive" % p)
                continue
            w, h = jpeg_size(path)
            if w < 256 or h < 256 or w % 256 or h % 256:
                fail("%s is %dx%d, not whole 256-pixel tiles" % (p, w, h))
            tiles += (w // 256) * (h // 256)
    first = manifest["firstScriptSlot"]
    if first + tiles - 1 > LAST_SLOT:
        fail("timing pictures take slots %d..%d, past %d" % (first, first + tiles - 1, LAST_SLOT))
    print("timing pictures take slots %d..%d of %d" % (first, first + tiles - 1, LAST_SLOT))
    for e in t["events"]:
        if e["kind"] in (1, 2, 3, 5, 6, 7, 8, 9) and not 0 < e["picture"] < len(t["objects"]):
            fail("event names picture %d outside the objects" % e["picture"])
        if e["kind"] == 10 and not 0 <= e["value"] <= 2:
            fail("starmove index %d" % e["value"])


# The visible frame at depth 1 (45 degree vertical field of view, 4:3) and the clear margin every
# title keeps: 5 % of the frame's width and height.
FRAME_X, FRAME_Y = 0.5523, 0.4142
MARGIN_X, MARGIN_Y = FRAME_X - 0.05 * 2 * FRAME_X, FRAME_Y - 0.05 * 2 * FRAME_Y
BEAT = 0.5
BEAT_SLACK = 0.03


def tiles_of(members, obj):
    if not obj["pictures"]:
        return 0, 0
    w, h = jpeg_size(os.path.join(members, obj["pictures"][0]))
    return w // 256, h // 256


def check_titles(members, t):
    """Plays the picture events as the show's timeline does (ramps strictly inside their
    interval, values held after it, the jitter's jumps) at 30 frames per second and checks every
    displayed picture against the frame's margins; only one-tile pictures may turn."""
    objects = t["objects"]
    state = [{"x": o["x"], "y": o["y"], "size": 0.3, "rot": 0.0, "blur": 0.0, "jx": 0.0, "jy": 0.0}
             for o in objects]
    tiles = [tiles_of(members, o) for o in objects]
    events = [dict(e, done=False) for e in t["events"]]
    worst = {}
    veils = set()
    steps = int(240 * 30)
    for n in range(1, steps + 1):
        now = n / 30.0
        for e in events:
            if e["done"]:
                continue
            k, p = e["kind"], e["picture"]
            if k in (2, 5, 6, 7, 8) and e["start"] < now < e["end"] and 0 <= p < len(state):
                d = (now - e["start"]) / (e["end"] - e["start"]) * (e["to"] - e["from"])
                s, o = state[p], objects[p]
                if k == 2:
                    s["size"] = e["from"] + d
                elif k == 5:
                    s["rot"] = e["from"] + d
                elif k == 6:
                    s["blur"] = 0.02
                elif k == 7:
                    s["x"] = o["baseX"] - d
                elif k == 8:
                    s["y"] = o["baseY"] + d
            if k == 9 and 0 <= p < len(state) and e["to"]:
                # Either jump of the jitter may come up: take the far one.
                state[p]["jx"] = state[p]["jy"] = 1.0 / e["to"]
            if k == 1 and e["start"] < now < e["end"] and 0 < p < len(state):
                s = state[p]
                tx, ty = tiles[p]
                if tx * ty == 0:
                    continue
                if abs(s["rot"]) > 1e-3 and tx * ty > 1:
                    fail("picture %d (%s) of %d tiles turns by %.1f degrees at %.2f s: its tiles part"
                         % (p, objects[p]["pictures"][-1], tx * ty, s["rot"], now))
                    s["rot"] = 0.0
                grow = abs(math.cos(math.radians(s["rot"]))) + abs(math.sin(math.radians(s["rot"])))
                half = s["size"] * grow
                left = s["x"] - half - s["blur"]
                right = s["x"] + 2 * (tx - 1) * s["size"] + half + s["blur"] + s["jx"]
                low = s["y"] - half
                high = s["y"] + 2 * (ty - 1) * s["size"] + half + s["jy"]
                name = objects[p]["pictures"][-1]
                # A veil over the whole frame (a fade, lights over the closing picture) is no title:
                # the frame lies inside it, inside the circle its turning tile always covers.
                if tx * ty == 1:
                    veil = math.hypot(FRAME_X + abs(s["x"]), FRAME_Y + abs(s["y"])) <= s["size"]
                else:
                    veil = abs(s["rot"]) <= 1e-3 and left <= -FRAME_X and right >= FRAME_X and low <= -FRAME_Y and high >= FRAME_Y
                if veil:
                    veils.add(name)
                    continue
                over = max(-MARGIN_X - left, right - MARGIN_X, -MARGIN_Y - low, high - MARGIN_Y)
                if name not in worst or over > worst[name][0]:
                    worst[name] = (over, now, (left, right, low, high))
            if now > e["start"] and (k == 4 or now > e["end"]):
                e["done"] = True
                if k == 6 and 0 <= p < len(state):
                    state[p]["blur"] = 0.0
    for name, (over, now, box) in sorted(worst.items()):
        if over > 1e-4:
            fail("title %s reaches %.3f into the 5 %% margin at %.2f s (x %.3f..%.3f, y %.3f..%.3f)"
                 % ((name, over, now) + box))
    inside = max(v[0] for v in worst.values()) if worst else 0
    print("titles: %d pictures shown, all inside the frame with 5 %% margin: %s (closest %.3f from the margin); "
          "only one-tile pictures turn; %d veils over the whole frame (%s)"
          % (len(worst), "yes" if inside <= 1e-4 else "no", -inside, len(veils), ", ".join(sorted(veils))))


def check_beats(t, crashes):
    """Picture events and glow pulses start on a beat, or on a crash of the music off the beat
    (within 30 ms): the ones an audience sees, that is every display, every pulse and starmove,
    and every ramp that starts while its picture is shown."""
    shown = {}
    for e in t["events"]:
        if e["kind"] == 1:
            shown.setdefault(e["picture"], []).append((e["start"], e["end"]))
    worst, where, count = 0.0, None, 0
    for e in t["events"]:
        k = e["kind"]
        if k in (4, 12):
            continue
        if k in (2, 3, 5, 6, 7, 8, 9) and not any(a <= e["start"] < b for a, b in shown.get(e["picture"], [])):
            continue
        count += 1
        off = min([abs(e["start"] - round(e["start"] / BEAT) * BEAT)] + [abs(e["start"] - c) for c in crashes])
        if off > worst:
            worst, where = off, e
        if off > BEAT_SLACK:
            fail("event of kind %d for picture %d starts at %.3f s, %.0f ms off the beat"
                 % (k, e["picture"], e["start"], off * 1000))
    print("sync: %d picture events and pulses start at most %.0f ms from a beat (limit %.0f ms)"
          % (count, worst * 1000, BEAT_SLACK * 1000))


def close(a, b):
    return abs(a - b) <= TIME_SLACK


def same_times(a, b):
    return len(a) == len(b) and all(close(x, y) for x, y in zip(sorted(a), sorted(b)))


def check_cues(t, manifest, report):
    """The soundtrack as the baker recorded it while arranging, against the timing script as the
    show's parser reads it and the tunnel's windows of the running order: the script changes
    scenes exactly at the baker's sections; the music changes (a new part, or a part's second
    section) exactly at the scene changes; a crash falls on every scene change but the opening
    and the closing one, and on every bound of the tunnel's windows, and nowhere else; drums, bass
    and lead rest exactly from the end of each of the tunnel's races to the start of the next."""
    before = len(failures)
    changes = scene_changes(t)
    sections = [(s["start"], s["scene"]) for s in report["sections"]]
    if len(changes) != len(sections) or any(not close(a[0], b[0]) or a[1] != b[1] for a, b in zip(changes, sections)):
        fail("the script's scene changes %s are not the baker's sections %s" % (changes, sections))
    script_times = [c[0] for c in changes]
    music_times = [c["at"] for c in report["music"]["changes"]]
    if not same_times(music_times, script_times):
        fail("the music changes at %s s, the script changes scenes at %s s" % (music_times, script_times))

    windows = manifest["tunnelWindows"]
    bounds = sorted({b for w in windows for b in (w["from"], w["to"]) if b is not None})
    wanted = sorted(script_times[1:-1] + bounds + [manifest["openingLogoEnd"]])
    crashes = report["music"]["crashes"]
    if not same_times(crashes, wanted):
        fail("crashes at %s s, wanted on the scene changes, the tunnel's windows and the logo's exit: %s s"
             % (sorted(crashes), sorted(wanted)))

    races = [w for w in windows if w["eyeSeconds"] < RACE_EYE_SECONDS]
    gaps = [(a["to"], b["from"]) for a, b in zip(races, races[1:]) if b["from"] > a["to"]]
    rests = [(r["from"], r["to"]) for r in report["music"]["rests"]]
    if len(rests) != len(gaps) or any(not close(a[0], b[0]) or not close(a[1], b[1]) for a, b in zip(rests, gaps)):
        fail("the music rests over %s, the tunnel slows or stands between its races over %s" % (rests, gaps))
    if len(failures) == before:
        print("cues: %d scene changes, the music changes on each; %d crashes on the changes and the tunnel's "
              "windows; %d rests between the tunnel's races" % (len(changes), len(crashes), len(rests)))


# rovoza-tool timing names each event by its keyword; the checks here count them as the show does.
KINDS = {"picdisplay": 1, "picsize": 2, "picalpha": 3, "changescene": 4, "picrota": 5, "picblur": 6,
         "picmovex": 7, "picmovey": 8, "picwackel": 9, "starmove": 10, "dotsize": 11, "cameraschwingx": 12}


def load(path):
    with open(path) as f:
        data = json.load(f)
    for e in data.get("events", []) if isinstance(data, dict) else []:
        e["kind"] = KINDS.get(e["kind"], e["kind"])
    return data


def main():
    if sys.argv[1] == "--cues":
        t, manifest, report = load(sys.argv[2]), load_manifest(sys.argv[3]), load(sys.argv[4])
        check_cues(t, manifest, report)
        sys.exit(1 if failures else 0)
    data, t, manifest, report = sys.argv[1], load(sys.argv[2]), load_manifest(sys.argv[3]), load(sys.argv[4])
    tool_dir = sys.argv[5] if len(sys.argv) > 5 else None
    members = os.path.join(data, "members")
    names = list(manifest["needs"]) + [p["member"] for p in manifest["fixedPictures"]] + [manifest["timingScript"]]
    for name in names:
        if not os.path.exists(os.path.join(members, name)):
            fail("member %s missing" % name)
    check_scenes(members, manifest, tool_dir)
    check_timing(members, manifest, t)
    check_cues(t, manifest, report)
    check_titles(members, t)
    check_beats(t, report["music"]["crashes"])
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
