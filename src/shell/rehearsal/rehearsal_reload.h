// Live reload: the folder's files are looked at every `pollIntervalMs`; a timing script, scene
// file or picture that changed is read again and, when it has no problem, replaces the one
// playing. A file is read only once its last change is `settleMs` old, and is read again on a
// later look when it changed while it was read (an editor rewriting it in place), so no file is
// ever taken half-written. A file with problems is not taken: the last good version plays on,
// and its problems (with file and line) go to the panel and standard error.
//
// Main thread, GL context current, after the asset stage.
#pragma once

constexpr int pollIntervalMs = 100;
constexpr int settleMs = 150;

// Remembers the folder's files as they are now (the rehearsal's start).
void watchFolder();
// Checks the whole folder as `rovoza-tool check` does and lists every finding in the panel and on
// standard error, each with the show time it concerns (the rehearsal's start).
void checkWholeFolder();
// Looks at the folder and reloads what changed; true when something was taken. The checkpoints
// from the earliest time a taken change reaches back to are forgotten here (those before it are
// carried over to the edited show); the caller rebuilds the state at the current time.
bool reloadChangedFiles();
