// The show at any moment: rebuilds everything the frames before a time leave behind (the scene
// number, the timeline's closed events and driven values, the recipes' own state, the scenes'
// cameras and objects, the GL state the recipes leave, the random generator, and the picture
// where a recipe draws over the frame before) on the frame grid of a capture at a given rate.
//
// It starts from the nearest checkpoint at or before the time (director/checkpoints.h; frame 0
// at least) and plays the frames after it without showing them, at the offline clock's exact
// times, so the next frame drawn is the one a capture from 0 draws there. Frames whose picture
// no later frame shows are played with the rasteriser discarding (or, without GL 3.0, drawn into
// a small corner of the same aspect): the recipes' state does not depend on what reaches the
// pixels. The last ones, from the latest two frames in a row that clear the whole picture (or
// from the checkpoint, which holds the picture), are drawn at full size and presented. As it
// passes, it keeps a checkpoint every `checkpointInterval` frames.
//
// Main thread, GL context current, after the asset stage (which keeps the start copies this
// starts from). A replay checks `stopRequested` between frames and gives up when it is set.
#pragma once

// Called after each full-size replayed frame: the shell presents it (swaps buffers) so that the
// buffers hold what they hold after the same frames of a capture.
using PresentFrame = void (*)();

// Frames between two checkpoints a replay keeps as it passes.
constexpr long long checkpointInterval = 15;

// Asked between replayed frames; a replay that finds it true stops where it is and returns -1.
// Null: never stop.
using StopRequested = bool (*)();
extern StopRequested stopRequested;

// The frame of the grid at fps that a rebuild at `seconds` lands on: the first at or after it
// (seconds x fps, rounded to the nearest frame).
long long frameAtSeconds(double seconds, double fps);

// Plays frames up to n-1 at fps, where frame n is frameAtSeconds(seconds, fps), starting from the
// nearest checkpoint (the store is begun on this grid if it is not yet). Afterwards demoTime is
// that of frame n-1 (0 when n is 0); the caller's clock goes on from `seconds`. Returns the number
// of frames replayed (those after the checkpoint), or -1 when stopRequested ended it early.
long long rebuildShowAt(double seconds, double fps, PresentFrame present);

// Plays frames from..to-1, the state standing at frame `from`: unseen where frame `to` or a later
// one shows nothing of them, at full size (presented) otherwise, and keeps checkpoints on the
// way. The rehearsal uses it to stay on the grid. False when stopRequested ended it early.
// With `keepPicture` false every frame is played unseen (the picture of a recipe drawing over
// the frame before is then not a capture's, and no checkpoint keeps it): the rehearsal's way to
// stay with the music when it cannot draw the opening fast enough.
bool playFrames(long long from, long long to, double fps, PresentFrame present, bool keepPicture = true);

// Plays frames from..k-1 as playFrames does, then draws frame k at full size (for the caller to
// present), keeping its checkpoint where one is due. False when stopRequested ended it early.
bool playUpTo(long long from, long long k, double fps, bool keepPicture = true);

// The last frame of the grid at fps whose time is at or before `ms` of the music.
long long frameAtOrBefore(int ms, double fps);

// Whether the scene number's recipe draws over the frame before (leaves part of it on screen).
bool drawsOverFrameBefore(int sceneNumber);

// The show's length in seconds: the music's, or the timing script's last event if that ends
// later (at least 1). After the soundtrack is open.
double showLength();
