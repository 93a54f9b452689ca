// Checkpoints of the show: everything a frame carries into the next, kept at frames of one frame
// grid, so that the show can be rebuilt at any frame by putting back the nearest checkpoint
// before it and playing only the frames after it.
//
// A checkpoint of frame k is the state in which frame k starts: the played values of the show
// state (state/show_state.h), every scene's motion against the scene as loaded, the GL state
// the frames before left (director/gl_state_record.h) and, where frame k draws over the picture
// before it, the colour buffer. The store holds one grid (frames per second) at a time; frame 0
// is kept from beginCheckpoints on and never forgotten but by a new beginning.
//
// Owns the store (module state here). Main thread, GL context current.
#pragma once

#include "director/gl_state_record.h"
#include "scene/scene_motion.h"
#include "state/show_state.h"

#include <cstddef>
#include <functional>
#include <vector>

struct ShowCheckpoint {
    long long frame = 0; // frames 0 .. frame-1 have been played
    PlayedValues values;
    std::vector<SceneMotion> scenes; // one per scene file of the running order
    GlStateRecord gl;
    std::vector<unsigned char> pixels; // RGB, bottom row first; empty where frame clears it all
    int width = 0, height = 0;
};

// Starts a store on the grid of fps frames a second, with the current state as frame 0's (the
// show state and the scenes are rewound first; the GL state and the picture are taken as they
// are, as the first frame finds them).
void beginCheckpoints(double fps);
// The grid of the store; 0 before beginCheckpoints.
double checkpointFps();
// Keeps the current state as the checkpoint of `frame` (with the picture when `withPixels`),
// replacing one kept there before.
void keepCheckpoint(long long frame, bool withPixels);
// The checkpoint with the greatest frame at or before `frame` (frame 0's at least, once begun);
// null before beginCheckpoints.
const ShowCheckpoint* checkpointAtOrBefore(long long frame);
// Puts the state back as the checkpoint holds it (the picture too, where it holds one).
void putCheckpoint(const ShowCheckpoint& checkpoint);
// Forgets every checkpoint after `frame` (frame 0's stays): what an edit changes from there on.
void forgetCheckpointsAfter(long long frame);
// Forgets the checkpoints holding a picture (but frame 0's): what a changed picture makes stale.
void forgetPictureCheckpoints();
// Lets `edit` change every checkpoint kept (but frame 0's, which holds no played values): an
// edit that keeps the checkpoints before it carries them over to the edited show.
void editCheckpoints(const std::function<void(ShowCheckpoint&)>& edit);
// The first frame of the grid at or after `seconds` (a checkpoint of a later frame has played
// a frame at or after it).
long long firstFrameAtOrAfter(double seconds);
// Forgets every checkpoint and the grid (after a change that reaches back to frame 0, such as
// a scene file, the next beginCheckpoints starts afresh).
void forgetCheckpoints();
// Checkpoints kept and the bytes they hold (for the panel and the benchmarks).
size_t checkpointCount();
size_t checkpointBytes();
