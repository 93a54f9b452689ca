// rovoza-bake: makes the show's own data from code, the same bytes on every run.
//
// What it owns: the eleven scene files (ASE text under ".bla"), every picture (JPEG), the timing
// script and the soundtrack (MP3), and packing the archive members into demo.dat.
// Globals: none; every step returns its files as Member records, which bake_main.cpp writes out.
// Who calls it: the program rovoza-bake (tools/bake/bake_main.cpp), from scripts/make-data.
// Threads: one. Units: scene lengths in normalised scene units (largest coordinate 1, y up),
// times in seconds of the soundtrack, picture sizes in pixels.
//
// Determinism: nothing reads the clock or an unseeded generator; every pseudo-random value comes
// from bakeHash/BakeRandom with a fixed seed, so the same program gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One file the show reads from the archive (or, for the soundtrack, from disk).
struct Member {
    std::string name;
    std::vector<unsigned char> bytes;
};

// The archive password the show uses by default.
inline constexpr const char* bakePassword = "mapletrunk42";
// The soundtrack's file name, read by the show from its working directory.
inline constexpr const char* soundtrackFileName = "vell-misty_orchards.mp3";

// Scene-change times of the show (seconds) and the scene number that starts at each; the timing
// script and the music's sections are both built from this one table.
struct ShowSection {
    float start;
    int scene;
    const char* what;
};
const std::vector<ShowSection>& showSections();
inline constexpr float showLength = 242.0f; // soundtrack length in seconds

// Scenes (scenes.cpp): the eleven ".bla" files and the textures their materials name.
bool bakeScenes(std::vector<Member>& out);
// Pictures (pictures.cpp): the 23 fixed pictures and the timing script's pictures.
bool bakePictures(std::vector<Member>& out);
// Timing script (timing_script.cpp): "timing.txt".
bool bakeTimingScript(std::vector<Member>& out);
// Names of the pictures timing.txt loads, in the order it loads them (for the picture step).
std::vector<std::string> timingPictureNames();
// Soundtrack (music.cpp): synthesised and encoded to MP3.
bool bakeSoundtrack(Member& out);
// Archive (pack.cpp): writes the members into one archive file with the show's password.
bool packArchive(const std::string& path, const std::vector<Member>& members);

// Deterministic noise: a hash of integers to [0, 1), and a small seeded generator.
float bakeHash(int32_t a, int32_t b = 0, int32_t c = 0);
struct BakeRandom {
    uint64_t state;
    explicit BakeRandom(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next();
    float uniform();                    // [0, 1)
    float range(float lo, float hi);    // [lo, hi)
};
