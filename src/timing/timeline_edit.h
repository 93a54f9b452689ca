// An edited timing script against the one playing: from when on the two play differently, and
// a state of the old one, played up to a time before that, as the same state of the new one.
// The rehearsal keeps the checkpoints before an edit this way instead of playing them again.
//
// Two timelines play alike up to a time t when the events between the part they share from the
// start of the file and the part they share from its end (the lines the edit changed, in
// either) are still untouched at t: each starts after t and is not a jitter (which moves its
// picture from the first frame on); and when every picture object that differs is driven only
// by such events. Main thread; no GL.
#pragma once

#include "state/show_types.h"

// The earliest time in seconds at which `before` and `edited` (both as the parser left them)
// can play differently; +infinity when they cannot.
double firstDifference(const Timeline& before, const Timeline& edited);

// `played`, a state of `before` at a time before firstDifference(before, edited), as the state
// of `edited` at that time: what has closed or jumped, and the pictures' driven values, carried
// over.
Timeline carryOver(const Timeline& played, const Timeline& before, const Timeline& edited);
