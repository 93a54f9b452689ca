// The names of the show's own files, defined once for the show, its tools and its tests.
#pragma once

// The data archive, opened from the working directory (or the rehearsal folder).
inline constexpr const char* archiveFileName = "demo.dat";
// The password the show's members are packed with unless --password says otherwise. A setting
// with this default, not a key the program depends on: any archive packed with the same
// password plays.
inline constexpr const char* defaultArchivePassword = "mapletrunk42";
// The soundtrack, read whole from beside the archive.
inline constexpr const char* soundtrackFileName = "vell-misty_orchards.mp3";
// The timing script inside the archive.
inline constexpr const char* timingScriptFileName = "timing.txt";
