/*
 * Finds where a scene node stands in world space by walking from it up its parents and multiplying
 * their local transforms. For an animated pose each node's channel is looked up by name and its
 * scaling, rotation and position keys are sampled separately, then rebuilt into one local matrix.
 * Nothing is cached, so a call repeats the search and the sampling.
 */
#include "node_animation.h"

namespace {

// Index of the last key at or before the time, or 0 when the time lies before the first key or
// there are none. Keys must ascend in time. With keys at 0, 10 and 20, time 15 gives 1.
template <typename Key>
size_t keyBefore(const Key* keys, unsigned count, double time)
{
    size_t i = 0;
    while (i + 1 < count && keys[i + 1].mTime <= time) ++i;
    return i;
}

aiVector3D sampleVector(const aiVectorKey* keys, unsigned count, double time, const aiVector3D& fallback)
{
    if (!count) return fallback;
    const size_t i = keyBefore(keys, count, time);
    // Outside the keyed range the first or last value holds. Past this line the time lies strictly
    // between two keys, so the division below cannot be by zero, even with keys of equal time.
    if (i + 1 >= count || time <= keys[i].mTime) return keys[i].mValue;
    const double f = (time - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime);
    return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * ai_real(f);
}

aiQuaternion sampleRotation(const aiQuatKey* keys, unsigned count, double time, const aiQuaternion& fallback)
{
    if (!count) return fallback;
    const size_t i = keyBefore(keys, count, time);
    if (i + 1 >= count || time <= keys[i].mTime) return keys[i].mValue;
    const double f = (time - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime);
    aiQuaternion q;
    aiQuaternion::Interpolate(q, keys[i].mValue, keys[i + 1].mValue, ai_real(f));
    return q.Normalize();
}

} // namespace

aiMatrix4x4 worldOf(const aiNode* node)
{
    aiMatrix4x4 m;
    // Each parent is multiplied on the left, so a point goes through the node's own transform
    // first and the root's last.
    for (; node; node = node->mParent) m = node->mTransformation * m;
    return m;
}

const aiNodeAnim* channelOf(const aiAnimation* animation, const aiNode* node)
{
    for (unsigned c = 0; c < animation->mNumChannels; ++c)
        if (animation->mChannels[c]->mNodeName == node->mName) return animation->mChannels[c];
    return nullptr;
}

// The node's world transform at `ticks` of the animation: every node of its chain that the
// animation moves takes its sampled transform, the others their rest transform.
aiMatrix4x4 worldAt(const aiNode* node, const aiAnimation* animation, double ticks)
{
    aiMatrix4x4 m;
    for (; node; node = node->mParent) {
        aiMatrix4x4 local = node->mTransformation;
        if (const aiNodeAnim* ch = animation ? channelOf(animation, node) : nullptr) {
            aiVector3D scaling, position;
            aiQuaternion rotation;
            // The rest transform is split so that a track without keys falls back to its own part
            // of it.
            local.Decompose(scaling, rotation, position);
            local = aiMatrix4x4(sampleVector(ch->mScalingKeys, ch->mNumScalingKeys, ticks, scaling),
                                sampleRotation(ch->mRotationKeys, ch->mNumRotationKeys, ticks, rotation),
                                sampleVector(ch->mPositionKeys, ch->mNumPositionKeys, ticks, position));
        }
        m = local * m;
    }
    return m;
}

// The first animation that moves the node or one of its parents.
const aiAnimation* animationOf(const aiScene* scene, const aiNode* node)
{
    for (unsigned a = 0; a < scene->mNumAnimations; ++a)
        for (const aiNode* n = node; n; n = n->mParent)
            if (channelOf(scene->mAnimations[a], n)) return scene->mAnimations[a];
    return nullptr;
}
