// The names and size limits of the show's own files, defined once for the show, its tools and its
// tests.
#pragma once

#include <cstdint>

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

// The largest files the show reads, checked before anything is allocated; the tools hold the
// show's files to the same limits. The show's archive is about 6 MiB and its largest member, a
// scene, 1.4 MiB. A member limit of 64 MiB leaves room for scenes and pictures over forty times
// larger while capping one extraction at 64 MiB of member bytes (plus its packed copy when
// compressed); the archive limit of 256 MiB keeps the whole archive, read once per run, well
// below what the show needs for its textures.
inline constexpr uint64_t archiveSizeLimit = uint64_t(256) << 20;
inline constexpr uint64_t memberSizeLimit = uint64_t(64) << 20;
