/*
 * Feeds scene text in the ASE export format to the reader and compares the resulting Scene with
 * values worked out by hand. Many tests go through readText, which parses a string into a fresh
 * Scene; others read a temporary stream or a file on disk. The reader swaps the y and z of
 * positions, makes vertices relative to their pivot and divides by the largest coordinate, so
 * expected points differ from the numbers in the text. Two pieces of state outlive a test:
 * listCounter, which is therefore compared relative to its value at the start, and the message
 * hook, which tests that record boxes put back when they finish.
 */
#include "support/message_guard.h"
#include "platform/message.h"
#include "scene/ase_reader.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Parses the text into a new scene owned by the caller. The reader's return value, the largest
// coordinate found before normalisation, goes to maxCoord when a pointer is given and is dropped
// otherwise.
std::unique_ptr<Scene> readText(const std::string& text, float* maxCoord = nullptr)
{
    auto scene = std::make_unique<Scene>();
    float s = readAseSceneFromMemory(*scene, text.data(), text.size());
    if (maxCoord) *maxCoord = s;
    return scene;
}

// Takes the expected values in stored order, so for a position the second argument is the file's z
// and the third its y. The comparison allows a few units in the last place, which lets callers
// write quotients such as 4500.0f / 5999. A failure is reported at the lines in here, so the
// values in the message have to identify the call.
void expectPoint(const Point3& p, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

// One triangle whose largest pivot-relative coordinate is 1, so nothing is rescaled.
const char* unitMesh = "*MESH_NUMVERTEX 3\n"
                       "*MESH_NUMFACES 1\n"
                       "*MESH_VERTEX 0 0 0 0\n"
                       "*MESH_VERTEX 1 1 0 0\n"
                       "*MESH_VERTEX 2 0 1 0\n"
                       "*MESH_FACE 0: A: 0 B: 1 C: 2\n";

} // namespace

// The name is the text after the opening quote up to the next white space, with its last character
// removed because that is normally the closing quote. For "Box 01" the piece is Box, and dropping
// one character leaves Bo. The carriage return in the second case counts as white space, so it
// does not end up in the name.
TEST(AseReader, NodeNames)
{
    struct Case {
        const char* line;
        const char* name;
    } cases[] = {
        {"*NODE_NAME \"Box01\"", "Box01"},
        {"\t\t*NODE_NAME\t\"Quader02\"\r", "Quader02"},
        {"*NODE_NAME \"Box 01\"", "Bo"},                         // cut at the blank, less one
        {"*NODE_NAME \"\"", ""},                                 // just the closing quote
        {"*NODE_NAME Box01", "previous"},                       // no opening quote: unchanged
        {"*NODE_NAME \"", "previous"},                          // nothing after it: unchanged
        {"*NODE_NAME \"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ\"",
         "abcdefghijklmnopqrstuvwxyz0123456789ABC"},              // 39 characters kept
    };
    for (const Case& c : cases) {
        // The object first gets the name "previous", so a line that is ignored can be told apart
        // from one that stores an empty name.
        auto scene = readText(std::string("*GEOMOBJECT\n*NODE_NAME \"previous\"\n") + c.line + "\n");
        EXPECT_STREQ(scene->objects[0].name, c.name) << c.line;
    }
}

// The kind set by the last diffuse or reflection line stays in force across material boundaries.
// Material 1 has just a bump map, so its bitmap is filed under the diffuse kind left by material
// 0; in material 2 the opacity map leaves the reflection kind standing, and mask.jpg replaces
// env.jpg.
TEST(AseReader, BitmapsFollowTheLastMapKindOfTheFile)
{
    auto scene = readText("*MATERIAL_COUNT 3\n"
                          "*MATERIAL 0\n"
                          "*MAP_REFLECT {\n"
                          "*BITMAP \"chrome.jpg\"\n"
                          "*MAP_DIFFUSE {\n"
                          "*BITMAP \"C:\\maps\\wood.jpg\"\n"   // diffuse after reflection clears it
                          "*MATERIAL 1\n"
                          "*MAP_BUMP {\n"
                          "*BITMAP \"bump map.jpg\"\n"        // counts as the last kind: diffuse
                          "*MATERIAL 2\n"
                          "*MAP_REFLECT {\n"
                          "*BITMAP \"env.jpg\"\n"
                          "*MAP_OPACITY {\n"
                          "*BITMAP \"mask.jpg\"\n");          // overwrites the reflection name
    const Material& m0 = scene->materials[0];
    EXPECT_TRUE(m0.textured);
    // Diffuse after reflection clears the flag but not the stored name, so reflectionBitmap still
    // holds chrome.jpg below. Code that uses a material has to go by the flag, not by whether a
    // name is present.
    EXPECT_FALSE(m0.reflective);
    EXPECT_STREQ(m0.bitmap, "C:\\maps\\wood.jpg");
    EXPECT_STREQ(m0.reflectionBitmap, "chrome.jpg");
    EXPECT_TRUE(scene->materials[1].textured);
    // Bitmap names are cut like node names: "bump map.jpg" ends at the blank as bump and then
    // loses one more character.
    EXPECT_STREQ(scene->materials[1].bitmap, "bum");
    EXPECT_TRUE(scene->materials[2].reflective);
    EXPECT_STREQ(scene->materials[2].reflectionBitmap, "mask.jpg");
    EXPECT_STREQ(scene->materials[2].bitmap, "");
}

// Alpha is one minus the file's transparency, so 1.0 gives 0 and 0.0 gives 1. The MATERIAL_REF
// lines come after the materials because the colour flag depends on whether the referenced
// material is already known to be textured or wire.
TEST(AseReader, MaterialValues)
{
    auto scene = readText("*MATERIAL_COUNT 5\n"
                          "*MATERIAL 0\n*MATERIAL_TRANSPARENCY 1.0\n*MATERIAL_DIFFUSE 0.5\t0.25\t1.0\n"
                          "*MATERIAL 1\n*MATERIAL_TRANSPARENCY 0.0\n*UVW_U_TILING 2.5\n*UVW_V_TILING -3\n"
                          "*MATERIAL 2\n*MATERIAL_WIRESIZE 1.0\n"
                          "*MATERIAL 3\n*MATERIAL_WIRE\n"
                          "*MATERIAL 4\n*MAP_CLASS \"Bitmap\"\n"
                          "*GEOMOBJECT\n*MATERIAL_REF 0\n"
                          "*GEOMOBJECT\n*MATERIAL_REF 3\n"
                          "*GEOMOBJECT\n*MATERIAL_REF 4\n"
                          "*GEOMOBJECT\n*MATERIAL_REF 9\n");  // no such material: kept, harmless
    const std::vector<Material>& m = scene->materials;
    EXPECT_FLOAT_EQ(m[0].alpha, 0.0f);
    EXPECT_FLOAT_EQ(m[0].diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(m[0].diffuse[1], 0.25f);
    EXPECT_FLOAT_EQ(m[0].diffuse[2], 1.0f);
    EXPECT_FLOAT_EQ(m[1].alpha, 1.0f);
    EXPECT_FLOAT_EQ(m[1].tileU, 2.5f);
    EXPECT_FLOAT_EQ(m[1].tileV, -3.0f);
    // Material 2 has no tiling lines and keeps the default of 1.
    EXPECT_FLOAT_EQ(m[2].tileU, 1.0f);
    // The keyword MATERIAL_WIRESIZE begins with MATERIAL_WIRE and must not be taken for it.
    EXPECT_FALSE(m[2].wire);
    EXPECT_TRUE(m[3].wire);
    EXPECT_TRUE(m[4].textured);
    // colour is set by reference, and only for materials neither textured nor wire
    EXPECT_TRUE(m[0].colour);
    EXPECT_FALSE(m[3].colour);
    EXPECT_FALSE(m[4].colour);
    // Material 1 is neither textured nor wire, but no object refers to it, so its colour flag
    // stays off.
    EXPECT_FALSE(m[1].colour);
    EXPECT_EQ(scene->objects[3].materialRef, 9);
}

// Vertex 0 shows the whole path: (3, 2, 5) less the pivot (1, 2, 3) is (2, 0, 2), stored as (2, 2,
// 0), and divided by 4 gives (0.5, 0.5, 0). The divisor comes from vertex 1, whose offset of -4
// counts by its absolute value.
TEST(AseReader, PositionsAreStoredXZYRelativeToPivotsAndNormalised)
{
    float maxCoord = 0;
    auto scene = readText("*GEOMOBJECT\n"
                          "*TM_POS 1.0\t2.0\t3.0\n"
                          "*MESH_NUMVERTEX 3\n*MESH_NUMFACES 1\n"
                          "*MESH_VERTEX 0 3.0 2.0 5.0\n"   // relative (2, 2, 0)
                          "*MESH_VERTEX 1 1.0 -2.0 3.0\n"  // relative (0, 0, -4)
                          "*MESH_VERTEX 2 1.0 2.0 3.0\n"
                          "*MESH_FACE 0: A: 0 B: 1 C: 2\n"
                          "*SHAPEOBJECT\n*TM_POS 0 0 8\n*SHAPE_VERTEXCOUNT 1\n*SHAPE_VERTEX_KNOT 0 2 0 8\n"
                          "*CAMERAOBJECT\n*TM_POS 4 8 12\n*TM_POS 0 0 40\n",
                          &maxCoord);
    EXPECT_FLOAT_EQ(maxCoord, 4.0f);
    const SceneObject& o = scene->objects[0];
    // The pivot (1, 2, 3) is stored as (1, 3, 2) and divided by the same 4, so that objects keep
    // their places relative to their scaled vertices.
    expectPoint(o.position, 0.25f, 0.75f, 0.5f);
    expectPoint(o.faces[0].corner[0], 0.5f, 0.5f, 0.0f);
    expectPoint(o.faces[0].corner[1], 0.0f, 0.0f, -1.0f);
    expectPoint(o.faces[0].corner[2], 0.0f, 0.0f, 0.0f);
    expectPoint(scene->shapes[0].position, 0, 2, 0);
    expectPoint(scene->shapes[0].vertices[0], 0.5f, 0, 0);
    // cameras and pivots are scaled but do not count for maxCoord
    expectPoint(scene->cameras[0].eye, 1, 3, 2);
    // The second TM_POS of a camera is its target. Its 40 is larger than the divisor, so scaled
    // targets may lie outside the range -1 to 1.
    expectPoint(scene->cameras[0].target, 0, 10, 0);
}

// An unknown node kind does not change which node is current, so its lines land on the node before
// it. With the pivot at (1, 1, 1) the mesh's largest relative coordinate is still 1, which leaves
// the expected positions unscaled.
TEST(AseReader, NodesOfUnknownKindActOnTheLastKnownNode)
{
    auto scene = readText(std::string("*GEOMOBJECT\n*NODE_NAME \"Box01\"\n*TM_POS 1 1 1\n") + unitMesh +
                          "*HELPEROBJECT\n*NODE_NAME \"Dummy01\"\n*TM_POS 0 0 0.5\n"
                          "*CAMERAOBJECT\n*TM_POS 1 0 0\n*TM_POS 0 1 0\n"
                          "*GROUP\n*NODE_NAME \"Group\"\n*TM_POS 0 0 1\n");
    EXPECT_STREQ(scene->objects[0].name, "Dummy01");
    expectPoint(scene->objects[0].position, 0, 0.5f, 0);
    expectPoint(scene->cameras[0].eye, 1, 0, 0);
    expectPoint(scene->cameras[0].target, 0, 1, 0);  // a third TM_POS replaces the target
    EXPECT_STREQ(scene->objects[0].name, "Dummy01");  // camera kind: names are not taken
}

// Light positions do count for the divisor, unlike those of cameras: the -8 here sets it to 8. The
// light's second TM_POS replaces the first, so (-8, 0, 2) becomes (-8, 2, 0) and then (-1, 0.25,
// 0).
TEST(AseReader, LightsShapesAndDefaultCamera)
{
    float maxCoord = 0;
    auto scene = readText("*LIGHTOBJECT {\n*TM_POS 1 2 3\n*TM_POS -8 0 2\n"       // light with a target node
                          "*SHAPEOBJECT\n*SHAPE_VERTEXCOUNT 4\n*SHAPE_VERTEX_KNOT 3 1 1 1\n"
                          "*SHAPE_VERTEXCOUNT 2\n*SHAPE_VERTEX_KNOT 0 2 0 0\n*SHAPE_VERTEX_INTERP 1 0 0 4\n",
                          &maxCoord);
    EXPECT_EQ(scene->lastLight, 0);
    EXPECT_FLOAT_EQ(maxCoord, 8.0f);
    expectPoint(scene->lights[0].position, -1, 0.25f, 0);
    EXPECT_EQ(scene->shapes[0].vertexCount, 2);  // only the last polyline is kept
    expectPoint(scene->shapes[0].vertices[0], 0.25f, 0, 0);
    expectPoint(scene->shapes[0].vertices[1], 0, 0.5f, 0);
    // The text has no camera, so the reader supplies one at index 0. Its eye is at 0.01 although
    // the scene was divided by 8.
    EXPECT_EQ(scene->lastCamera, 0);
    expectPoint(scene->cameras[0].eye, 0, 0.01f, 0);
    expectPoint(scene->cameras[0].target, 0, 0, 0);
}

// Each stored object takes the next display list name from a counter that is not reset between
// reads, so two scenes loaded together never share a name. Tests that ran earlier may have
// advanced it, hence the offsets from first.
TEST(AseReader, DisplayListNamesContinueAcrossFiles)
{
    const unsigned first = listCounter;
    auto a = readText("*GEOMOBJECT\n*GEOMOBJECT\n*GEOMOBJECT\n");
    auto b = readText("*GEOMOBJECT\n*GEOMOBJECT\n");
    EXPECT_EQ(a->objects[0].displayList, first);
    EXPECT_EQ(a->objects[2].displayList, first + 2);
    EXPECT_EQ(b->objects[0].displayList, first + 3);
    EXPECT_EQ(b->objects[1].displayList, first + 4);
    EXPECT_EQ(listCounter, first + 5);
}

// A keyword is recognised at the start of a piece, after optional white space. With 398 characters
// of padding the first piece ends in the asterisk and the second starts with MATERIAL_COUNT, which
// matches nothing, so the count stays 0.
TEST(AseReader, LongLinesAreReadInPiecesOf399)
{
    struct Case {
        size_t padding;
        int materialCount;
    } cases[] = {
        {399, 3}, // the keyword starts the second piece
        {398, 0}, // the keyword straddles the pieces
        {0, 3},
    };
    for (const Case& c : cases) {
        std::string text = std::string(c.padding, 'x') + "*MATERIAL_COUNT 3\n";
        auto scene = readText(text);
        EXPECT_EQ(scene->materialCount, c.materialCount) << c.padding;
    }
    // The same through a stream, as the show reads it.
    FILE* file = tmpfile();
    // The 399 tabs fill the first piece exactly, and the keyword opens the second. That last piece
    // ends at the end of the file instead of at a newline and must still be handled.
    ASSERT_TRUE(file);
    std::string text = std::string(399, '\t') + "*MATERIAL_COUNT 2";  // no final newline
    fputs(text.c_str(), file);
    rewind(file);
    Scene scene;
    readAseScene(scene, file);
    fclose(file);
    EXPECT_EQ(scene.materialCount, 2);
}

// Integers follow the rules of scanf's %i: a 0x prefix means hexadecimal, a leading 0 octal, and
// reading stops at the first character that does not fit. Where no number can be read, the count
// keeps its initial 0.
TEST(AseReader, ScanfStyleFormats)
{
    struct Case {
        const char* line;
        int materialCount;
    } cases[] = {
        {"*MATERIAL_COUNT 0x1f", 31}, {"*MATERIAL_COUNT 010", 8},   {"*MATERIAL_COUNT -0", 0},
        {"*MATERIAL_COUNT +7", 7},    {"*MATERIAL_COUNT 7abc", 7},  {"*MATERIAL_COUNT", 0},
        {"*MATERIAL_COUNT x", 0},     {"*MATERIAL_COUNT 0x", 0},    {"*MATERIAL_COUNT\t\t12", 12},
    };
    for (const Case& c : cases) EXPECT_EQ(readText(std::string(c.line) + "\n")->materialCount, c.materialCount) << c.line;

    // A format that stops early leaves the values it did not reach as the previous line left
    // them, and the action runs with them.
    auto scene = readText("*GEOMOBJECT\n*MESH_NUMVERTEX 3\n*MESH_NUMFACES 1\n"
                          "*MESH_VERTEX 0 1.0 2.0 -4.0\n"
                          "*MESH_VERTEX 1 0.5\n"                // y and z stay 2 and -4
                          "*MESH_VERTEX 2 0x1p1 2.0 -4 junk\n"  // hex float, trailing text ignored
                          "*MESH_FACE 0:\tA:\t0\tB:\t1\tC:\t2\tAB: 1 BC: 1 CA: 0\t*MESH_SMOOTHING 1\t*MESH_MTLID 0\n");
    // The largest coordinate is the -4 in z. Vertex 1 supplies just x, so it becomes (0.5, 2, -4),
    // is stored as (0.5, -4, 2) and ends as (0.125, -1, 0.5).
    const Face& f = scene->objects[0].faces[0];
    expectPoint(f.corner[0], 0.25f, -1, 0.5f);
    expectPoint(f.corner[1], 0.125f, -1, 0.5f);
    expectPoint(f.corner[2], 0.5f, -1, 0.5f);
}

// Texture coordinates skip the axis swap, the pivot and the scaling that positions go through. The
// face lists its corners as 2 1 0, so corner 0 is texture vertex 2.
TEST(AseReader, TextureFacesAndFaceMaps)
{
    auto scene = readText(std::string("*GEOMOBJECT\n") + unitMesh +
                          "*MESH_NUMTVERTEX 3\n*MESH_TVERT 0 0.0 0.0 0.0\n*MESH_TVERT 1 1.0 0.0 0.0\n"
                          "*MESH_TVERT 2 0.0 1.0 0.5\n*MESH_NUMTVFACES 1\n*MESH_TFACE 0 2 1 0\n"
                          "*MESH_FACEMAP 0 {\n*MESH_FACEMAPVERT 0 1 2\n*MESH_FACEMAPVERT 5 6 7\n"
                          "*MESH_FACEMAPVERT 1 1 1\n*MESH_FACEMAPVERT 9 9 9\n"); // a fourth is dropped
    const SceneObject& o = scene->objects[0];
    EXPECT_EQ(o.textureFaceCount, 1);
    ASSERT_EQ(o.textureFaces.size(), 1u);
    expectPoint(o.textureFaces[0].corner[0], 0, 1, 0.5f);  // file order, not normalised
    expectPoint(o.textureFaces[0].corner[1], 1, 0, 0);
    EXPECT_TRUE(o.hasFaceMap);
    // A face has room for three map vertices, one for each corner, and the count stops there.
    EXPECT_EQ(o.faces[0].faceMapCount, 3);
    expectPoint(o.faces[0].faceMap[1], 5, 6, 7);
    expectPoint(o.faces[0].faceMap[2], 1, 1, 1);
}

// Numbers in the text are treated as claims to be checked: an index outside its range drops the
// line, a negative count becomes 0, and a huge count leads to a bounded allocation that grows as
// faces arrive.
TEST(AseReader, IndicesAndCountsFromTheFileStayInsideTheRecords)
{
    // Corners, texture corners, face maps and materials that do not exist are passed over.
    auto scene = readText(std::string("*GEOMOBJECT\n") + unitMesh +
                          "*MESH_FACE 1: A: 0 B: 3 C: 1\n"    // vertex 3 does not exist
                          "*MESH_FACE 1: A: -1 B: 0 C: 1\n"
                          "*MESH_NUMTVERTEX 2\n*MESH_NUMTVFACES 1\n*MESH_TFACE 0 0 1 2\n"
                          "*MESH_FACEMAP 7\n*MESH_FACEMAPVERT 1 2 3\n*MESH_FACEMAP -1\n*MESH_FACEMAPVERT 1 2 3\n"
                          "*MATERIAL 5\n*MATERIAL_WIRE\n*MATERIAL_COUNT -4\n*MATERIAL_REF 0\n");
    const SceneObject& o = scene->objects[0];
    EXPECT_EQ(o.faceCount, 1);
    EXPECT_EQ(o.facesAdded, 1);
    // Two texture vertices were announced, so index 2 is out of range and the texture face is not
    // added.
    EXPECT_EQ(o.textureFacesAdded, 0);
    EXPECT_EQ(scene->materialCount, 0);

    // An announced count allocates nothing it does not fill; faces beyond it are dropped.
    std::string huge = "*GEOMOBJECT\n*MESH_NUMVERTEX 2147483647\n*MESH_NUMFACES 2147483647\n"
                       "*MESH_NUMTVFACES 2147483647\n*MESH_VERTEX 5 1 1 1\n"
                       "*MESH_VERTEX 2000000000 9 9 9\n"; // far past the stored ones: dropped
    for (int i = 0; i < 5000; ++i) huge += "*MESH_FACE 0: A: 0 B: 5 C: 2000000000\n";
    huge += "*GEOMOBJECT\n*MESH_NUMFACES 2\n";
    for (int i = 0; i < 4; ++i) huge += "*MESH_FACE 0: A: 0 B: 0 C: 0\n";
    scene = readText(huge);
    // 4096 faces up front, doubled once when the 4097th arrived
    EXPECT_EQ(scene->objects[0].faceCount, 8192);
    EXPECT_EQ(scene->objects[0].faces.size(), 8192u);
    EXPECT_EQ(scene->objects[0].facesAdded, 5000);
    // Vertex 5 also shows that the dropped vertex of 9s had no effect on the divisor; had it
    // counted, this corner would be 1/9.
    expectPoint(scene->objects[0].faces[4999].corner[1], 1, 1, 1);
    expectPoint(scene->objects[0].faces[4999].corner[2], 0, 0, 0); // announced, never given
    EXPECT_EQ(scene->objects[1].faceCount, 2);
    EXPECT_EQ(scene->objects[1].facesAdded, 2);

    // Capacities: 500 objects, 3 shapes, 10 cameras, 10 lights; lines of dropped nodes touch
    // nothing else.
    std::string many;
    for (int i = 0; i < 502; ++i) many += "*GEOMOBJECT\n*NODE_NAME \"n" + std::to_string(i) + "\"\n";
    for (int i = 0; i < 4; ++i) many += "*SHAPEOBJECT\n*SHAPE_VERTEXCOUNT " + std::to_string(i + 1) + "\n";
    for (int i = 0; i < 11; ++i) many += "*CAMERAOBJECT\n*TM_POS " + std::to_string(i) + " 0 0\n";
    for (int i = 0; i < 12; ++i) many += "*LIGHTOBJECT \n*TM_POS 1 0 0\n";
    const unsigned before = listCounter;
    scene = readText(many);
    EXPECT_EQ(scene->lastObject, 499);
    // The names of nodes 500 and 501 must not overwrite that of the last stored object.
    EXPECT_STREQ(scene->objects[499].name, "n499");
    EXPECT_EQ(listCounter, before + 500);
    EXPECT_EQ(scene->lastShape, 2);
    // The third shape announced 3 vertices and the dropped fourth announced 4, so 3 proves that
    // the fourth's line was ignored.
    EXPECT_EQ(scene->shapes[2].vertexCount, 3);
    EXPECT_EQ(scene->lastCamera, 9);
    EXPECT_FLOAT_EQ(scene->cameras[9].eye.x, 9.0f);
    // If the dropped eleventh camera's TM_POS fell through to camera 9, it would be taken as that
    // camera's second position and put 10 here.
    EXPECT_FLOAT_EQ(scene->cameras[9].target.x, 0.0f);
    EXPECT_EQ(scene->lastLight, 9);
}

// Pivots do not count for the largest coordinate, so it is 0 here and the division has to be
// skipped. Starting maxCoord at -1 shows that the 0 was really returned.
TEST(AseReader, SceneWithoutCoordinatesStaysUnscaled)
{
    float maxCoord = -1;
    auto scene = readText("*GEOMOBJECT\n*TM_POS 3 4 5\n", &maxCoord);
    EXPECT_EQ(maxCoord, 0.0f);
    expectPoint(scene->objects[0].position, 3, 5, 4);
}

// Three cubes of 12 triangles each, two for each side, where object i uses material i.
TEST(AseReader, ExportedFixture)
{
    Scene scene;
    ASSERT_EQ(loadAseScene(scene, ROVOZA_FIXTURES "/ase/ThreeCubesGreen.ASE"), 1);
    EXPECT_EQ(scene.lastObject, 2);
    EXPECT_EQ(scene.materialCount, 3);
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(scene.objects[i].faceCount, 12);
        EXPECT_EQ(scene.objects[i].facesAdded, 12);
        EXPECT_EQ(scene.objects[i].materialRef, i);
        EXPECT_TRUE(scene.materials[i].colour);
    }
    EXPECT_STREQ(scene.objects[1].name, "Quader02");
    float largest = 0;
    for (int i = 0; i <= scene.lastObject; ++i)
        for (const Face& f : scene.objects[i].faces)
            for (const Point3& p : f.corner) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    // After normalisation the largest absolute coordinate over all faces must be 1, whatever the
    // units of the export.
    EXPECT_FLOAT_EQ(largest, 1.0f);
}

// The statement runs in a child process, so removing the hook there does not affect the other
// tests and needs no restoring. The pattern is matched against what the child writes to standard
// error.
TEST(AseReaderDeathTest, MissingFileEndsTheProcess)
{
    EXPECT_EXIT(
        {
            setMessageHook(nullptr); // the box's line is what the test reads
            Scene scene;
            loadAseScene(scene, "/nonexistent/scene.bla");
        },
        testing::ExitedWithCode(1), "DAS ASE FILE IS NICH DA DU DEPP!");
}

// >>scene model

namespace {
// Texts of the message boxes raised while recordBox is installed. The tests that use it clear it
// first, since it is shared between them.
std::vector<std::string> boxes;
// Stands in for the message box, so that a test can check the wording and number of messages. The
// text is copied into a string and does not depend on the caller's buffer staying alive.
bool recordBox(const char*, const char* text, MessageButtons)
{
    boxes.push_back(text);
    return true;
}
} // namespace

// Vertex i lies at (i, 0, 0), so the divisor is 5999 and a corner's x shows which vertex it was
// taken from. Listing from the last index down makes the first vertex arrive beyond the initial
// allocation, which fails if storage grows merely one entry at a time.
TEST(AseReader, LargeMeshesListedOutOfOrderKeepEveryVertex)
{
    // 6000 vertices and texture vertices, listed from the last down, past the 4096 allocated up
    // front; a shape of 5000 vertices likewise. Read from memory and from a file.
    const int n = 6000, shapeN = 5000;
    std::string text = "*GEOMOBJECT\n*MESH_NUMVERTEX " + std::to_string(n) + "\n*MESH_NUMFACES 1\n" +
                       "*MESH_NUMTVERTEX " + std::to_string(n) + "\n*MESH_NUMTVFACES 1\n";
    for (int i = n - 1; i >= 0; --i) {
        const std::string v = std::to_string(i);
        text += "*MESH_VERTEX " + v + " " + v + " 0 0\n*MESH_TVERT " + v + " " + v + " 0 0\n";
    }
    text += "*MESH_FACE 0: A: 5999 B: 4500 C: 0\n*MESH_TFACE 0 5999 4500 0\n"
            "*SHAPEOBJECT\n*SHAPE_VERTEXCOUNT " + std::to_string(shapeN) + "\n";
    for (int i = shapeN - 1; i >= 0; --i) text += "*SHAPE_VERTEX_KNOT " + std::to_string(i) + " 0 0 1\n";

    std::unique_ptr<Scene> fromMemory = readText(text);
    auto fromFile = std::make_unique<Scene>();
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    // A stream open for both writing and reading has to be repositioned between the two, and
    // reading must begin at the first line.
    std::rewind(file);
    readAseScene(*fromFile, file);
    std::fclose(file);
    for (const Scene* scene : {fromMemory.get(), fromFile.get()}) {
        const SceneObject& o = scene->objects[0];
        ASSERT_EQ(o.facesAdded, 1);
        expectPoint(o.faces[0].corner[0], 1, 0, 0); // 5999 of 5999, after scaling
        expectPoint(o.faces[0].corner[1], 4500.0f / 5999, 0, 0);
        ASSERT_EQ(o.textureFacesAdded, 1);
        // Texture vertices are not divided by 5999, so they come back as written.
        expectPoint(o.textureFaces[0].corner[0], 5999, 0, 0);
        expectPoint(o.textureFaces[0].corner[1], 4500, 0, 0);
        EXPECT_EQ(storedVertexCount(scene->shapes[0]), shapeN);
        expectPoint(scene->shapes[0].vertices[shapeN - 1], 0, 1.0f / 5999, 0);
    }
}

// A count equal to the limit passes silently, while one more is cut to the limit and reported in a
// single box. Materials below the limit remain usable after the report, as number 2000 shows.
TEST(AseReader, MaterialsPastTheLimitAreReported)
{
    setMessageHook(recordBox);
    boxes.clear();
    auto scene = readText("*MATERIAL_COUNT " + std::to_string(maxMaterials) + "\n");
    EXPECT_EQ(scene->materialCount, maxMaterials);
    EXPECT_TRUE(boxes.empty());
    scene = readText("*MATERIAL_COUNT " + std::to_string(maxMaterials + 1) + "\n*MATERIAL 2000\n*MATERIAL_WIRE\n");
    EXPECT_EQ(scene->materialCount, maxMaterials);
    EXPECT_TRUE(scene->materials[2000].wire);
    EXPECT_EQ(boxes, std::vector<std::string>{"too many materials in scene file!"});
    // The checks above are EXPECT rather than ASSERT, so a failed one does not return early and
    // leave recordBox installed for later tests.
    restoreTestMessageHook();
}

// The last... fields are indices, not counts, so -1 means none and a loop up to and including them
// does not run. The fixed arrays have their full size from the start, and each object begins with
// one face and one texture face.
TEST(SceneModel, FreshSceneDefaults)
{
    auto scene = std::make_unique<Scene>();
    EXPECT_EQ(scene->lastObject, -1);
    EXPECT_EQ(scene->lastShape, -1);
    EXPECT_EQ(scene->lastCamera, -1);
    EXPECT_EQ(scene->lastLight, -1);
    EXPECT_EQ(scene->materialCount, 0);
    EXPECT_EQ(scene->objects.size(), 500u);
    EXPECT_EQ(scene->shapes.size(), 3u);
    EXPECT_EQ(scene->objects[0].faces.size(), 1u);
    EXPECT_EQ(scene->objects[0].textureFaces.size(), 1u);
    expectPoint(scene->cameras[9].up, 0, 1, 0);
    Material m;
    EXPECT_FLOAT_EQ(m.tileU, 1.0f);
    EXPECT_FLOAT_EQ(m.alpha, 0.0f);
}

// A failed search returns 0, the same as a match at index 0, so the box is what tells them apart.
// In the empty scene even an empty name is not found, because entries beyond lastObject are not
// searched although they exist.
TEST(SceneModel, FindObject)
{
    auto scene = readText("*GEOMOBJECT\n*NODE_NAME \"Box01\"\n*GEOMOBJECT\n*NODE_NAME \"Torus\"\n"
                          "*GEOMOBJECT\n*NODE_NAME \"Box01\"\n");
    auto empty = std::make_unique<Scene>();
    struct Case {
        const Scene* scene;
        const char* name;
        int index;
        bool reported;
    } cases[] = {
        {scene.get(), "Box01", 0, false}, // duplicates: the lower index
        {scene.get(), "Torus", 1, false},  {scene.get(), "torus", 0, true}, // case-sensitive
        {scene.get(), "Box", 0, true},     {scene.get(), "Box011", 0, true}, // whole names only
        {empty.get(), "", 0, true},        {empty.get(), "Box01", 0, true},
    };
    setMessageHook(recordBox);
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_EQ(findObject(*c.scene, c.name), c.index) << c.name;
        EXPECT_EQ(boxes, c.reported ? std::vector<std::string>{"body not found"} : std::vector<std::string>{}) << c.name;
    }
    restoreTestMessageHook();
}

// allocateTextureFaces records the requested 5 as the count but sizes the storage from the
// object's 8 faces, so allocateFaces has to be called first. A negative face count is treated as 0
// and releases the faces held before.
TEST(SceneModel, TextureFacesAreSizedByTheFaceCount)
{
    SceneObject object;
    allocateFaces(object, 8);
    allocateTextureFaces(object, 5);
    EXPECT_EQ(object.textureFaceCount, 5);
    EXPECT_EQ(object.textureFaces.size(), 8u);
    allocateFaces(object, -3);
    EXPECT_EQ(object.faceCount, 0);
    EXPECT_TRUE(object.faces.empty());
}
