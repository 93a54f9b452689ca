// The rehearsal's keys, besides the show's own (Escape, C, R, 1): Space pauses and plays on,
// Left/Right step 1 s (with Shift 10 s), Page Up/Page Down go to the previous/next scene change,
// Home to the start, Tab shows and hides the panel. Jumps only ask (rehearsal_seek.h): a burst of
// keys moves one target. Main thread.
#pragma once

struct KeyLatches;

// Applies a key going down; false when it is not one of the rehearsal's own.
bool handleRehearsalKey(int key, KeyLatches& latches);
