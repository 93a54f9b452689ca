// The show's sections: which scene starts when, and which part of the music lies under it. The
// timing script writes its scene changes and places its pictures from this table, and the
// soundtrack's arrangement finds its parts, its changes within a part and its crashes in it.
#include "bake.h"

#include <cmath>
#include <cstdio>

#include "director/running_order.h"

// The table is built on the first call and handed out by reference, so pointers into it stay valid
// for the rest of the run; sectionOfScene and sectionEnd depend on that. Rows must stay in order
// of start time, because a section ends where the next row begins.
const std::vector<ShowSection>& showSections()
{
    using enum MusicPart;
    static const std::vector<ShowSection> sections = {
        {0, 7, intro, "intro: inside the orchard torus, the logo"},
        {24, 1, partA, "part A: under the canopy"},
        {40, 2, partA, "part A: the wobble press over the orchard hills"},
        {56, 6, partB, "part B: a bloom drawn three times"},
        {72, 9, partB, "part B: morphing blossom before the dusk sky"},
        {88, 8, breakdown, "breakdown: the seed pod and its glow"},
        {104, 10, build, "build: spheres in a dome of mist"},
        {120, 5, climax, "climax: the tunnel"},
        {152, 11, partC, "part C: the comet"},
        {168, 15, partC, "part C: the starlit grove"},
        {192, 17, greetings, "greetings: the knot of lights"},
        {222, 18, outro, "outro: thanks for watching"},
    };
    return sections;
}

const char* musicPartName(MusicPart part)
{
    // With no default case, a compiler can warn when a new part lacks its name. A value outside
    // the enum ends at "?".
    switch (part) {
    case MusicPart::intro: return "intro";
    case MusicPart::partA: return "partA";
    case MusicPart::partB: return "partB";
    case MusicPart::breakdown: return "breakdown";
    case MusicPart::build: return "build";
    case MusicPart::climax: return "climax";
    case MusicPart::partC: return "partC";
    case MusicPart::greetings: return "greetings";
    case MusicPart::outro: return "outro";
    }
    return "?";
}

const ShowSection* sectionOfScene(int scene)
{
    // Loops by reference so that the returned pointer is to the table's own row, as sectionEnd
    // needs. If a scene had two rows, the first would win.
    for (const ShowSection& s : showSections())
        if (s.scene == scene) return &s;
    return nullptr;
}

double sectionEnd(const ShowSection& section)
{
    const std::vector<ShowSection>& all = showSections();
    // Finds the row by address, not by content: a copy of a section matches nothing and gets
    // showLength, just as the last row does. For the row at 24 the result is 40.
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (&all[i] == &section) return all[i + 1].start;
    return showLength;
}

bool checkShowSections()
{
    const std::vector<ShowSection>& all = showSections();
    bool ok = !all.empty() && all.front().start == 0;
    if (!ok) std::fprintf(stderr, "rovoza-bake: the first section does not start at 0\n");
    for (size_t i = 0; i < all.size(); ++i) {
        const ShowSection& s = all[i];
        const double bars = double(s.start) / barSeconds;
        // With a bar of 2 s, a start at 222 makes 111 whole bars and passes; 223 would make 111.5
        // and fail.
        if (bars != std::floor(bars) || s.start >= showLength) {
            std::fprintf(stderr, "rovoza-bake: section at %g s is not on a bar line inside the soundtrack\n",
                         double(s.start));
            ok = false;
        }
        if (i > 0 && s.start <= all[i - 1].start) {
            std::fprintf(stderr, "rovoza-bake: section at %g s does not come after the one before\n", double(s.start));
            ok = false;
        }
        if (!findRecipe(s.scene)) {
            std::fprintf(stderr, "rovoza-bake: section at %g s shows scene %d, which has no recipe\n",
                         double(s.start), s.scene);
            ok = false;
        }
        // A part that comes back after another would make two runs the arrangement cannot tell
        // apart.
        for (size_t j = 0; j + 1 < i; ++j)
            if (all[j].part == s.part && all[i - 1].part != s.part) {
                std::fprintf(stderr, "rovoza-bake: the music's part %s comes back at %g s\n",
                             musicPartName(s.part), double(s.start));
                ok = false;
                break;
            }
    }
    // Walks the enum by number, so a new part is checked only if its value lies between intro and
    // outro.
    for (int p = int(MusicPart::intro); p <= int(MusicPart::outro); ++p) {
        bool found = false;
        for (const ShowSection& s : all) found = found || s.part == MusicPart(p);
        if (!found) {
            std::fprintf(stderr, "rovoza-bake: no section plays the music's part %s\n", musicPartName(MusicPart(p)));
            ok = false;
        }
    }
    // The reverse of the findRecipe check above: together they hold the table and the recipes to
    // the same set of scenes.
    for (const Recipe& r : recipes)
        if (!sectionOfScene(r.number)) {
            std::fprintf(stderr, "rovoza-bake: scene %d (%s) is never shown\n", r.number, r.title);
            ok = false;
        }
    return ok;
}

std::vector<Span> tunnelRaces()
{
    // Keeps the order of tunnelWindows, since the timing script picks races by index: the first
    // two for one word, the third for its copy. The limit itself does not count as a race.
    std::vector<Span> races;
    for (const TunnelWindow& w : tunnelWindows)
        if (w.eyeSeconds < raceEyeSeconds) races.push_back({w.from, w.to});
    return races;
}
