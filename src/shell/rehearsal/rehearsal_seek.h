// Jumps in the rehearsal. Every jump rebuilds the show's state at its target from the nearest
// checkpoint (director/rebuild.h) with the music held, then moves the music there, so the
// frame shown next is the one a capture from 0 shows at that time. Jumps asked for faster than
// they are made fold into one target: the keys move the target, one rebuild reaches it.
// Main thread, GL context current.
#pragma once

// Asks for a jump to `seconds` (clamped to the show); replaces any jump still waiting.
void askSeek(double seconds);
// Where a relative jump starts from: the target of the jump waiting, else the music's position.
double seekBase();
// Asks for a jump to the next (or previous) scene change of the playing script, from seekBase.
// Within half a second after a change, backwards goes to the one before it. False when there is
// none that way.
bool askSceneChange(bool forward);
// Makes the jump waiting, if any. False when a request to end came in during the rebuild.
bool makeWaitingSeek();
// Rebuilds the state at the current music time (after a reload), the music held meanwhile.
// False when a request to end came in during it.
bool rebuildHere();
