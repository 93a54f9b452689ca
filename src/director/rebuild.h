// The show at any moment: rebuilds everything the frames before a time leave behind (the scene
// number, the timeline's closed events and driven values, the recipes' statics, the scenes'
// cameras and objects, the GL state the recipes leave, the random generator) by playing the
// show from 0 to that time without showing it, frame by frame at a given frame rate.
//
// The frames replayed are those a capture from 0 at that frame rate draws before the time, at
// the offline clock's exact times, so the next frame drawn is the one such a capture draws
// there. Most of them are played with the rasteriser discarding (or, without GL 3.0, drawn into
// a small corner of the same aspect): the recipes' state does not depend on what reaches the
// pixels. The last ones, from the latest two frames in a row that clear the whole picture, are
// drawn at full size and presented, because a recipe that draws over the frame before shows what
// they left. Main thread, GL context current, after the asset stage (which keeps the start
// copies this starts from).
#pragma once

// Called after each full-size replayed frame: the shell presents it (swaps buffers) so that the
// buffers hold what they hold after the same frames of a capture.
using PresentFrame = void (*)();

// Plays frames 0 .. n-1 at fps, where frame n is the first at or after `seconds` (n = seconds x
// fps, rounded to the nearest frame). Afterwards demoTime is that of frame n-1 (0 when n is 0);
// the caller's clock goes on from `seconds`. Returns the number of frames replayed.
long long rebuildShowAt(double seconds, double fps, PresentFrame present);

