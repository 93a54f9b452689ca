// Where a node of an assimp scene is: its world transform at rest, and at any time of an
// animation (position and scaling keys interpolated linearly, rotations spherically, the node's
// rest transform for whatever the animation leaves alone, parents included).
#pragma once

#include <assimp/anim.h>
#include <assimp/scene.h>

aiMatrix4x4 worldOf(const aiNode* node);
// The node's world transform at `ticks` of the animation (null: at rest).
aiMatrix4x4 worldAt(const aiNode* node, const aiAnimation* animation, double ticks);
// The first animation of the scene that moves the node or one of its parents; null when none.
const aiAnimation* animationOf(const aiScene* scene, const aiNode* node);
// The animation's channel of the node; null when it does not move it.
const aiNodeAnim* channelOf(const aiAnimation* animation, const aiNode* node);
