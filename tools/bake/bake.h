// rovoza-bake: makes the show's own data from code, the same bytes on every run.
//
// What it owns: the eleven scene files (ASE text under ".bla"), every picture (JPEG), the timing
// script and the soundtrack (MP3), and packing the archive members into demo.dat.
// Globals: none; every step returns its files as Member records, which bake_main.cpp writes out
// through bake_output.h.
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

// The names of the show's files and its default password, as the show reads them.
#include "state/show_files.h"

// One file the show reads from the archive (or, for the soundtrack, from disk).
struct Member {
    std::string name;
    std::vector<unsigned char> bytes;
};

// The soundtrack's parts. A part lies under one or more consecutive sections; where its second
// section starts, the music changes within the part (parts A, B and C).
enum class MusicPart { intro, partA, partB, breakdown, build, climax, partC, greetings, outro };
const char* musicPartName(MusicPart part);

// The show's sections, one per scene change: its start (seconds, on a bar line of the 120 BPM
// soundtrack), the scene number it shows and the part of the music under it. The timing script's
// scene changes and picture cues and the soundtrack's arrangement are all built from this one
// table (sections.cpp), so moving a section is one edit there.
struct ShowSection {
    float start;
    int scene;
    MusicPart part;
    const char* what;
};
const std::vector<ShowSection>& showSections();
inline constexpr float showLength = 242.0f; // soundtrack length in seconds
inline constexpr double barSeconds = 2.0;   // 120 BPM, four beats a bar
// The show closes its stream at 238 s; the closing picture is black, and the music's fade silent,
// from here, so the last second the audience sees and hears is one of black silence.
inline constexpr double closingBlack = double(showLength) - barSeconds - 3.5;
// The picsize two full-frame pictures are laid out for, so the pictures and the timing script
// that shows them agree: the opening's logo light and the greetings' night.
inline constexpr float logoGlowSize = 0.8f, nightSize = 0.8f;
// Where the greetings' knot of lights turns on the screen, in pixels of a 1024 x 768 frame: the
// night's window opens there, on the canopy's bark ring's opening, and the swirl turns about it.
inline constexpr float knotScreenX = 508, knotScreenY = 400;
// The shells of the dome's planet halo: the scene nests them, and the halo's picture holds one
// band of rows for each, shell k drawn with band k.
inline constexpr int haloShells = 24;
// The section that shows scene `scene` (its first, should it come twice); null when none does.
const ShowSection* sectionOfScene(int scene);
// Where a section ends: the next section's start, or the end of the soundtrack.
double sectionEnd(const ShowSection& section);
// The table's own rules: starts on bar lines, increasing from 0, every part one run of
// consecutive sections, every scene number one the running order has a recipe for and every
// recipe shown. Prints what is wrong; false then.
bool checkShowSections();

// A stretch of the show in seconds, [from, to).
struct Span {
    double from, to;
};
// The tunnel's races: the speed windows of the running order where the eye runs faster than a
// path segment a second, in order. The music rests between one race and the next and accents
// every window's bounds; the timing script shakes its "faster" word through them.
inline constexpr float raceEyeSeconds = 1.0f;
std::vector<Span> tunnelRaces();
// The beats the groove's kick plays on, in seconds, in order (the accents on the tunnel's speed
// windows aside): the timing script pulses its lights on them.
std::vector<double> kickTimes();

// What the soundtrack does at which time, recorded while it is arranged, so that a check can
// hold it against the timing script: where the arrangement changes (a part begins, or a part's
// second section), every crash cymbal, and the stretches where drums, bass and lead rest.
struct MusicChange {
    double at;
    MusicPart part;
    bool secondSection; // the change within a part where its second section starts
};
struct SoundtrackCues {
    std::vector<MusicChange> changes;
    std::vector<double> crashes;
    std::vector<Span> rests; // found to the millisecond
    // The mastered mix: its length in sample frames, the first kick's time, and 2048 mono
    // samples from 10 ms before it (from frame excerptFrom), as a decoder should give them back.
    size_t frames = 0;
    double firstKick = -1;
    size_t excerptFrom = 0;
    std::vector<float> excerpt;
};

// Scenes (scenes.cpp): the eleven ".bla" files and the textures their materials name.
bool bakeScenes(std::vector<Member>& out);
// Pictures (pictures.cpp): the 23 fixed pictures and the timing script's pictures.
bool bakePictures(std::vector<Member>& out);
// Timing script (timing_script.cpp): "timing.txt".
bool bakeTimingScript(std::vector<Member>& out);
// Names of the pictures timing.txt loads, in the order it loads them (for the picture step).
std::vector<std::string> timingPictureNames();
// Soundtrack (music.cpp): synthesised and encoded to MP3; `cues` receives what it does when.
bool bakeSoundtrack(Member& out, SoundtrackCues& cues);
// Archive (pack.cpp): packs the members into one archive with the show's password.
bool packArchive(const std::vector<Member>& members, std::vector<unsigned char>& archive);

// Deterministic noise: a hash of integers to [0, 1), and a small seeded generator.
float bakeHash(int32_t a, int32_t b = 0, int32_t c = 0);
struct BakeRandom {
    uint64_t state;
    explicit BakeRandom(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next();
    float uniform();                    // [0, 1)
    float range(float lo, float hi);    // [lo, hi)
};
