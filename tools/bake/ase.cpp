// ASE export and procedural meshes (see ase.h).
#include "ase.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "text_line.h"

// Builds procedural meshes and turns a scene of meshes, outlines, cameras and lights into the text
// of an ASE file. The mesh builders are independent of the writer: most hand gridMesh a function
// from (u, v) to a point and get back vertices, texture vertices and faces. A caller fills a scene
// with such meshes, may rescale it with normaliseAseScene, and then calls writeAse, which does no
// rescaling itself. Geometry stays in stored axes with y up and relative to its pivot until the
// writer adds the pivot and converts to the file's axes and units.
static constexpr float pi = 3.14159265358979f;

// A zero-length vector comes back unchanged instead of being divided by zero, so callers can get a
// result that is not of unit length.
V3 normalised(V3 v)
{
    float l = length(v);
    return l > 0 ? v * (1.0f / l) : v;
}
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(V3 v) { return std::sqrt(dot(v, v)); }

static float maxAbs(V3 v) { return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z))); }

// Vertices and shape points are measured relative to their pivots. Pivots and camera positions do
// not count towards the maximum, while light positions do. A scene with none of the counted points
// gives 0.
float aseMaxCoord(const AseScene& scene)
{
    float m = 0;
    for (const AseObject& o : scene.objects)
        for (V3 v : o.mesh.vertices) m = std::fmax(m, maxAbs(v));
    for (const AseShape& s : scene.shapes)
        for (V3 v : s.points) m = std::fmax(m, maxAbs(v));
    for (const AseLight& l : scene.lights) m = std::fmax(m, maxAbs(l.position));
    return m;
}

// Scales uniformly about the origin so that the largest coordinate found by aseMaxCoord becomes 1.
// With a maximum of 50 the factor is 0.02: a vertex coordinate of 50 becomes 1, and a pivot
// coordinate of 100 becomes 2, since pivots are scaled but not measured.
void normaliseAseScene(AseScene& scene)
{
    float m = aseMaxCoord(scene);
    // An empty scene, or one whose measured points all lie at the origin, is left as it is; the
    // reciprocal below would be infinite.
    if (m <= 0) return;
    float f = 1.0f / m;
    for (AseObject& o : scene.objects) {
        // Pivots, cameras and lights must take the same factor as the vertices, or the parts of
        // the scene would shift against each other.
        o.pivot = o.pivot * f;
        for (V3& v : o.mesh.vertices) v = v * f;
    }
    for (AseShape& s : scene.shapes) {
        s.pivot = s.pivot * f;
        for (V3& v : s.points) v = v * f;
    }
    for (AseCamera& c : scene.cameras) {
        c.eye = c.eye * f;
        c.target = c.target * f;
    }
    for (AseLight& l : scene.lights) l.position = l.position * f;
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {
struct Text {
    std::string s;
    void line(int indent, const char* fmt, ...) __attribute__((format(printf, 3, 4)))
    {
        s.append(static_cast<size_t>(indent), '\t');
        va_list ap;
        va_start(ap, fmt);
        appendLineV(s, fmt, ap);
        va_end(ap);
    }
};

// Stored (x, y up, z) to the file's (x, y, z up), in export units.
V3 toFile(V3 v) { return {v.x * exportScale, v.z * exportScale, v.y * exportScale}; }

// Takes a position in stored axes and converts it itself, so callers must not pass it through
// toFile first. The rotation and scale are fixed at identity, and the position appears both as the
// matrix's last row and as TM_POS; the two must agree.
void nodeTm(Text& t, const std::string& name, V3 stored)
{
    V3 p = toFile(stored);
    t.line(1, "*NODE_TM {");
    t.line(2, "*NODE_NAME \"%s\"", name.c_str());
    t.line(2, "*INHERIT_POS 0 0 0");
    t.line(2, "*INHERIT_ROT 0 0 0");
    t.line(2, "*INHERIT_SCL 0 0 0");
    t.line(2, "*TM_ROW0 1.0000\t0.0000\t0.0000");
    t.line(2, "*TM_ROW1 0.0000\t1.0000\t0.0000");
    t.line(2, "*TM_ROW2 0.0000\t0.0000\t1.0000");
    t.line(2, "*TM_ROW3 %.4f\t%.4f\t%.4f", p.x, p.y, p.z);
    t.line(2, "*TM_POS %.4f\t%.4f\t%.4f", p.x, p.y, p.z);
    t.line(2, "*TM_ROTAXIS 0.0000\t0.0000\t0.0000");
    t.line(2, "*TM_ROTANGLE 0.0000");
    t.line(2, "*TM_SCALE 1.0000\t1.0000\t1.0000");
    t.line(2, "*TM_SCALEAXIS 0.0000\t0.0000\t0.0000");
    t.line(2, "*TM_SCALEAXISANG 0.0000");
    t.line(1, "}");
}

void bitmapMap(Text& t, const char* block, const char* mapName, int subNo, const std::string& file,
               float tileU, float tileV)
{
    t.line(2, "*%s {", block);
    t.line(3, "*MAP_NAME \"%s\"", mapName);
    t.line(3, "*MAP_CLASS \"Bitmap\"");
    t.line(3, "*MAP_SUBNO %d", subNo);
    t.line(3, "*MAP_AMOUNT 1.0000");
    t.line(3, "*BITMAP \"%s\"", file.c_str());
    t.line(3, "*MAP_TYPE Screen");
    t.line(3, "*UVW_U_OFFSET 0.0000");
    t.line(3, "*UVW_V_OFFSET 0.0000");
    t.line(3, "*UVW_U_TILING %.4f", tileU);
    t.line(3, "*UVW_V_TILING %.4f", tileV);
    t.line(3, "*UVW_ANGLE 0.0000");
    t.line(3, "*UVW_BLUR 1.0000");
    t.line(3, "*UVW_BLUR_OFFSET 0.0000");
    t.line(3, "*UVW_NOUSE_AMT 1.0000");
    t.line(3, "*UVW_NOISE_SIZE 1.0000");
    t.line(3, "*UVW_NOISE_LEVEL 1");
    t.line(3, "*UVW_NOISE_PHASE 0.0000");
    t.line(3, "*BITMAP_FILTER Pyramidal");
    t.line(2, "}");
}

void writeMaterials(Text& t, const AseScene& scene)
{
    t.line(0, "*MATERIAL_LIST {");
    t.line(1, "*MATERIAL_COUNT %zu", scene.materials.size());
    // Runs on across materials and advances only when a map is written. A material with diffuse
    // and reflection maps followed by one with a diffuse map gives Map #1, #2 and #3.
    int mapNo = 1;
    for (size_t i = 0; i < scene.materials.size(); ++i) {
        const AseMaterial& m = scene.materials[i];
        // The number is the material's position in the scene list, which is what an object's
        // MATERIAL_REF refers to. Reordering the list therefore means renumbering the objects.
        t.line(1, "*MATERIAL %zu {", i);
        t.line(2, "*MATERIAL_NAME \"%s\"", m.name.c_str());
        t.line(2, "*MATERIAL_CLASS \"Standard\"");
        // Ambient is derived as 0.3 of the diffuse colour: a diffuse channel of 0.5 is written as
        // 0.1500.
        t.line(2, "*MATERIAL_AMBIENT %.4f\t%.4f\t%.4f", m.diffuse.x * 0.3f, m.diffuse.y * 0.3f,
               m.diffuse.z * 0.3f);
        t.line(2, "*MATERIAL_DIFFUSE %.4f\t%.4f\t%.4f", m.diffuse.x, m.diffuse.y, m.diffuse.z);
        t.line(2, "*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000");
        t.line(2, "*MATERIAL_SHINE 0.2500");
        t.line(2, "*MATERIAL_SHINESTRENGTH 0.0500");
        t.line(2, "*MATERIAL_TRANSPARENCY %.4f", m.transparency);
        t.line(2, "*MATERIAL_WIRESIZE 1.0000");
        // The keyword carries no value; its presence is the flag, so a solid material must omit
        // the line.
        if (m.wire) t.line(2, "*MATERIAL_WIRE");
        t.line(2, "*MATERIAL_SHADING Blinn");
        t.line(2, "*MATERIAL_XP_FALLOFF 0.0000");
        t.line(2, "*MATERIAL_SELFILLUM 0.0000");
        t.line(2, "*MATERIAL_FALLOFF In");
        t.line(2, "*MATERIAL_XP_TYPE Filter");
        if (!m.bitmap.empty()) {
            char mapName[32];
            std::snprintf(mapName, sizeof mapName, "Map #%d", mapNo++);
            bitmapMap(t, "MAP_DIFFUSE", mapName, 1, m.bitmap, m.tileU, m.tileV);
        }
        if (!m.reflectBitmap.empty()) {
            char mapName[32];
            std::snprintf(mapName, sizeof mapName, "Map #%d", mapNo++);
            // The reflection map comes last: a diffuse map after it would clear the flag again.
            bitmapMap(t, "MAP_REFLECT", mapName, 9, m.reflectBitmap, 1, 1);
        }
        t.line(1, "}");
    }
    t.line(0, "}");
}

void writeObject(Text& t, const AseObject& o)
{
    const Mesh& m = o.mesh;
    t.line(0, "*GEOMOBJECT {");
    t.line(1, "*NODE_NAME \"%s\"", o.name.c_str());
    nodeTm(t, o.name, o.pivot);
    t.line(1, "*MESH {");
    t.line(2, "*TIMEVALUE 0");
    t.line(2, "*MESH_NUMVERTEX %zu", m.vertices.size());
    t.line(2, "*MESH_NUMFACES %zu", m.faces.size());
    t.line(2, "*MESH_VERTEX_LIST {");
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        // Vertices are written in scene space with the pivot already added, although the node's
        // transform holds the pivot too. With pivot (1, 0, 0), the vertex (0, 2, 0) becomes (1, 2,
        // 0) and is written as (1, 0, 2) times exportScale.
        V3 p = toFile(o.pivot + m.vertices[i]);
        t.line(3, "*MESH_VERTEX %4zu\t%.4f\t%.4f\t%.4f", i, p.x, p.y, p.z);
    }
    t.line(2, "}");
    t.line(2, "*MESH_FACE_LIST {");
    for (size_t i = 0; i < m.faces.size(); ++i) {
        const auto& f = m.faces[i];
        // In grid and box meshes the two triangles of a quad share their CA edge, the diagonal,
        // and that is the edge given 0 here. Builders that change the corner order would move the
        // flag onto an outer edge.
        t.line(3, "*MESH_FACE %4zu:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t "
                  "*MESH_SMOOTHING 1 \t*MESH_MTLID 0",
               i, f[0], f[1], f[2]);
    }
    t.line(2, "}");
    t.line(2, "*MESH_NUMTVERTEX %zu", m.texVertices.size());
    // A mesh without texture vertices still gets its count of 0 above, but neither list nor
    // texture face count.
    if (!m.texVertices.empty()) {
        t.line(2, "*MESH_TVERTLIST {");
        for (size_t i = 0; i < m.texVertices.size(); ++i) {
            V3 v = m.texVertices[i];
            t.line(3, "*MESH_TVERT %zu\t%.4f\t%.4f\t%.4f", i, v.x, v.y, v.z);
        }
        t.line(2, "}");
        t.line(2, "*MESH_NUMTVFACES %zu", m.texFaces.size());
        t.line(2, "*MESH_TFACELIST {");
        // Texture faces pair with mesh faces by position, so texture face i must describe the same
        // corners, in the same order, as face i.
        for (size_t i = 0; i < m.texFaces.size(); ++i) {
            const auto& f = m.texFaces[i];
            t.line(3, "*MESH_TFACE %zu\t%d\t%d\t%d", i, f[0], f[1], f[2]);
        }
        t.line(2, "}");
    }
    t.line(2, "*MESH_NUMCVERTEX 0");
    if (!m.normals.empty()) {
        // Directions: the file's axes, no scale. No keyword of the show's reader begins these lines.
        auto dir = [](V3 n) { return V3{n.x, n.z, n.y}; };
        t.line(2, "*MESH_NORMALS {");
        // The face list bounds the loop as well, because the corner lines below take their vertex
        // numbers from m.faces[i].
        for (size_t i = 0; i < m.normals.size() && i < m.faces.size(); ++i) {
            const auto& c = m.normals[i];
            // The face normal is the unit mean direction of its three corner normals; if they
            // cancel out, normalised leaves it zero.
            V3 f = dir(normalised(c[0] + c[1] + c[2]));
            t.line(3, "*MESH_FACENORMAL %zu\t%.4f\t%.4f\t%.4f", i, f.x, f.y, f.z);
            for (int k = 0; k < 3; ++k) {
                V3 n = dir(c[size_t(k)]);
                t.line(4, "*MESH_VERTEXNORMAL %d\t%.4f\t%.4f\t%.4f", m.faces[i][size_t(k)], n.x, n.y, n.z);
            }
        }
        t.line(2, "}");
    }
    t.line(1, "}");
    t.line(1, "*PROP_MOTIONBLUR 0");
    t.line(1, "*PROP_CASTSHADOW 1");
    t.line(1, "*PROP_RECVSHADOW 1");
    t.line(1, "*MATERIAL_REF %d", o.material);
    t.line(0, "}");
}

// Writes one line per shape, with the pivot added to the knots as for mesh vertices. Closing is
// marked by a keyword, not by repeating the first point.
void writeShape(Text& t, const AseShape& s)
{
    t.line(0, "*SHAPEOBJECT {");
    t.line(1, "*NODE_NAME \"%s\"", s.name.c_str());
    nodeTm(t, s.name, s.pivot);
    t.line(1, "*SHAPE_LINECOUNT 1");
    t.line(1, "*SHAPE_LINE 0 {");
    if (s.closed) t.line(2, "*SHAPE_CLOSED");
    t.line(2, "*SHAPE_VERTEXCOUNT %zu", s.points.size());
    for (size_t i = 0; i < s.points.size(); ++i) {
        V3 p = toFile(s.pivot + s.points[i]);
        t.line(2, "*SHAPE_VERTEX_KNOT %4zu\t%.4f\t%.4f\t%.4f", i, p.x, p.y, p.z);
    }
    t.line(1, "}");
    t.line(0, "}");
}

void writeCamera(Text& t, const AseCamera& c)
{
    t.line(0, "*CAMERAOBJECT {");
    t.line(1, "*NODE_NAME \"%s\"", c.name.c_str());
    t.line(1, "*CAMERA_TYPE Target");
    nodeTm(t, c.name, c.eye);
    // A target camera has two nodes, first the eye and then the target under the same name with a
    // suffix. Both blocks have the same form, so their order and the name are what tell them
    // apart.
    nodeTm(t, c.name + ".Target", c.target);
    t.line(1, "*CAMERA_SETTINGS {");
    t.line(2, "*TIMEVALUE 0");
    t.line(2, "*CAMERA_NEAR 0.0000");
    t.line(2, "*CAMERA_FAR 1000.0000");
    t.line(2, "*CAMERA_FOV 0.7854");
    // The distance is taken in stored units and needs the scale applied by hand, as it does not
    // pass through toFile.
    t.line(2, "*CAMERA_TDIST %.4f", length(c.target - c.eye) * exportScale);
    t.line(1, "}");
    t.line(0, "}");
}

// Only the name and position come from the scene; colour, intensity and the other settings are the
// same for every light.
void writeLight(Text& t, const AseLight& l)
{
    t.line(0, "*LIGHTOBJECT {");
    t.line(1, "*NODE_NAME \"%s\"", l.name.c_str());
    t.line(1, "*LIGHT_TYPE Omni");
    nodeTm(t, l.name, l.position);
    t.line(1, "*LIGHT_SHADOWS Off");
    t.line(1, "*LIGHT_USELIGHT 1");
    t.line(1, "*LIGHT_SPOTSHAPE Circle");
    t.line(1, "*LIGHT_USEGLOBAL 0");
    t.line(1, "*LIGHT_ABSMAPBIAS 0");
    t.line(1, "*LIGHT_OVERSHOOT 0");
    t.line(1, "*LIGHT_SETTINGS {");
    t.line(2, "*TIMEVALUE 0");
    t.line(2, "*LIGHT_COLOR 1.0000\t0.9500\t0.8500");
    t.line(2, "*LIGHT_INTENS 1.0000");
    t.line(2, "*LIGHT_ASPECT -1.0000");
    t.line(1, "}");
    t.line(0, "}");
}
} // namespace

std::string writeAse(const AseScene& scene)
{
    Text t;
    t.line(0, "*3DSMAX_ASCIIEXPORT\t200");
    t.line(0, "*COMMENT \"AsciiExport Version  2,00 - rovoza-bake\"");
    t.line(0, "*SCENE {");
    // Cuts at the first dot, so "room.v2.ase" gives "room.max". Without a dot, find returns npos
    // and the whole name is kept.
    std::string maxName = scene.fileName.substr(0, scene.fileName.find('.')) + ".max";
    t.line(1, "*SCENE_FILENAME \"%s\"", maxName.c_str());
    t.line(1, "*SCENE_FIRSTFRAME 0");
    t.line(1, "*SCENE_LASTFRAME 100");
    t.line(1, "*SCENE_FRAMESPEED 30");
    t.line(1, "*SCENE_TICKSPERFRAME 160");
    t.line(1, "*SCENE_BACKGROUND_STATIC 1.0000\t1.0000\t1.0000");
    t.line(1, "*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000");
    t.line(0, "}");
    writeMaterials(t, scene);
    for (const AseObject& o : scene.objects) writeObject(t, o);
    for (const AseShape& s : scene.shapes) writeShape(t, s);
    for (const AseLight& l : scene.lights) writeLight(t, l);
    for (const AseCamera& c : scene.cameras) writeCamera(t, c);
    return t.s;
}

// ---------------------------------------------------------------------------------------------
// Meshes

Mesh gridMesh(int nu, int nv, const std::function<V3(float, float)>& at)
{
    Mesh m;
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            float u = float(i) / float(nu), v = float(j) / float(nv);
            m.vertices.push_back(at(u, v));
            m.texVertices.push_back({u, v, 0});
        }
    // Must match the push order above. With nu = 2 a row holds 3 vertices, so the first cell has
    // corners 0, 1, 4 and 3 and gives triangles {0, 1, 4} and {4, 3, 0}.
    auto idx = [nu](int i, int j) { return j * (nu + 1) + i; };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            int a = idx(i, j), b = idx(i + 1, j), c = idx(i + 1, j + 1), d = idx(i, j + 1);
            // Two triangles whose first corners differ, so glow sprites sit on distinct points.
            m.faces.push_back({a, b, c});
            m.faces.push_back({c, d, a});
        }
    // There is one texture vertex per vertex, pushed in step, so the same indices serve both.
    m.texFaces = m.faces;
    return m;
}

Mesh torusMesh(float major, float minor, int nu, int nv)
{
    return gridMesh(nu, nv, [=](float u, float v) {
        float a = u * 2 * pi, b = v * 2 * pi;
        float r = major + minor * std::cos(b);
        return V3{r * std::cos(a), minor * std::sin(b), r * std::sin(a)};
    });
}

Mesh sphereMesh(float radius, int nu, int nv)
{
    return gridMesh(nu, nv, [=](float u, float v) {
        // v runs from the bottom pole to the top one. The first and last rows each gather at a
        // pole, so one triangle of every cell touching a pole has practically no area.
        float a = u * 2 * pi, b = (v - 0.5f) * pi;
        return V3{radius * std::cos(b) * std::cos(a), radius * std::sin(b), radius * std::cos(b) * std::sin(a)};
    });
}

// Makes the side wall only, centred on the origin along y, with no end caps.
Mesh cylinderMesh(float radius, float height, int nu, int nv)
{
    return gridMesh(nu, nv, [=](float u, float v) {
        float a = u * 2 * pi;
        return V3{radius * std::cos(a), (v - 0.5f) * height, radius * std::sin(a)};
    });
}

// The centre line winds p times about the y axis while its distance and height oscillate q times.
// For radius 3 the distance runs from 1 to 3 and the height from -1 to 1. Whole p and q make it
// close at t = 2 pi.
static V3 knotPoint(float radius, int p, int q, float t)
{
    float r = radius * (2 + std::cos(q * t)) / 3.0f;
    return {r * std::cos(p * t), radius * std::sin(q * t) / 3.0f, r * std::sin(p * t)};
}

Mesh torusKnotMesh(float radius, float tube, int p, int q, int nu, int nv)
{
    return gridMesh(nu, nv, [=](float u, float v) {
        float t = u * 2 * pi;
        V3 c = knotPoint(radius, p, q, t);
        // The direction comes from a small forward step along the curve. It and the up axis fix
        // the ring's two axes, so the frame depends on t alone and the rings at u = 0 and u = 1
        // meet without a twist.
        V3 d = normalised(knotPoint(radius, p, q, t + 0.001f) - c);
        V3 n = normalised(cross(d, V3{0, 1, 0}));
        V3 b = cross(n, d);
        float a = v * 2 * pi;
        return c + n * (tube * std::cos(a)) + b * (tube * std::sin(a));
    });
}

Mesh polygonMesh(float radius, int sides)
{
    Mesh m;
    m.vertices.push_back({0, 0, 0});
    m.texVertices.push_back({0.5f, 0.5f, 0});
    for (int i = 0; i < sides; ++i) {
        float a = float(i) / float(sides) * 2 * pi;
        m.vertices.push_back({radius * std::cos(a), radius * std::sin(a), 0});
        m.texVertices.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), 0});
    }
    // A fan round centre vertex 0, with the rim at 1 to sides. The modulo closes it: with 5 sides
    // the last triangle is {0, 5, 1}.
    for (int i = 0; i < sides; ++i) m.faces.push_back({0, 1 + i, 1 + (i + 1) % sides});
    m.texFaces = m.faces;
    return m;
}

Mesh planeMesh(float width, float height, int nu, int nv)
{
    return gridMesh(nu, nv, [=](float u, float v) {
        return V3{(u - 0.5f) * width, (v - 0.5f) * height, 0};
    });
}

Mesh boxMesh(float sx, float sy, float sz)
{
    Mesh m;
    // Corner numbers are bit patterns: bit 0 picks +x, bit 1 +y and bit 2 +z, so corner 5 is (+x,
    // -y, +z). Each row walks round one face, clockwise seen from outside in right-handed axes;
    // the writer's swap of y and z mirrors that to counterclockwise.
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({(i & 1 ? 0.5f : -0.5f) * sx, (i & 2 ? 0.5f : -0.5f) * sy, (i & 4 ? 0.5f : -0.5f) * sz});
    m.texVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& q : quads) {
        m.faces.push_back({q[0], q[1], q[2]});
        m.faces.push_back({q[2], q[3], q[0]});
        // The six faces share four texture corners, so texture indices differ from vertex indices
        // here. The split must follow q above: q[0] to q[3] take texture corners 0 to 3.
        m.texFaces.push_back({0, 1, 2});
        m.texFaces.push_back({2, 3, 0});
    }
    return m;
}

// Puts one ring of nv segments round each path point and leaves the ends open. The path needs at
// least two points, and no step straight up or down: the cross product with the up axis would
// vanish and the ring would shrink to its centre.
Mesh tubeMesh(const std::vector<V3>& path, float radius, int nv)
{
    int nu = int(path.size()) - 1;
    return gridMesh(nu, nv, [&](float u, float v) {
        // Recovers the path index from u = i / nu. Rounding matters, as truncating a product just
        // below a whole number would pick the previous point.
        int i = int(std::lround(u * float(nu)));
        // Uses the step to the next point; the last point has none and takes the step leading to
        // it. With 4 points, ring 3 uses path[3] - path[2].
        V3 d = normalised(path[size_t(i < nu ? i + 1 : i)] - path[size_t(i < nu ? i : i - 1)]);
        V3 n = normalised(cross(d, V3{0, 1, 0}));
        V3 b = cross(n, d);
        float a = v * 2 * pi;
        return path[size_t(i)] + n * (radius * std::cos(a)) + b * (radius * std::sin(a));
    });
}
