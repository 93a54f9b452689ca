// Mesh drawing: scene objects in OpenGL 1.1 immediate mode, and display lists of them.
//
// drawObject draws one object with one material at the object's position and rotation. The
// material's flags decide the look: per-vertex diffuse colour, texture (tiled and scrolled by
// texScrollU/texScrollV, or from the object's face map), wire (one line strip through every
// corner of every face), reflection (a second, additive pass with sphere-mapped coordinates),
// translucency by alpha and additive blending. No normals are sent: the show draws unlit.
//
// buildDisplayLists compiles drawObject once per object into the list the reader named
// (object.displayList); the scroll offsets and texture names in force at that moment are baked
// in. drawObjectList turns the modelview matrix by the object's rotation, which stays on the
// matrix, and calls the list.
//
// GL state left behind by drawObject, on purpose (the next draw inherits it): blending off;
// GL_TEXTURE_2D enabled after any textured or reflective material (never disabled here);
// depth function GL_LEQUAL after a reflective material; depth writes on; the current colour.
//
// Owns the globals texScrollU and texScrollV (texture-coordinate offsets, written by the scene
// recipes before they draw). Needs the current GL context; main thread only. Angles in degrees.
#pragma once

#include "state/show_state.h"

#include "scene/scene.h"


void drawObject(const SceneObject& object, const Material& material);
// The object's triangles (or line strip) between one glBegin and glEnd; used by drawObject.
void drawObjectFaces(const SceneObject& object, const Material& material);
void buildDisplayLists(const Scene& scene);
void drawObjectList(const SceneObject& object);
// Loads every textured material's bitmap (and then its reflection bitmap) from the data archive
// into the next texture slots, in material order, and records the slots.
void loadSceneTextures(Scene& scene);
// The material an object refers to; a neutral default one when the reference is out of range.
const Material& objectMaterial(const Scene& scene, const SceneObject& object);
