// Scene model: one 3D scene as the ASE reader leaves it.
//
// A Scene holds its materials, up to 500 geometry objects (triangle meshes), 3 shapes (polylines
// used as camera paths), 10 cameras and 10 lights, plus the morph cycle state of the mesh
// animations. The show keeps eleven scenes as globals for the whole run; nothing is freed before
// exit. Objects are addressed by index; the scene recipes find indices by node name with
// findObject.
//
// Conventions binding every reader of the model:
// - Counts of records are stored as the index of the last entry, -1 for none.
// - Positions are stored as (x, z, y) of the file, so stored y points up, and are normalised
//   by the reader so that the largest mesh/shape vertex or light coordinate is 1.
// - Texture coordinates and colours are stored in file order.
//
// Owns: the records below and the module global listCounter (next display-list name, starts at
// 2 and is shared by all scenes; name 1 belongs to the wobble effect). Main thread only.
#pragma once

#include "state/show_types.h"

#include <array>
#include <cstddef>
#include <vector>

constexpr int maxSceneObjects = 500;
constexpr int maxSceneShapes = 3;
constexpr int maxSceneCameras = 10;
constexpr int maxSceneLights = 10;
constexpr int sceneNameSize = 40; // name fields hold 39 characters and the terminating zero

struct Material {
    bool wire = false;       // drawn as one line strip
    bool colour = false;     // per-vertex diffuse colour (set when an object refers to it)
    bool textured = false;   // has a diffuse bitmap
    bool reflective = false; // has a reflection bitmap: second, sphere-mapped additive pass
    bool additive = false;   // translucent drawing adds; switched by the scene recipes
    int textureSlot = 0;     // TextureTable slot of bitmap, set by loadSceneTextures
    int reflectionSlot = 0;  // TextureTable slot of reflectionBitmap
    char bitmap[sceneNameSize] = {};
    char reflectionBitmap[sceneNameSize] = {};
    float tileU = 1.0f;
    float tileV = 1.0f;
    float alpha = 0.0f;      // 1 - file transparency; exactly 0 means drawn opaque
    float diffuse[3] = {};   // r, g, b in 0..1
};

// One triangle; serves for geometry faces (corner positions relative to the object's pivot) and
// texture faces (corner = texture vertex u, v, w).
struct Face {
    Point3 corner[3];
    Point3 faceMap[3]; // face-map texture coordinates; x is U, y is V
    int faceMapCount = 0;
};

struct SceneObject {
    char name[sceneNameSize] = {};
    float angle = 0;          // degrees, applied when drawing
    Point3 axis;
    Point3 position;          // pivot (*TM_POS), normalised
    int faceCount = 0;        // entries of faces in use
    int vertexCount = 0;      // *MESH_NUMVERTEX as read
    int textureFaceCount = 0; // *MESH_NUMTVFACES as read; sizes nothing
    int textureVertexCount = 0;
    std::vector<Face> faces = std::vector<Face>(1);
    std::vector<Face> textureFaces = std::vector<Face>(1);
    int materialRef = 0;
    int facesAdded = 0;
    int textureFacesAdded = 0;
    bool hasFaceMap = false;
    unsigned int displayList = 0;
    // How many faces the file announced: faces and textureFaces grow up to these limits as
    // faces arrive, so a huge announced count costs nothing until the faces are really there.
    int faceLimit = 1;
    int textureFaceLimit = 1;
    bool facesMoved = false; // a recipe scaled or morphed the faces in place since loading
};

struct Shape {
    int vertexCount = 0;
    std::vector<Point3> vertices = std::vector<Point3>(1); // relative to position, normalised
    Point3 position;
    int vertexLimit = 1; // announced vertex count; vertices grow up to it as they arrive
};

struct Camera {
    Point3 eye;
    Point3 target;
    Point3 up{0, 1, 0};
    bool eyeSet = false; // the reader stored the eye; the next *TM_POS is the target
    // Eye path state (moveCameraEye): segment from shape vertex eyeIndex to eyeNext.
    int eyeIndex = 0, eyeNext = 0;
    bool eyeAtEnd = false, eyeWrapping = false;
    Point3 eyeDelta;
    float eyeStart = 0;    // demoTime the segment began; 0 forces a new segment
    float eyeDuration = 0; // seconds per segment of the last eye move
    // Target path state (moveCameraTarget); the target keeps no duration.
    int targetIndex = 0, targetNext = 0;
    bool targetAtEnd = false, targetWrapping = false;
    Point3 targetDelta;
    float targetStart = 0;
};

struct Light {
    Point3 position;
};

struct Scene {
    int lastObject = -1;
    int materialCount = 0;
    int lastShape = -1;
    int lastCamera = -1;
    int lastLight = -1;
    float nearPlane = 0;
    float farPlane = 0;
    std::vector<SceneObject> objects = std::vector<SceneObject>(maxSceneObjects);
    std::vector<Shape> shapes = std::vector<Shape>(maxSceneShapes);
    std::vector<Material> materials; // materialCount entries
    std::array<Camera, maxSceneCameras> cameras{};
    std::array<Light, maxSceneLights> lights{};
    bool morphStarted = false;
    float morphStart = 0; // demoTime the current morph cycle began
};

extern unsigned int listCounter; // next display-list name for the reader; starts at 2

// Index of the object named exactly name (case-sensitive, whole string), the lowest on ties.
// When none matches: "body not found" box, then 0, so callers go on with object 0.
int findObject(const Scene& scene, const char* name);

// Up-front allocation bound for announced counts.
constexpr int eagerRecordCount = 4096;
// Entries addressed by an index from the file (vertices) may extend their array this far past
// its current end, and further only as far as the rest of the file could still fill: a stray
// huge index must not claim memory for everything below it. Such an entry is dropped.
constexpr int indexGrowthSlack = 64;
// Materials beyond this count are not kept (a material record is about 130 bytes, so the whole
// table stays near 2 MB); the reader reports a file that announces more.
constexpr int maxMaterials = 16384;

// Record operations of the reader. Announced counts are taken as limits: at most a few
// thousand entries are allocated up front and the arrays grow as entries really arrive, so
// a count from a damaged file cannot claim memory it never fills. Negative counts act as 0.
void setMaterialCount(Scene& scene, int n);
void allocateFaces(SceneObject& object, int n);
void allocateTextureFaces(SceneObject& object, int n);
void addFace(SceneObject& object, const Point3& a, const Point3& b, const Point3& c);
void addTextureFace(SceneObject& object, const Point3& a, const Point3& b, const Point3& c);
void addFaceMapVertex(Face& face, float u, float v, float w);
void setShapeVertexCount(Shape& shape, int n);
// Ignored outside the announced count and further than room past the stored ones (the reader
// passes what the rest of its file could still fill). False when dropped.
bool setShapeVertex(Shape& shape, int index, const Point3& p, size_t room = indexGrowthSlack);
void setObjectPosition(SceneObject& object, float x, float y, float z);
void setShapePosition(Shape& shape, float x, float y, float z);
void setLightPosition(Light& light, float x, float y, float z);
void setCameraEye(Camera& camera, float x, float y, float z);
void setCameraTarget(Camera& camera, float x, float y, float z);

// Faces of an object that really exist (faceCount, never more than the array holds).
int storedFaceCount(const SceneObject& object);
// Vertices of a shape that really exist.
int storedVertexCount(const Shape& shape);
