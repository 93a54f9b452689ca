#include "scene/animation.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A shape whose vertex i lies at (i, 10 i, 0), placed at (100, 0, 0).
Shape pathShape(int vertices)
{
    Shape shape;
    setShapeVertexCount(shape, vertices);
    for (int i = 0; i < vertices; ++i) setShapeVertex(shape, i, {float(i), 10.0f * i, 0});
    shape.position = {100, 0, 0};
    return shape;
}

// The eye lies on segment from -> to at fraction f.
void expectEyeOn(const Camera& c, int from, int to, float f)
{
    EXPECT_FLOAT_EQ(c.eye.x, 100 + from + (to - from) * f) << from << "->" << to << " at " << f;
    EXPECT_FLOAT_EQ(c.eye.y, 10.0f * from + 10.0f * (to - from) * f) << from << "->" << to << " at " << f;
}

} // namespace

TEST(Animation, EyeRunsAroundTheShapeOneSegmentAtATime)
{
    Shape shape = pathShape(3);
    Camera camera;
    struct Step {
        float t;
        int from, to;
        float fraction;
    } steps[] = {
        {10.0f, 1, 2, 0},     // the first segment starts at vertex 1
        {10.5f, 1, 2, 0.5f},
        {11.0f, 1, 2, 1.0f},  // exactly one second: still the same segment (strict)
        {11.25f, 2, 0, 0},    // closing segment back to vertex 0, begun at this call
        {12.25f, 2, 0, 1.0f},
        {12.5f, 0, 1, 0},
        {13.0f, 0, 1, 0.5f},
        {13.75f, 1, 2, 0},
        {100.0f, 2, 0, 0},    // a seek: only one segment further, starting now
        {100.5f, 2, 0, 0.5f},
    };
    for (const Step& s : steps) {
        demoTime = s.t;
        moveCameraEye(camera, shape, 1.0f);
        expectEyeOn(camera, s.from, s.to, s.fraction);
    }
}

TEST(Animation, EyeDurationChangeRestartsButTargetKeepsItsSegment)
{
    Shape shape = pathShape(4);
    Camera camera;
    demoTime = 5.0f;
    moveCameraEye(camera, shape, 1.8f);
    moveCameraTarget(camera, shape, 1.8f);
    demoTime = 5.9f;
    moveCameraEye(camera, shape, 6.0f); // a new segment at once: 2 -> 3
    moveCameraTarget(camera, shape, 6.0f);
    expectEyeOn(camera, 2, 3, 0);
    // the target stays on 1 -> 2 and runs at the new speed: 0.9 s of 6 s
    EXPECT_FLOAT_EQ(camera.target.x, 100 + 1 + 0.9f / 6.0f);
    EXPECT_EQ(camera.targetIndex, 1);
    demoTime = 11.0f;
    moveCameraTarget(camera, shape, 6.0f); // exactly 6 s after its start: not yet
    EXPECT_EQ(camera.targetIndex, 1);
    demoTime = 11.5f;
    moveCameraTarget(camera, shape, 6.0f);
    EXPECT_EQ(camera.targetIndex, 2);
    EXPECT_FLOAT_EQ(camera.target.x, 102);
}

TEST(Animation, ShortShapesStayInsideTheirVertices)
{
    // Fewer than three vertices: the path closes as soon as it would leave the shape.
    struct Case {
        int vertices;
        std::vector<int> froms; // start vertex of the segments over successive seconds
    } cases[] = {
        {2, {1, 0, 1, 0}},
        {1, {0, 0, 0}},
        {0, {}},
    };
    for (const Case& c : cases) {
        Shape shape = pathShape(c.vertices);
        Camera camera;
        camera.eye = {-7, -7, -7};
        for (size_t i = 0; i < 4; ++i) {
            demoTime = 20.0f + 1.5f * float(i);
            moveCameraEye(camera, shape, 1.0f);
            moveCameraTarget(camera, shape, 1.0f);
            if (i < c.froms.size()) {
                EXPECT_EQ(camera.eyeIndex, c.froms[i]) << c.vertices << " step " << i;
            }
        }
        if (c.vertices == 0) {
            EXPECT_FLOAT_EQ(camera.eye.x, -7);
        }
    }
    // Path state left by a longer shape does not index past a shorter one.
    Shape longShape = pathShape(8), shortShape = pathShape(3);
    Camera camera;
    for (int i = 0; i < 5; ++i) { // segments 1->2 .. 5->6
        demoTime = 40.0f + 1.5f * float(i);
        moveCameraEye(camera, longShape, 1.0f);
    }
    demoTime = 60.0f;
    moveCameraEye(camera, shortShape, 1.0f);
    EXPECT_EQ(camera.eyeIndex, 2);
    EXPECT_EQ(camera.eyeNext, 0);
}

TEST(Animation, MorphSwingsBetweenTwoObjects)
{
    auto scene = std::make_unique<Scene>();
    scene->lastObject = 2;
    for (int i = 0; i < 3; ++i) allocateFaces(scene->objects[i], 2);
    for (int f = 0; f < 2; ++f) {
        addFace(scene->objects[0], {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
        addFace(scene->objects[1], {4, 8, -4}, {1, 1, 1}, {2, 2, 2});
    }
    struct Step {
        float t, f;
    } steps[] = {{30, 0}, {31, 0.5f}, {32, 1}, {33, 0.5f}, {34, 0}, {35, 0.5f}};
    for (const Step& s : steps) {
        demoTime = s.t;
        morphObjects(*scene, 0, 1, 2, 2.0f);
        const Point3& p = scene->objects[2].faces[1].corner[0];
        EXPECT_FLOAT_EQ(p.x, 4 * s.f) << s.t;
        EXPECT_FLOAT_EQ(p.y, 8 * s.f) << s.t;
        EXPECT_FLOAT_EQ(p.z, -4 * s.f) << s.t;
    }
    // Shorter second or target objects limit the faces; bad indices change nothing.
    allocateFaces(scene->objects[1], 1);
    allocateFaces(scene->objects[2], 0);
    morphObjects(*scene, 0, 1, 2, 2.0f);
    morphObjects(*scene, 0, 1, 600, 2.0f);
    morphObjects(*scene, -1, 1, 2, 2.0f);
    EXPECT_TRUE(scene->objects[2].faces.empty());
}

TEST(Animation, ScaleAndRotation)
{
    auto scene = std::make_unique<Scene>();
    scene->lastObject = 0;
    SceneObject& o = scene->objects[0];
    allocateFaces(o, 1);
    addFace(o, {1, 2, 3}, {-4, 5, -6}, {0.1f, 0.2f, 0.3f});
    o.position = {7, 8, 9};
    scaleObject(*scene, 0, 0.8f);
    EXPECT_FLOAT_EQ(o.faces[0].corner[1].y, 4.0f);
    scaleObject(*scene, 0, 1.25f);
    EXPECT_NEAR(o.faces[0].corner[1].x, -4, 1e-6);
    EXPECT_NEAR(o.faces[0].corner[2].z, 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(o.position.x, 7); // the pivot is not scaled
    scaleObject(*scene, 500, 2.0f);    // no such object: nothing happens
    scaleObject(*scene, -1, 2.0f);
    setObjectRotation(o, 30, 0, 1, 0);
    EXPECT_FLOAT_EQ(o.angle, 30);
    EXPECT_FLOAT_EQ(o.axis.y, 1);
}
