// Playback at half and quarter speed. The music cannot be slowed without changing its pitch, so
// below full speed it is muted: the stream is held, and the rehearsal moves its position on by the
// wall clock times the speed. Jumps move the position as at full speed; the slow clock goes on
// from wherever the position stands. Main thread only.
#pragma once

// The next speed of 1, 1/2, 1/4 (and back to 1).
void cycleSpeed();
// Moves the music's position on at a slow speed; nothing at full speed or while paused.
void tickSlowClock();
// Pauses or plays on, at any speed.
void togglePause();
// Whether the rehearsal stands still (the person paused it).
bool playbackPaused();
