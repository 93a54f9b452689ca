// The one way the show ends the process from inside start-up or a reader.
//
// Readers below the shell (a scene file or the timing script that cannot be opened) and the
// shell's own start-up failures end the process with exitProcess instead of std::exit, so that
// the desktop gets its display mode back and the sound device is closed on every path. The
// shell registers its own teardown (window, capture, pending message summaries) with
// setExitCleanup; the SDL layer registers its shutdown (sound device, then SDL itself) with
// setExitShutdown as soon as it starts anything, so that it runs whether or not the shell did.
// Nothing here depends on SDL: the tools end through the same function. Main thread only.
#pragma once

using ExitCleanup = void (*)();

// Runs once, first thing in exitProcess. nullptr removes it.
void setExitCleanup(ExitCleanup cleanup);

// Runs after the cleanup: the platform layer's shutdown. nullptr removes it.
void setExitShutdown(ExitCleanup shutdown);

// Runs the registered cleanup, then the registered shutdown (the SDL layer's closes the sound
// device, so that the audio thread is stopped before static destructors free what it reads, and
// shuts SDL down, which also gives every display its desktop mode back), and ends the process
// with `code`. A call made from inside the cleanup skips straight to the shutdown.
[[noreturn]] void exitProcess(int code);
