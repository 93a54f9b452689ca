/*
 * Turns key presses into jumps, loop ends, bookmarks and go-to input for the rehearsal. Nothing is
 * drawn or rebuilt here: a key that moves the playhead works out a target in seconds, mostly from
 * seekBase(), and hands it to askSeek. While the go-to box is open, handleRehearsalKey sends every
 * key to typeGoto; otherwise it returns false for keys it does not know, and takeEvents then
 * offers those to the show. Loop, bookmarks and typed text live in the shared rehearsal state.
 */
#include "shell/rehearsal/rehearsal_keys.h"

#include "director/rebuild.h"
#include "platform/panel.h"
#include "shell/rehearsal/rehearsal_grid.h"
#include "shell/rehearsal/rehearsal_layout.h"
#include "shell/rehearsal/rehearsal_seek.h"
#include "shell/rehearsal/rehearsal_speed.h"
#include "shell/rehearsal/rehearsal_state.h"
#include "shell/show.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Written by hand beside the switch in handleRehearsalKey, so a key changed there has to be
// changed here as well.
const char rehearsalKeys[] =
    "  Space        pause / play on\n"
    "  Left, Right  1 s back / on (with Shift 10 s)\n"
    "  , .          one frame back / on\n"
    "  [ ]          one beat back / on (with Shift one bar)\n"
    "  Page Up/Down previous / next scene change;  Home  the start\n"
    "  A, B         loop start / end at the playhead (both set: looping);  L  loop off / on\n"
    "               (Shift+L clears it)\n"
    "  S            speed 1x, 1/2x, 1/4x (the music is muted below 1x)\n"
    "  G            go to a time or bar (typed: 95.5, 1:35.5, bar 48)\n"
    "  M            bookmark at the playhead (again: remove);  N  next bookmark (Shift+N previous)\n"
    "  F2           next picture size that fits the screen (Shift+F2 previous)\n"
    "  Tab          show / hide the panel\n"
    "  Mouse        click the ruler, a marker or a problem to go there; right-drag on the ruler sets the\n"
    "               loop; the wheel zooms the ruler; hover shows pictures, scenes and script lines\n"
    "  C, R, 1, Escape as in the show\n";

void say(const std::string& text)
{
    std::fprintf(stderr, "rehearse: %s\n", text.c_str());
    rehearsal.status = text;
    rehearsal.statusAt = RehearsalClock::now();
}

// Puts one loop end at the playhead; -1 stands for an end that is not set. The end just set wins:
// if the loop would be empty or reversed, the other end is dropped. With A at 10 s and B at 20 s,
// pressing A at 25 s clears B, turns looping off and asks for B again.
static void setLoopEnd(bool start)
{
    const double now = seekBase();
    (start ? rehearsal.loopA : rehearsal.loopB) = now;
    if (rehearsal.loopA >= 0 && rehearsal.loopB >= 0 && rehearsal.loopB <= rehearsal.loopA)
        (start ? rehearsal.loopB : rehearsal.loopA) = -1;
    rehearsal.loopOn = rehearsal.loopA >= 0 && rehearsal.loopB > rehearsal.loopA;
    char text[96];
    if (rehearsal.loopOn)
        std::snprintf(text, sizeof text, "loop %.2f s to %.2f s", rehearsal.loopA, rehearsal.loopB);
    else
        std::snprintf(text, sizeof text, "loop %s at %.2f s (set %s too)", start ? "start" : "end", now, start ? "B" : "A");
    say(text);
}

static void toggleBookmark()
{
    // On the frame grid, where going to it lands, so that it reads the same both ways.
    const double now = double(frameAtSeconds(seekBase(), rehearsalFps)) / rehearsalFps;
    auto& marks = rehearsal.bookmarks;
    // 0.05 s is one and a half frames at 30 fps, so a press one frame beside a bookmark removes it
    // instead of adding a second one.
    auto near = std::find_if(marks.begin(), marks.end(), [&](double t) { return std::fabs(t - now) < 0.05; });
    char text[64];
    if (near != marks.end()) {
        std::snprintf(text, sizeof text, "bookmark at %.2f s removed", *near);
        marks.erase(near);
    } else {
        // Keeps the list in ascending order, which goToBookmark needs: it takes the first match
        // from either end as the nearest.
        marks.insert(std::upper_bound(marks.begin(), marks.end(), now), now);
        std::snprintf(text, sizeof text, "bookmark at %.2f s", now);
    }
    ++rehearsal.panelVersion;
    say(text);
}

static void goToBookmark(bool forward)
{
    const double from = seekBase();
    const auto& marks = rehearsal.bookmarks;
    if (forward) {
        // The 0.02 s margin is less than a frame at 30 fps. It passes over the bookmark the
        // playhead stands on, so repeated presses move along the list.
        auto it = std::find_if(marks.begin(), marks.end(), [&](double t) { return t > from + 0.02; });
        if (it != marks.end()) return askSeek(*it);
    } else {
        auto it = std::find_if(marks.rbegin(), marks.rend(), [&](double t) { return t < from - 0.02; });
        if (it != marks.rend()) return askSeek(*it);
    }
    say(marks.empty() ? "no bookmarks yet (M sets one)" : forward ? "no bookmark after this" : "no bookmark before this");
}

// Shared by Enter and Escape. Clearing the text here is what makes the next G start with an empty
// box.
static void closeGoto()
{
    rehearsal.gotoOpen = false;
    rehearsal.gotoText.clear();
    platformPanelTyping(false);
}

// A key while the go-to box is open: it edits the text, Enter goes, Escape cancels.
static void typeGoto(int key)
{
    const bool shift = keys[0x10];
    std::string& text = rehearsal.gotoText;
    // takeEvents ends the rehearsal on a later key press if keys[27] is still set once the box is
    // closed, so the flag is cleared here.
    if (key == 27) {
        keys[27] = false; // cancels the typing, not the rehearsal
        return closeGoto();
    }
    // The box closes whether or not the text could be read. The message has to be put together
    // first, since closeGoto empties the text it quotes.
    if (key == 0x0D) {
        double seconds = 0;
        if (parseGoto(text, rehearsal.beatSeconds, rehearsal.beatsPerBar, &seconds))
            askSeek(seconds);
        else
            say("go to: cannot read \"" + text + "\" (seconds, mm:ss or bar N)");
        return closeGoto();
    }
    if (key == 0x08) {
        if (!text.empty()) text.pop_back();
        return;
    }
    // Tested after Escape, Enter and Backspace, so a full box can still be corrected, sent or
    // cancelled.
    if (text.size() >= 24) return;
    // Key codes are not characters: letters arrive as capitals and are stored in lower case, and
    // the colon is a shifted key. Keys outside this list are swallowed. Any letter may be typed;
    // parseGoto decides on Enter what makes sense.
    if (key >= '0' && key <= '9' && !shift) text += char(key);
    else if (key >= 'A' && key <= 'Z') text += char(key - 'A' + 'a');
    else if (key == 0xBE) text += '.';
    else if (key == 0xBA && shift) text += ':';
    else if (key == 0x20) text += ' ';
}

// Returns true when the key is used up, even if it had no effect, such as L without a loop. Shift
// is read from the held-key table, not from the event.
bool handleRehearsalKey(int key, KeyLatches& latches)
{
    const bool shift = keys[0x10];
    if (rehearsal.gotoOpen) {
        typeGoto(key);
        return true;
    }
    switch (key) {
    case 0x20: togglePause(); return true;                          // Space
    case 0x25: askSeek(seekBase() - (shift ? 10 : 1)); return true; // Left
    case 0x27: askSeek(seekBase() + (shift ? 10 : 1)); return true; // Right
    case 0xBC: askSeek(seekBase() - 1 / rehearsalFps); return true; // ,
    case 0xBE: askSeek(seekBase() + 1 / rehearsalFps); return true; // .
    case 0xDB:                                                       // [
    case 0xDD:                                                       // ]
        // Shift widens the step from one beat to a bar's worth of beats; gridStep stops at 0 going
        // back.
        askSeek(gridStep(seekBase(), shift ? rehearsal.beatsPerBar : 1, key == 0xDD ? 1 : -1));
        return true;
    case 0x21:                                                       // Page Up
    case 0x22:                                                       // Page Down
        // Nowhere to go is said on standard error by the ask; the panel says it too.
        if (!askSceneChange(key == 0x22)) {
            rehearsal.status = key == 0x22 ? "no scene change after this" : "no scene change before this";
            rehearsal.statusAt = RehearsalClock::now();
        }
        return true;
    case 0x24: askSeek(0); return true;                             // Home
    case 0x09:                                                       // Tab
        rehearsal.panelShown = !rehearsal.panelShown;
        layOutWindow();
        return true;
    case 'A': setLoopEnd(true); return true;
    case 'B': setLoopEnd(false); return true;
    case 'L':
        if (shift) {
            // Both ends go back to -1, the value the loop tests read as not set.
            rehearsal.loopA = rehearsal.loopB = -1;
            rehearsal.loopOn = false;
            say("loop cleared");
        } else if (rehearsal.loopA >= 0 && rehearsal.loopB > rehearsal.loopA) {
            // Only the switch flips; the ends stay, so a second L brings the same loop back.
            rehearsal.loopOn = !rehearsal.loopOn;
            say(rehearsal.loopOn ? "loop on" : "loop off");
        } else {
            say("no loop yet: A and B set its ends");
        }
        return true;
    case 'S': cycleSpeed(); return true;
    case 'G':
        // The G itself is not typed, because the box opens only after the test for it above.
        rehearsal.gotoOpen = true;
        platformPanelTyping(true);
        return true;
    case 'M': toggleBookmark(); return true;
    case 'N': goToBookmark(!shift); return true;
    case 113: switchResolution(shift ? -1 : 1); return true;        // F2
    case 'R':
        // The next scene change in the order of the presses, as in the show, with the state
        // rebuilt there so that a press that goes backwards shows the right scene too.
        if (!latches.r) {
            // While the latch is set, further R events ask for no new seek. The time comes in
            // milliseconds, so 12500 becomes 12.5 s, and a negative one means there is nothing to
            // seek to.
            const int ms = takeNextSceneSeek();
            if (ms >= 0) askSeek(ms * 0.001);
            latches.r = true;
        }
        return true;
    // Leaves the key to takeEvents, which passes it on to handleShowKeys.
    default: return false;
    }
}
