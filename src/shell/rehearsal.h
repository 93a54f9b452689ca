// Rehearsal: the show in a window over a folder of unpacked members, for the person making it.
//
// The frame loop of `rovoza --rehearse DIR`. Besides the show's keys (Escape, C, R, 1) it
// pauses (Space), steps (Left/Right 1 s, with Shift 10 s), jumps between scene changes (Page
// Up/Down) and to the start (Home); every jump rebuilds the show's state at the target by
// replaying the frames before it and moves the music there. Twice a second it looks at the
// files in the working directory (the rehearsal folder): a changed timing script, scene file or
// picture is loaded again and the state rebuilt at the current time, the music playing on. A
// script or scene with problems is not taken: its messages go to the panel and to standard
// error, and the last good version keeps playing. Tab shows and hides the panel (time, scene,
// fps, the timeline strip, which seeks when clicked).
//
// Every jump and reload prints one line on standard error once the frame at the new time is
// drawn: "rehearse: 12.00 s scene 7". Main thread, after the asset stage, soundtrack started.
#pragma once

// Runs until Escape or the close box; returns the exit code (0). *frameCount counts the frames.
int runRehearsal(int* frameCount);

// "mm:ss.cc" of a time in seconds (negative times read as 0).
void formatClock(char* out, int size, double seconds);
// The 1-based line of `text` whose content is `line` (first match), 0 when none is.
int findScriptLine(const char* text, const char* line);
