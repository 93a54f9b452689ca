// The rehearsal's musical grid: beats and bars from the show's tempo, for the ruler, the beat
// and bar steps and the go-to box. Bar 1 starts at 0 s.
#pragma once

#include <string>
#include <vector>

// The tempo in beats per minute (4/4) that puts the most of the given scene changes on a bar
// line, from 60 to 200; on a tie the one nearest 120. 120 when there are no changes after 0.
double tempoFromSceneChanges(const std::vector<double>& changes);

// Sets the rehearsal's grid from --bpm, else from the playing script's scene changes.
void updateGrid();

// The next grid line strictly after `from` (direction > 0) or before it (direction < 0), every
// `beats` beats (1: beats, beatsPerBar: bars).
double gridStep(double from, int beats, int direction);

// "bar B beat b" (1-based) of a time.
std::string barAndBeat(double seconds);

// What the go-to box understands: seconds ("95.5"), minutes and seconds ("1:35.5") or a bar
// ("bar 48", "b48"). False for anything else, or a time that is not finite or negative.
bool parseGoto(const std::string& text, double beatSeconds, int beatsPerBar, double* seconds);
