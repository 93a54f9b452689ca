// Rehearsal: the show in a window over a folder of unpacked members, for the person making it.
//
// The frame loop of `rovoza --rehearse DIR`. Its frames lie on the frame grid of a capture at
// 30 fps (frames the window had no time to show are played unseen), so the state each frame
// leaves is the one a capture from 0 has there, and the checkpoints kept on the way let a jump
// rebuild any moment from the nearest one before it. Keys: rehearsal_keys.h; live reload of the
// folder's files: rehearsal_reload.h; the panel and the held frame of a pause:
// rehearsal_panel.h; the show's messages go to the panel and standard error, never to a modal
// window (rehearsal_messages.h). Escape, the close box, SIGINT and SIGTERM end it, also in the
// middle of a rebuild.
//
// Every jump and reload prints one line on standard error once the frame at the new time is
// drawn: "rehearse: 12.00 s scene 7". Main thread, after the asset stage, soundtrack started.
#pragma once

// Before the show loads: the folder's check, listed for the panel and printed on standard error
// (so a show that cannot start says why); the show's messages go to standard error, never to a
// box.
void prepareRehearsal();

// Runs until Escape, the close box, SIGINT or SIGTERM; returns the exit code (0). *frameCount
// counts the frames presented.
int runRehearsal(int* frameCount);
