// Procedural meshes and the ASE text writer of the baker.
//
// Scenes are built in the show's stored convention (y up) and written the way 3D tools export
// them: file (x, y, z) = stored (x, z, y), vertices in world space around each node's pivot,
// every node with its transform block. normaliseAseScene scales a scene so that its largest
// coordinate (mesh and shape vertices relative to their pivots, light positions) is exactly 1,
// which is what the show's reader does on loading; the writer then multiplies by exportScale so
// that four decimals keep the precision of small details.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 normalised(V3 v);
V3 cross(V3 a, V3 b);
float dot(V3 a, V3 b);
float length(V3 v);

struct Mesh {
    std::vector<V3> vertices;                 // relative to the object's pivot
    std::vector<std::array<int, 3>> faces;
    std::vector<V3> texVertices;              // (u, v, 0)
    std::vector<std::array<int, 3>> texFaces; // one per face
    std::vector<std::array<V3, 3>> normals;    // per face corner, optional (the show reads none)
};

struct AseMaterial {
    std::string name;
    V3 diffuse{0.8f, 0.8f, 0.8f};
    float transparency = 0.0f; // the show draws alpha = 1 - transparency
    std::string bitmap;        // diffuse map member name, empty for a colour material
    std::string reflectBitmap; // reflection map member name, empty for none
    float tileU = 1.0f, tileV = 1.0f;
    bool wire = false;
};

struct AseObject {
    std::string name;
    V3 pivot;
    Mesh mesh;
    int material = 0;
};

struct AseShape {
    std::string name;
    V3 pivot;
    std::vector<V3> points; // relative to the pivot
    bool closed = true;
};

struct AseCamera {
    std::string name;
    V3 eye, target;
};

struct AseLight {
    std::string name;
    V3 position;
};

struct AseScene {
    std::string fileName;
    std::vector<AseMaterial> materials;
    std::vector<AseObject> objects;
    std::vector<AseShape> shapes;
    std::vector<AseCamera> cameras;
    std::vector<AseLight> lights;
};

inline constexpr float exportScale = 100.0f;

// Largest absolute coordinate the show's reader finds in the scene.
float aseMaxCoord(const AseScene& scene);
// Scales the whole scene (pivots, cameras included) so that aseMaxCoord becomes 1.
void normaliseAseScene(AseScene& scene);
std::string writeAse(const AseScene& scene);

// A parametric surface over u, v in [0, 1], nu × nv quads, texture coordinates (u, v). The
// coordinates are written once, in [0, 1]: how often a texture repeats is the material's tiling
// alone, which the show multiplies in.
Mesh gridMesh(int nu, int nv, const std::function<V3(float u, float v)>& at);
Mesh torusMesh(float major, float minor, int nu, int nv);
Mesh sphereMesh(float radius, int nu, int nv);
Mesh cylinderMesh(float radius, float height, int nu, int nv);
Mesh torusKnotMesh(float radius, float tube, int p, int q, int nu, int nv);
Mesh polygonMesh(float radius, int sides);    // flat n-gon in the x-y plane, facing +z
Mesh planeMesh(float width, float height, int nu, int nv);
Mesh boxMesh(float sx, float sy, float sz);
// A tube of the given radius around a path (points in order), nv segments around.
Mesh tubeMesh(const std::vector<V3>& path, float radius, int nv);

// The eleven scenes of the show, normalised, in the order the show loads them (scenes.cpp).
std::vector<AseScene> bakeAseScenes();
