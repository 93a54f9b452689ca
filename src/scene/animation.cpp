#include "scene/animation.h"

#include <algorithm>

void setObjectRotation(SceneObject& object, float angle, float x, float y, float z)
{
    object.angle = angle;
    object.axis = {x, y, z};
}

namespace {

// The state of one path (the camera's eye or its target).
struct PathState {
    int& index;
    int& next;
    bool& atEnd;
    bool& wrapping;
    Point3& delta;
    float& start;
};

// Begins the segment after the current one: from vertex 1 on, up to the last vertex, then the
// closing segment back to vertex 0, then 0 -> 1.
void beginSegment(PathState path, const Shape& shape, int count, float t)
{
    path.start = t;
    if (path.wrapping) {
        path.index = 0;
        path.next = 1;
        path.wrapping = false;
    } else if (path.atEnd) {
        path.index = count - 1;
        path.next = 0;
        path.atEnd = false;
        path.wrapping = true;
    } else {
        path.index = path.index + 1;
        path.next = path.index + 1;
    }
    // A segment past the shape's end (a shape of fewer than three vertices, or path state left
    // by a longer shape) closes the loop instead, so no vertex outside the shape is read.
    if (path.index < 0 || path.index >= count || path.next < 0 || path.next >= count) {
        path.index = count - 1;
        path.next = 0;
        path.atEnd = false;
        path.wrapping = true;
    }
    const Point3& from = shape.vertices[path.index];
    const Point3& to = shape.vertices[path.next];
    path.delta = {to.x - from.x, to.y - from.y, to.z - from.z};
    if (path.next == count - 1) path.atEnd = true;
}

// Where the path stands at time t; false when the running segment lies outside this shape.
bool pathPoint(const PathState& path, const Shape& shape, int count, float duration, float t, Point3* out)
{
    if (path.index < 0 || path.index >= count) return false;
    const Point3& from = shape.vertices[path.index];
    const float fraction = (t - path.start) * (1 / duration);
    *out = {from.x + shape.position.x + path.delta.x * fraction,
            from.y + shape.position.y + path.delta.y * fraction,
            from.z + shape.position.z + path.delta.z * fraction};
    return true;
}

} // namespace

void moveCameraEye(Camera& camera, const Shape& shape, float duration)
{
    const int count = storedVertexCount(shape);
    if (count < 1) return;
    const float t = demoTime;
    PathState path{camera.eyeIndex, camera.eyeNext, camera.eyeAtEnd, camera.eyeWrapping, camera.eyeDelta, camera.eyeStart};
    if (duration != camera.eyeDuration) camera.eyeStart = 0;
    // Strict: a segment lasts until the first call more than `duration` after its start.
    if (camera.eyeStart + duration < t || camera.eyeStart == 0) {
        camera.eyeDuration = duration;
        beginSegment(path, shape, count, t);
    }
    Point3 eye;
    if (pathPoint(path, shape, count, duration, t, &eye)) setCameraEye(camera, eye.x, eye.y, eye.z);
}

void moveCameraTarget(Camera& camera, const Shape& shape, float duration)
{
    const int count = storedVertexCount(shape);
    if (count < 1) return;
    const float t = demoTime;
    PathState path{camera.targetIndex, camera.targetNext, camera.targetAtEnd, camera.targetWrapping,
                   camera.targetDelta, camera.targetStart};
    // No restart on a new duration: it takes effect at the next segment and changes the speed
    // of the running one.
    if (camera.targetStart + duration < t || camera.targetStart == 0) beginSegment(path, shape, count, t);
    Point3 target;
    if (pathPoint(path, shape, count, duration, t, &target)) setCameraTarget(camera, target.x, target.y, target.z);
}

static bool validObject(const Scene& scene, int index) { return index >= 0 && index < int(scene.objects.size()); }

void morphObjects(Scene& scene, int first, int second, int target, float period)
{
    const float t = demoTime;
    if (!scene.morphStarted) {
        scene.morphStarted = true;
        scene.morphStart = t;
    }
    if (scene.morphStart + 2 * period <= t) scene.morphStart = t; // a new cycle
    float f = (t - scene.morphStart) / period;
    if (scene.morphStart + period <= t) f = 2 - f;
    if (!validObject(scene, first) || !validObject(scene, second) || !validObject(scene, target)) return;
    const SceneObject& a = scene.objects[first];
    const SceneObject& b = scene.objects[second];
    SceneObject& out = scene.objects[target];
    out.facesMoved = true;
    // The face count comes from the first object; shorter objects limit it.
    const int faces = std::min({storedFaceCount(a), int(b.faces.size()), int(out.faces.size())});
    for (int i = 0; i < faces; ++i)
        for (int j = 0; j < 3; ++j) {
            const Point3& pa = a.faces[i].corner[j];
            const Point3& pb = b.faces[i].corner[j];
            Point3& po = out.faces[i].corner[j];
            po.x = f * pb.x + (1 - f) * pa.x;
            po.y = f * pb.y + (1 - f) * pa.y;
            po.z = f * pb.z + (1 - f) * pa.z;
        }
}

void scaleObject(Scene& scene, int index, float factor)
{
    if (!validObject(scene, index)) return;
    SceneObject& object = scene.objects[index];
    object.facesMoved = true;
    for (int i = 0; i < storedFaceCount(object); ++i)
        for (Point3& corner : object.faces[i].corner) {
            corner.x *= factor;
            corner.y *= factor;
            corner.z *= factor;
        }
}
