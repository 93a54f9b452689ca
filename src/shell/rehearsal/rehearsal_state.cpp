/*
 * Holds the one shared rehearsal state and converts stream milliseconds to seconds.
 */
#include "shell/rehearsal/rehearsal_state.h"

#include "sound/soundtrack.h"

Rehearsal rehearsal;

double musicTime() { return streamTimeMs() * 0.001; }
