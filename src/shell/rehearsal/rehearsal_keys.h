// The rehearsal's keys, besides the show's own (Escape, C, R, 1). Jumps only ask
// (rehearsal_seek.h): a burst of keys moves one target. Main thread.
#pragma once

#include <string>

struct KeyLatches;

// The keys as the panel, --help and the README list them.
extern const char rehearsalKeys[];

// Applies a key going down; false when it is not one of the rehearsal's own.
bool handleRehearsalKey(int key, KeyLatches& latches);

// Says something the person asked about (a jump that has nowhere to go, a loop set): on
// standard error as "rehearse: TEXT" and for a few seconds in the panel.
void say(const std::string& text);
