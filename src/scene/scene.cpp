/*
 * Stores the records of a scene within fixed or announced limits and answers lookups on them. The
 * allocate and set-count functions note the announced size as a limit and reserve at most
 * eagerRecordCount entries; the add and set functions then fill the arrays and extend them up to
 * that limit, dropping what does not fit. The stored counts follow the array sizes, so they
 * include reserved entries that no record has filled yet.
 */
#include "scene/scene.h"

#include "platform/message.h"

#include <algorithm>
#include <cstring>

unsigned int listCounter = 2;

int findObject(const Scene& scene, const char* name)
{
    // With lastObject at -1 the loop does not run and the search ends in the message box.
    const int last = std::min(scene.lastObject, int(scene.objects.size()) - 1);
    for (int i = 0; i <= last; ++i)
        if (std::strcmp(scene.objects[i].name, name) == 0) return i;
    showMessage("body not found");
    return 0;
}

void setMaterialCount(Scene& scene, int n)
{
    // Keeps materialCount equal to the size of the vector. A repeated call resets the materials to
    // defaults.
    scene.materialCount = std::clamp(n, 0, maxMaterials);
    scene.materials.assign(scene.materialCount, Material{});
}

void allocateFaces(SceneObject& object, int n)
{
    // An announced 10000 gives a limit of 10000 but 4096 entries and a faceCount of 4096 for now.
    object.faceLimit = std::max(n, 0);
    object.faces.assign(std::min(object.faceLimit, eagerRecordCount), Face{});
    object.faceCount = int(object.faces.size());
}

void allocateTextureFaces(SceneObject& object, int n)
{
    // Sized by the face count, not by n: texture faces pair with faces one to one.
    object.textureFaceCount = n;
    // Reads what allocateFaces stored, so that call has to come first.
    object.textureFaceLimit = object.faceLimit;
    object.textureFaces.assign(object.faces.size(), Face{});
}

// Makes room for entry index of an array that may grow up to limit; false when it may not.
template <typename T> static bool growFor(std::vector<T>& array, int index, int limit)
{
    if (index < 0 || index >= limit) return false;
    if (size_t(index) < array.size()) return true;
    // Doubling keeps repeated adds cheap: with 4096 entries and a limit of 10000, index 4096 grows
    // the array to 8192, and index 8192 to 10000 instead of 16384. The index + 1 term covers an
    // empty array.
    size_t wanted = std::max(array.size() * 2, size_t(index) + 1);
    array.resize(std::min(wanted, size_t(limit)));
    return true;
}

void addFace(SceneObject& object, const Point3& a, const Point3& b, const Point3& c)
{
    const size_t before = object.faces.size();
    if (!growFor(object.faces, object.facesAdded, object.faceLimit)) return;
    // faceCount moves only when the array grows; filling a reserved entry leaves it alone.
    if (object.faces.size() != before) object.faceCount = int(object.faces.size());
    Face& face = object.faces[object.facesAdded++];
    face.corner[0] = a;
    face.corner[1] = b;
    face.corner[2] = c;
}

void addTextureFace(SceneObject& object, const Point3& a, const Point3& b, const Point3& c)
{
    if (!growFor(object.textureFaces, object.textureFacesAdded, object.textureFaceLimit)) return;
    Face& face = object.textureFaces[object.textureFacesAdded++];
    face.corner[0] = a;
    face.corner[1] = b;
    face.corner[2] = c;
}

void addFaceMapVertex(Face& face, float u, float v, float w)
{
    // A fourth vertex is dropped, since faceMap has three places.
    if (face.faceMapCount < 0 || face.faceMapCount >= 3) return;
    face.faceMap[face.faceMapCount++] = {u, v, w};
}

void setShapeVertexCount(Shape& shape, int n)
{
    shape.vertexLimit = std::max(n, 0);
    shape.vertices.assign(std::min(shape.vertexLimit, eagerRecordCount), Point3{});
    shape.vertexCount = int(shape.vertices.size());
}

bool setShapeVertex(Shape& shape, int index, const Point3& p, size_t room)
{
    const size_t before = shape.vertices.size();
    // With 4096 stored, a limit of 10000 and room 64, index 4159 is accepted and 4160 dropped.
    // Skipped entries in between hold default points until they are set.
    if (index < 0 || index >= shape.vertexLimit || size_t(index) >= before + room) return false;
    if (size_t(index) >= before) {
        shape.vertices.resize(size_t(index) + 1); // capacity doubles
        shape.vertexCount = int(shape.vertices.size());
    }
    shape.vertices[index] = p;
    return true;
}

void setObjectPosition(SceneObject& object, float x, float y, float z) { object.position = {x, y, z}; }
void setShapePosition(Shape& shape, float x, float y, float z) { shape.position = {x, y, z}; }
void setLightPosition(Light& light, float x, float y, float z) { light.position = {x, y, z}; }
void setCameraEye(Camera& camera, float x, float y, float z) { camera.eye = {x, y, z}; }
void setCameraTarget(Camera& camera, float x, float y, float z) { camera.target = {x, y, z}; }

int storedFaceCount(const SceneObject& object)
{
    // faceCount is a plain field that can disagree with the array; the clamp keeps loops over
    // faces inside it.
    return std::clamp(object.faceCount, 0, int(object.faces.size()));
}

int storedVertexCount(const Shape& shape)
{
    return std::clamp(shape.vertexCount, 0, int(shape.vertices.size()));
}
