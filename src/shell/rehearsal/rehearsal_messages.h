// The rehearsal's problems: every message of the show while rehearsing (a box in the show)
// becomes a line in the panel and on standard error instead, never a modal window, and is never
// held back by the show's repeat limit: each reload reports afresh. A message already listed
// since the last reload is not listed again (a frame that fails fails in every frame).
//
// Lines read "FILE:LINE: text" where the file and line are known. Main thread only.
#pragma once

#include "check/finding.h"

#include <string>
#include <vector>

// Until the panel is there (loading the show), the show's messages are printed on standard
// error as "rehearse: TEXT", never shown in a box.
void printStartMessages();
// From now on the show's messages go to the panel and standard error (and not to the screen).
void catchRehearsalMessages();
// Back to the show's own way of showing them.
void releaseRehearsalMessages();

// Adds one problem, printed at once as "rehearse: TEXT" on standard error; `seconds` is the show
// time it concerns (negative: none).
void addProblem(const std::string& text, double seconds = -1);
// Adds what a check found: listed as "FILE:LINE: level: text" with FILE as the folder holds it,
// and printed bare in the same form on standard error with the folder's path before FILE
// ("myshow/timing.txt:82: error: ..."), so that an editor or terminal can jump to it.
void addFinding(const Finding& finding);
// Forgets the listed problems (a reload starts afresh).
void clearProblems();

// Messages the show produced since the last takeCaughtMessages (while caught).
std::vector<std::string> takeCaughtMessages();
// Lists the messages caught and not yet taken as problems.
void listCaughtMessages();

// One line per message: line breaks and tabs as blanks, runs of blanks as one.
std::string oneLine(const std::string& text);

// The 1-based lines of `text` whose content each of `quoted` is (the first one that is; 0 when
// none is), matched in one pass over the text. Trailing line breaks do not count.
std::vector<int> findScriptLines(const std::string& text, const std::vector<std::string>& quoted);
