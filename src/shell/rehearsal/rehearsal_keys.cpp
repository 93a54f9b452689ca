#include "shell/rehearsal/rehearsal_keys.h"

#include "shell/rehearsal/rehearsal_seek.h"
#include "shell/rehearsal/rehearsal_state.h"
#include "shell/show.h"
#include "sound/soundtrack.h"

#include <cstdio>

bool handleRehearsalKey(int key, KeyLatches& latches)
{
    const bool shift = keys[0x10];
    switch (key) {
    case 0x20: // Space
        pauseSoundtrack(!soundtrackPaused());
        std::fprintf(stderr, "rehearse: %s at %.2f s\n", soundtrackPaused() ? "paused" : "playing", musicTime());
        return true;
    case 0x25: askSeek(seekBase() - (shift ? 10 : 1)); return true; // Left
    case 0x27: askSeek(seekBase() + (shift ? 10 : 1)); return true; // Right
    case 0x21: askSceneChange(false); return true;                  // Page Up
    case 0x22: askSceneChange(true); return true;                   // Page Down
    case 0x24: askSeek(0); return true;                             // Home
    case 0x09: rehearsal.panelShown = !rehearsal.panelShown; return true; // Tab
    case 'R':
        // The next scene change in the order of the presses, as in the show, with the state
        // rebuilt there so that a press that goes backwards shows the right scene too.
        if (!latches.r) {
            const int ms = takeNextSceneSeek();
            if (ms >= 0) askSeek(ms * 0.001);
            latches.r = true;
        }
        return true;
    default: return false;
    }
}
