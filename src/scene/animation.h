// Mesh animation and deformation, driven by the scene recipes once per frame and timed by
// demoTime (seconds of soundtrack).
//
// - setObjectRotation: the angle (degrees) and axis an object is drawn with.
// - moveCameraEye / moveCameraTarget: the camera's eye or target travels along a shape's
//   vertices, one segment of `duration` seconds after the other, around a closed loop (the
//   first segment runs from vertex 1 to 2; after the last vertex the path closes back to 0).
//   A segment ends on the first call more than `duration` seconds after it began (strict
//   comparison), and each call advances at most one segment. A new eye duration starts a new
//   segment at once; a new target duration only changes the speed of the running segment.
// - morphObjects: one object's triangles become a blend of two others', the blend factor rising
//   from 0 to 1 over `period` seconds and falling back over the next; the cycle belongs to the
//   scene.
// - scaleObject: scales an object's triangles in place (repeated calls compound).
//
// All four change the scene records directly; changes persist. Shapes with fewer vertices than
// a path needs and objects with fewer faces than a morph needs are handled inside their arrays.
// Reads the sound clock's global demoTime. Main thread only.
#pragma once

#include "scene/scene.h"
#include "state/show_state.h" // demoTime

void setObjectRotation(SceneObject& object, float angle, float x, float y, float z);
void moveCameraEye(Camera& camera, const Shape& shape, float duration);
void moveCameraTarget(Camera& camera, const Shape& shape, float duration);
void morphObjects(Scene& scene, int first, int second, int target, float period);
void scaleObject(Scene& scene, int index, float factor);
