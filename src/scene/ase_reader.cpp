#include "scene/ase_reader.h"

#include "platform/message.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

// >>scanf-style field reading
//
// The keyword formats use four directives: white space (matches any amount of white space,
// none included), %s (a run of non-white characters), %i (an integer with C prefixes: 0x hex,
// 0 octal) and %f (a float as strtof reads it), plus literal characters. Reading stops at the
// first directive that does not match; outputs after it keep their values.

static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

static const char* skipSpace(const char* p)
{
    while (isSpace(*p)) ++p;
    return p;
}

static int digitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// %i: optional sign, then 0x/0X hex, 0 octal or decimal. Values beyond int saturate.
static const char* scanInt(const char* p, int* out)
{
    p = skipSpace(p);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    if (digitValue(*p) >= base) return nullptr;
    long long value = 0;
    for (; digitValue(*p) < base; ++p) {
        value = value * base + digitValue(*p);
        if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;
    }
    value = negative ? -value : value;
    *out = int(std::clamp<long long>(value, INT_MIN, INT_MAX));
    return p;
}

// %f: what strtof accepts (decimal, hex floats, inf, nan). Plain decimals, by far the most
// common, take the faster from_chars path, which rounds the same way.
static const char* scanFloat(const char* p, float* out)
{
    p = skipSpace(p);
    const char* digits = *p == '-' ? p + 1 : p;
    bool plainDecimal = (*digits >= '0' && *digits <= '9') || (*digits == '.' && digits[1] >= '0' && digits[1] <= '9');
    if (plainDecimal && !(digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))) {
        float value = 0;
        auto [end, error] = std::from_chars(p, p + std::strlen(p), value);
        if (error == std::errc()) {
            *out = value;
            return end;
        }
        // Out of float range: strtof gives the infinity or zero that scanf stores.
    }
    char* end = nullptr;
    float value = std::strtof(p, &end);
    if (end == p) return nullptr;
    *out = value;
    return end;
}

// %s into a buffer of size bytes (the run is cut to fit); nullptr when no run is there.
static const char* scanWord(const char* p, char* out, size_t size)
{
    p = skipSpace(p);
    if (!*p) return nullptr;
    size_t n = 0;
    for (; *p && !isSpace(*p); ++p)
        if (n + 1 < size) out[n++] = *p;
    out[n] = 0;
    return p;
}

// One output of a format, in the order of its conversions.
struct Field {
    int* i = nullptr;
    float* f = nullptr;
};

// Applies a format of white space, %s (read and discarded), %i, %f and literal characters.
static void scanFields(const char* text, const char* format, std::initializer_list<Field> fields)
{
    const Field* field = fields.begin();
    const char* p = text;
    for (const char* f = format; *f; ++f) {
        if (isSpace(*f)) {
            p = skipSpace(p);
        } else if (f[0] == '%' && f[1] == 's') {
            ++f;
            p = skipSpace(p);
            if (!*p) return;
            while (*p && !isSpace(*p)) ++p;
        } else if (f[0] == '%' && f[1] == 'i') {
            ++f;
            if (field == fields.end() || !(p = scanInt(p, field->i))) return;
            ++field;
        } else if (f[0] == '%' && f[1] == 'f') {
            ++f;
            if (field == fields.end() || !(p = scanFloat(p, field->f))) return;
            ++field;
        } else if (*p == *f) {
            ++p;
        } else {
            return;
        }
    }
}

// Name extraction, format "%s \"%s": the run of non-white characters after the opening quote,
// less its last character (the closing quote of a name without blanks). The result is cut to
// the field's 39 characters. A line without a name there leaves the field as it was.
static void extractName(const char* text, char (&name)[sceneNameSize])
{
    const char* p = skipSpace(text);
    if (!*p) return;
    while (*p && !isSpace(*p)) ++p;
    p = skipSpace(p);
    if (*p != '"') return;
    char word[400];
    if (!scanWord(p + 1, word, sizeof word)) return;
    size_t length = std::strlen(word) - 1;
    length = std::min(length, size_t(sceneNameSize - 1));
    std::memcpy(name, word, length);
    name[length] = 0;
}

// >>reader state

namespace {

enum class NodeKind { None, Geometry, Camera, Shape, Light };
enum class MapKind { None, Diffuse, Reflection };

// The shortest line that fills an indexed entry ("*MESH_TVERT 0"): the rest of the file can
// hold at most (bytes left) / this many more entries.
constexpr int shortestEntryLine = 13;

// Scratch array of positions indexed by a number from the file; grows up to its announced
// count as entries arrive. Entries announced but never given read as zero.
struct Scratch {
    std::vector<Point3> points = std::vector<Point3>(1);
    int limit = 1;

    void reset(int n)
    {
        limit = std::max(n, 0);
        points.assign(std::min(limit, eagerRecordCount), Point3{});
    }
    bool has(int index) const { return index >= 0 && index < limit; }
    Point3 at(int index) const { return size_t(index) < points.size() ? points[index] : Point3{}; }
    // False when the entry is dropped: outside the count, or more than room past the stored ones.
    bool set(int index, const Point3& p, size_t room)
    {
        if (!has(index) || size_t(index) >= points.size() + room) return false;
        if (size_t(index) >= points.size()) points.resize(size_t(index) + 1); // capacity doubles
        points[index] = p;
        return true;
    }
};

struct AseReader {
    Scene& scene;
    NodeKind kind = NodeKind::None;
    int currentMaterial = -1;
    MapKind mapKind = MapKind::None;
    int faceMapFace = 0;
    float maxCoord = 0;
    Scratch vertices;
    Scratch textureVertices;
    // A node beyond its kind's capacity is dropped, and with it every line that would act on
    // "the current record" of that kind (no other record is touched in its place).
    bool objectDropped = false, cameraDropped = false, shapeDropped = false, lightDropped = false;
    // Values read by the formats; a format that stops early leaves the rest as they were.
    int i = 0, p = 0, q = 0, r = 0;
    float a = 0, b = 0, c = 0;
    // Size of the whole input (-1 when unknown, as for a pipe) and the bytes read up to the end
    // of the current line.
    long long inputSize = -1;
    long long consumed = 0;

    explicit AseReader(Scene& s) : scene(s) {}

    SceneObject* object()
    {
        if (objectDropped || scene.lastObject < 0 || scene.lastObject >= int(scene.objects.size())) return nullptr;
        return &scene.objects[scene.lastObject];
    }
    Shape* shape()
    {
        if (shapeDropped || scene.lastShape < 0 || scene.lastShape >= int(scene.shapes.size())) return nullptr;
        return &scene.shapes[scene.lastShape];
    }
    Camera* camera()
    {
        if (cameraDropped || scene.lastCamera < 0 || scene.lastCamera >= int(scene.cameras.size())) return nullptr;
        return &scene.cameras[scene.lastCamera];
    }
    Light* light()
    {
        if (lightDropped || scene.lastLight < 0 || scene.lastLight >= int(scene.lights.size())) return nullptr;
        return &scene.lights[scene.lastLight];
    }
    Material* material()
    {
        if (currentMaterial < 0 || currentMaterial >= scene.materialCount ||
            currentMaterial >= int(scene.materials.size()))
            return nullptr;
        return &scene.materials[currentMaterial];
    }

    // How far past its stored entries an indexed array may grow for the current line. Exporters
    // list entries in order, but a valid mesh may list them in any order; an entry within the
    // announced count is taken as long as the rest of the file could still fill the entries
    // below it, so a stray huge index in a short file cannot claim memory it never fills.
    size_t growthRoom() const
    {
        const long long left = inputSize >= 0 ? std::max(inputSize - consumed, 0LL) : 0;
        return size_t(indexGrowthSlack) + size_t(left / shortestEntryLine);
    }

    void noteCoord(float v) { maxCoord = std::max(maxCoord, std::fabs(v)); }
    void noteCoords(const Point3& v)
    {
        noteCoord(v.x);
        noteCoord(v.y);
        noteCoord(v.z);
    }

    void processLine(const char* line);
    void runKeyword(int id, const char* text);
    void finish();
};

// The keywords in the order they are tested. Trailing blanks are part of a keyword: they keep
// "*MESH_VERTEX " from matching "*MESH_VERTEXNORMAL" and the like.
struct Keyword {
    const char* text;
    size_t length;
};
#define KEYWORD(s) {s, sizeof(s) - 1}
const Keyword keywords[] = {
    KEYWORD("*GEOMOBJECT"),            // 0
    KEYWORD("*CAMERAOBJECT"),          // 1
    KEYWORD("*SHAPEOBJECT"),           // 2
    KEYWORD("*LIGHTOBJECT "),          // 3
    KEYWORD("*NODE_NAME"),             // 4
    KEYWORD("*MAP_DIFFUSE "),          // 5
    KEYWORD("*MAP_REFLECT "),          // 6
    KEYWORD("*BITMAP "),               // 7
    KEYWORD("*TM_POS"),                // 8
    KEYWORD("*MESH_NUMVERTEX"),        // 9
    KEYWORD("*MESH_NUMFACES"),         // 10
    KEYWORD("*MATERIAL_TRANSPARENCY "),// 11
    KEYWORD("*SHAPE_VERTEXCOUNT"),     // 12
    KEYWORD("*MATERIAL_COUNT"),        // 13
    KEYWORD("*MATERIAL "),             // 14
    KEYWORD("*MATERIAL_WIRE"),         // 15
    KEYWORD("*MATERIAL_DIFFUSE"),      // 16
    KEYWORD("*UVW_U_TILING"),          // 17
    KEYWORD("*UVW_V_TILING"),          // 18
    KEYWORD("*MESH_VERTEX "),          // 19
    KEYWORD("*SHAPE_VERTEX_"),         // 20
    KEYWORD("*MESH_FACE "),            // 21
    KEYWORD("*MESH_NUMTVERTEX "),      // 22
    KEYWORD("*MESH_NUMTVFACES"),       // 23
    KEYWORD("*MAP_CLASS \"Bitmap\""),  // 24
    KEYWORD("*MATERIAL_REF"),          // 25
    KEYWORD("*MESH_TVERT "),           // 26
    KEYWORD("*MESH_TFACE "),           // 27
    KEYWORD("*MESH_FACEMAP "),         // 28
    KEYWORD("*MESH_FACEMAPVERT"),      // 29
};
#undef KEYWORD
static_assert(std::size(keywords) < 256);

} // namespace

// >>line handling

// Every keyword is at least 7 characters long, so characters 1 and 6 of a line pick the few
// keywords it can begin with; the buckets keep the order of the table.
constexpr int bucketCount = 256;
constexpr int bucketDepth = int(std::size(keywords)); // never overflows
struct KeywordBuckets {
    unsigned char size[bucketCount] = {};
    unsigned char ids[bucketCount][bucketDepth] = {};
};

static int bucketOf(const char* text) { return (static_cast<unsigned char>(text[1]) * 31 + static_cast<unsigned char>(text[6])) & (bucketCount - 1); }

static const KeywordBuckets& keywordBuckets()
{
    static const KeywordBuckets buckets = [] {
        KeywordBuckets b;
        for (int id = 0; id < int(std::size(keywords)); ++id) {
            const int key = bucketOf(keywords[id].text);
            b.ids[key][b.size[key]++] = static_cast<unsigned char>(id);
        }
        return b;
    }();
    return buckets;
}

void AseReader::processLine(const char* line)
{
    const char* text = line;
    while (*text == ' ' || *text == '\t') ++text;
    if (*text != '*') return; // every keyword starts with '*'
    for (int n = 1; n < 7; ++n)
        if (!text[n]) return; // shorter than any keyword
    const KeywordBuckets& buckets = keywordBuckets();
    const int key = bucketOf(text);
    for (int n = 0; n < buckets.size[key]; ++n) {
        const Keyword& keyword = keywords[buckets.ids[key][n]];
        if (std::strncmp(text, keyword.text, keyword.length) == 0) runKeyword(buckets.ids[key][n], text);
    }
}

void AseReader::runKeyword(int id, const char* text)
{
    switch (id) {
    case 0: // *GEOMOBJECT
        kind = NodeKind::Geometry;
        objectDropped = scene.lastObject + 1 >= int(scene.objects.size());
        if (!objectDropped) scene.objects[++scene.lastObject].displayList = listCounter++;
        break;
    case 1: // *CAMERAOBJECT
        kind = NodeKind::Camera;
        cameraDropped = scene.lastCamera + 1 >= int(scene.cameras.size());
        if (!cameraDropped) ++scene.lastCamera;
        break;
    case 2: // *SHAPEOBJECT
        kind = NodeKind::Shape;
        shapeDropped = scene.lastShape + 1 >= int(scene.shapes.size());
        if (!shapeDropped) ++scene.lastShape;
        break;
    case 3: // *LIGHTOBJECT
        kind = NodeKind::Light;
        lightDropped = scene.lastLight + 1 >= int(scene.lights.size());
        if (!lightDropped) ++scene.lastLight;
        break;
    case 4: // *NODE_NAME: only geometry nodes keep their name
        if (kind == NodeKind::Geometry)
            if (SceneObject* o = object()) extractName(text, o->name);
        break;
    case 5: mapKind = MapKind::Diffuse; break;
    case 6: mapKind = MapKind::Reflection; break;
    case 7: // *BITMAP: belongs to the most recent diffuse or reflection map of the file
        if (Material* m = material()) {
            if (mapKind == MapKind::Diffuse) {
                m->textured = true;
                m->reflective = false;
                extractName(text, m->bitmap);
            } else if (mapKind == MapKind::Reflection) {
                m->reflective = true;
                m->textured = true;
                extractName(text, m->reflectionBitmap);
            }
        }
        break;
    case 8: { // *TM_POS x y z, stored as (x, z, y); a camera's first is its eye
        scanFields(text, "%s %f\t%f\t%f", {{nullptr, &a}, {nullptr, &b}, {nullptr, &c}});
        if (kind == NodeKind::Geometry) {
            if (SceneObject* o = object()) setObjectPosition(*o, a, c, b);
        } else if (kind == NodeKind::Camera) {
            if (Camera* cam = camera()) {
                if (!cam->eyeSet) {
                    setCameraEye(*cam, a, c, b);
                    cam->eyeSet = true;
                } else {
                    setCameraTarget(*cam, a, c, b);
                }
            }
        } else if (kind == NodeKind::Shape) {
            if (Shape* s = shape()) setShapePosition(*s, a, c, b);
        } else if (kind == NodeKind::Light) {
            if (Light* l = light()) {
                noteCoords({a, b, c});
                setLightPosition(*l, a, c, b);
            }
        }
        break;
    }
    case 9: // *MESH_NUMVERTEX n
        scanFields(text, "%s %i", {{&i}});
        if (SceneObject* o = object()) o->vertexCount = i;
        vertices.reset(i);
        break;
    case 10: // *MESH_NUMFACES n
        scanFields(text, "%s %i", {{&i}});
        if (SceneObject* o = object()) allocateFaces(*o, i);
        break;
    case 11: // *MATERIAL_TRANSPARENCY t
        scanFields(text, "%s %f", {{nullptr, &a}});
        if (Material* m = material()) m->alpha = 1 - a;
        break;
    case 12: // *SHAPE_VERTEXCOUNT n: each polyline replaces the shape's vertices
        scanFields(text, "%s %i", {{&i}});
        if (Shape* s = shape()) setShapeVertexCount(*s, i);
        break;
    case 13: // *MATERIAL_COUNT n
        scanFields(text, "%s %i", {{&i}});
        setMaterialCount(scene, i);
        if (i > maxMaterials) showMessage("too many materials in scene file!");
        break;
    case 14: // *MATERIAL n
        scanFields(text, "%s %i", {{&i}});
        currentMaterial = i;
        break;
    case 15: // *MATERIAL_WIRE, but not *MATERIAL_WIRESIZE
        if (std::strncmp(text, "*MATERIAL_WIRESIZE", 18) != 0)
            if (Material* m = material()) m->wire = true;
        break;
    case 16: // *MATERIAL_DIFFUSE r g b
        scanFields(text, "%s %f\t%f\t%f", {{nullptr, &a}, {nullptr, &b}, {nullptr, &c}});
        if (Material* m = material()) {
            m->diffuse[0] = a;
            m->diffuse[1] = b;
            m->diffuse[2] = c;
        }
        break;
    case 17:
        scanFields(text, "%s %f", {{nullptr, &a}});
        if (Material* m = material()) m->tileU = a;
        break;
    case 18:
        scanFields(text, "%s %f", {{nullptr, &a}});
        if (Material* m = material()) m->tileV = a;
        break;
    case 19: // *MESH_VERTEX i x y z, relative to the object's pivot
        scanFields(text, "%s\t%i\t%f\t%f\t%f", {{&i}, {nullptr, &a}, {nullptr, &b}, {nullptr, &c}});
        if (SceneObject* o = object()) {
            const Point3& pivot = o->position;
            Point3 v{a - pivot.x, c - pivot.y, b - pivot.z};
            if (vertices.set(i, v, growthRoom())) noteCoords(v);
        }
        break;
    case 20: // *SHAPE_VERTEX_KNOT / _INTERP i x y z, relative to the shape's pivot
        scanFields(text, "%s\t%i\t%f\t%f\t%f", {{&i}, {nullptr, &a}, {nullptr, &b}, {nullptr, &c}});
        if (Shape* s = shape()) {
            const Point3& pivot = s->position;
            Point3 v{a - pivot.x, c - pivot.y, b - pivot.z};
            if (setShapeVertex(*s, i, v, growthRoom())) noteCoords(v);
        }
        break;
    case 21: { // *MESH_FACE n: A: p B: q C: r (the face number is not used)
        int number = 0;
        scanFields(text, "%s\t%i:\tA:\t%i\tB:\t%i\tC:\t%i", {{&number}, {&p}, {&q}, {&r}});
        if (SceneObject* o = object(); o && vertices.has(p) && vertices.has(q) && vertices.has(r))
            addFace(*o, vertices.at(p), vertices.at(q), vertices.at(r));
        break;
    }
    case 22: // *MESH_NUMTVERTEX n: a count of 0 keeps the previous texture vertices
        scanFields(text, "%s %i", {{&i}});
        if (SceneObject* o = object()) o->textureVertexCount = i;
        if (i > 0) textureVertices.reset(i);
        break;
    case 23: // *MESH_NUMTVFACES n
        scanFields(text, "%s %i", {{&i}});
        if (SceneObject* o = object()) allocateTextureFaces(*o, i);
        break;
    case 24: // *MAP_CLASS "Bitmap"
        if (Material* m = material()) m->textured = true;
        break;
    case 25: // *MATERIAL_REF n
        scanFields(text, "%s %i", {{&i}});
        if (SceneObject* o = object()) {
            o->materialRef = i;
            if (i >= 0 && i < scene.materialCount && i < int(scene.materials.size())) {
                Material& m = scene.materials[i];
                if (!m.textured && !m.wire) m.colour = true;
            }
        }
        break;
    case 26: // *MESH_TVERT i u v w
        scanFields(text, "%s %i\t%f\t%f\t%f", {{&i}, {nullptr, &a}, {nullptr, &b}, {nullptr, &c}});
        textureVertices.set(i, {a, b, c}, growthRoom());
        break;
    case 27: { // *MESH_TFACE n p q r (the face number is not used)
        int number = 0;
        scanFields(text, "%s %i\t%i\t%i\t%i", {{&number}, {&p}, {&q}, {&r}});
        if (SceneObject* o = object(); o && textureVertices.has(p) && textureVertices.has(q) && textureVertices.has(r))
            addTextureFace(*o, textureVertices.at(p), textureVertices.at(q), textureVertices.at(r));
        break;
    }
    case 28: // *MESH_FACEMAP n
        scanFields(text, "%s %i", {{&i}});
        if (SceneObject* o = object()) o->hasFaceMap = true;
        faceMapFace = i;
        break;
    case 29: // *MESH_FACEMAPVERT p q r
        scanFields(text, "%s\t%i\t%i\t%i", {{&p}, {&q}, {&r}});
        if (SceneObject* o = object(); o && faceMapFace >= 0 && faceMapFace < int(o->faces.size()))
            addFaceMapVertex(o->faces[faceMapFace], float(p), float(q), float(r));
        break;
    }
}

static void scalePoint(Point3& p, float f)
{
    p.x *= f;
    p.y *= f;
    p.z *= f;
}

void AseReader::finish()
{
    // A scene without any vertex or light has nothing to scale by; it stays as read.
    const float f = maxCoord > 0 ? 1 / maxCoord : 1;
    for (int o = 0; o <= scene.lastObject; ++o) {
        SceneObject& object = scene.objects[o];
        for (int n = 0; n < storedFaceCount(object); ++n)
            for (Point3& corner : object.faces[n].corner) scalePoint(corner, f);
        scalePoint(object.position, f);
    }
    for (int s = 0; s <= scene.lastShape; ++s) {
        Shape& shape = scene.shapes[s];
        for (int n = 0; n < storedVertexCount(shape); ++n) scalePoint(shape.vertices[n], f);
        scalePoint(shape.position, f);
    }
    for (int l = 0; l <= scene.lastLight; ++l) scalePoint(scene.lights[l].position, f);
    if (scene.lastCamera == -1) {
        scene.lastCamera = 0;
        scene.cameras[0].target = {0, 0, 0};
        scene.cameras[0].eye = {0, 0.01f, 0};
    } else {
        for (int n = 0; n <= scene.lastCamera; ++n) {
            scalePoint(scene.cameras[n].eye, f);
            scalePoint(scene.cameras[n].target, f);
        }
    }
}

// >>entry points

constexpr int lineBufferSize = 400; // a line longer than 399 characters arrives in pieces

// Splits bytes into the lines fgets would give with a 400-byte buffer: up to 399 bytes, ending
// after the first newline. Returns how many bytes were consumed.
static size_t processLines(AseReader& reader, const char* data, size_t size, bool atEnd)
{
    char line[lineBufferSize];
    size_t pos = 0;
    while (pos < size) {
        size_t n = std::min(size - pos, size_t(lineBufferSize - 1));
        if (const void* newline = std::memchr(data + pos, '\n', n))
            n = static_cast<const char*>(newline) - (data + pos) + 1;
        else if (!atEnd && n < size_t(lineBufferSize - 1))
            break; // the rest of this line is still to come
        std::memcpy(line, data + pos, n);
        line[n] = 0;
        pos += n;
        reader.consumed += (long long)n;
        reader.processLine(line);
    }
    return pos;
}

float readAseScene(Scene& scene, FILE* file)
{
    AseReader reader(scene);
    // The bytes still to come bound how far indexed arrays may grow; a stream whose size is
    // unknown (not a regular file) gets only the small fixed slack.
    struct stat info {};
    const long start = std::ftell(file);
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && start >= 0)
        reader.inputSize = std::max<long long>(info.st_size - start, 0);
    // Large blocks instead of a library call per line; the pieces are the same.
    std::vector<char> buffer(1 << 16);
    size_t held = 0;
    for (;;) {
        const size_t got = std::fread(buffer.data() + held, 1, buffer.size() - held, file);
        held += got;
        const bool atEnd = got == 0;
        const size_t used = processLines(reader, buffer.data(), held, atEnd);
        std::memmove(buffer.data(), buffer.data() + used, held - used);
        held -= used;
        if (atEnd) break;
    }
    reader.finish();
    return reader.maxCoord;
}

float readAseSceneFromMemory(Scene& scene, const char* data, size_t size)
{
    AseReader reader(scene);
    reader.inputSize = (long long)size;
    processLines(reader, data, size, true);
    reader.finish();
    return reader.maxCoord;
}

int loadAseScene(Scene& scene, const char* fileName)
{
    FILE* file = std::fopen(fileName, "r");
    if (!file) {
        showMessage("DAS ASE FILE IS NICH DA DU DEPP!");
        std::exit(1);
    }
    readAseScene(scene, file);
    std::fclose(file);
    return 1;
}
