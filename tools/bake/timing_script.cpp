// "timing.txt": when each scene starts and how the text pictures come and go.
//
// The scene changes sit on bar lines of the 120 BPM soundtrack (one bar = 2 s) and are the same
// table the music's sections are built from (showSections). Picture objects are numbered by
// their creation lines, 1, 2, 3, ... in file order, so the number each line writes is the
// number the events use.
#include "bake.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

const std::vector<ShowSection>& showSections()
{
    static const std::vector<ShowSection> sections = {
        {0, 7, "intro: inside the orchard torus, the logo"},
        {24, 1, "part A: under the canopy"},
        {40, 2, "part A: the wobble press over the orchard hills"},
        {56, 6, "part B: a bloom drawn three times"},
        {72, 9, "part B: morphing blossom before the dusk sky"},
        {88, 8, "breakdown: the seed pod and its glow"},
        {104, 10, "build: spheres in a dome of mist"},
        {120, 5, "climax: the tunnel"},
        {152, 11, "part C: the comet"},
        {168, 15, "part C: the starlit grove"},
        {192, 17, "greetings: the knot of lights"},
        {222, 18, "outro: thanks for watching"},
    };
    return sections;
}

namespace {
struct Script {
    std::string s;
    void line(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        char buf[160];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        s += buf;
        s += '\n';
    }
    void blank() { s += '\n'; }
};

// A pulse of the glow sprites' size: at its largest on the beat, shrinking over the bar.
void dotPulse(Script& t, float at)
{
    t.line("dotsize %g : 1.8 / 0.05 - 0", double(at));
}

std::string scriptText()
{
    Script t;
    t.line("# rovoza: timing script. Times in seconds of the soundtrack (120 BPM, a bar is 2 s).");
    t.line("# Picture objects are numbered by their creation lines in file order.");
    t.blank();
    t.line("# ---- scene order: every change on a bar line, the same bars as the music's sections");
    for (const ShowSection& s : showSections()) t.line("changescene %d : %g", s.scene, double(s.start));
    t.blank();

    t.line("# ---- pictures (tiles from slot 66 on: 1024x256 = 4 tiles, 512x256 = 2, 256x256 = 1)");
    t.line("# 1, 2: subtitle of the intro and the canopy's title, light letters cut in by their masks");
    t.line("+createmaskedobject 1 : mistymask.jpg / misty.jpg");
    t.line("+createmaskedobject 2 : canopymask.jpg / canopy.jpg");
    t.line("# 3: the press's title, dark ink multiplied into the light sky");
    t.line("+createobject 3 : press.jpg - 1");
    t.line("# 4: glowing word over the dusky bloom background, added");
    t.line("+createobject 4 : bloom.jpg - 2");
    t.line("# 5: credits card, blended with its opacity");
    t.line("+createobject 5 : credits.jpg - 0");
    t.line("# 6: a turning rosette (one tile: only one-tile pictures turn, a wider one would split");
    t.line("#    at its tile seams, each tile turning about its own centre)");
    t.line("+createobject 6 : emblem.jpg - 1");
    t.line("# 7, 8: the tunnel's shaking word, and a copy of it for the second break");
    t.line("+createobject 7 : faster.jpg - 1");
    t.line("+copyobject 8 : 7");
    t.line("# 9: title of the comet, in the white sky above it");
    t.line("+createobject 9 : tails.jpg - 1");
    t.line("# 10 to 15: greetings, cut in by their masks");
    t.line("+createmaskedobject 10 : greetmask.jpg / greet.jpg");
    t.line("+createmaskedobject 11 : greet1mask.jpg / greet1.jpg");
    t.line("+createmaskedobject 12 : greet2mask.jpg / greet2.jpg");
    t.line("+createmaskedobject 13 : greet3mask.jpg / greet3.jpg");
    t.line("+createmaskedobject 14 : greet4mask.jpg / greet4.jpg");
    t.line("+createmaskedobject 15 : greet5mask.jpg / greet5.jpg");
    t.blank();

    t.line("# ---- places: x, y of the centre of the first tile; the screen spans -0.552..0.552 by");
    t.line("#      -0.414..0.414, and every title keeps 5 %% of it clear: |x| <= 0.497, |y| <= 0.373");
    t.line("+picpos 1 : -0.3 / -0.2");
    t.line("+picpos 2 : -0.18 / 0.25");
    t.line("+picpos 3 : -0.33 / 0.21");
    t.line("+picpos 4 : -0.16 / -0.2");
    t.line("+picpos 5 : -0.16 / -0.2");
    t.line("+picpos 6 : -0.28 / 0.16");
    t.line("+picpos 7 : -0.12 / 0.22");
    t.line("+picpos 8 : -0.1 / -0.22");
    t.line("+picpos 9 : -0.3 / 0.25");
    t.line("+picpos 10 : -0.39 / 0.26");
    for (int g = 11; g <= 15; ++g) t.line("+picpos %d : -0.21 / -0.25", g);
    t.blank();

    t.line("# Every picture comes and goes on a beat (0.5 s), most on a bar line (2 s).");
    t.line("# Sizes are held by a ramp over the whole display (a ramp acts only strictly inside its");
    t.line("# interval), so every frame of the display sees them, however few frames there are.");
    t.line("# A picture that grows keeps its middle in place: x moves left by three tile steps.");
    t.line("# ---- intro (0-24): the subtitle grows from 0.1 to 0.115 per tile");
    t.line("#      (ramps come before the display line, so they reach the screen in the same frame)");
    t.line("picsize 1 : 6 : 4 / 0.1 - 0.115");
    t.line("picmovex 1 : 6 : 4 / 0 - 0.045");
    t.line("picmovey 1 : 18 : 4 / 0 - 0.04");
    t.line("picdisplay 1 : 6 : 16");
    t.blank();

    t.line("# ---- under the canopy (24-40): the title zooms in over the leaves and rests");
    t.line("picsize 2 : 26 : 1 / 0.06 - 0.1");
    t.line("picmovex 2 : 26 : 1 / 0 - 0.12");
    t.line("picsize 2 : 27 : 11.1 / 0.1 - 0.1");
    t.line("picdisplay 2 : 26 : 12");
    t.blank();

    t.line("# ---- the cider press (40-56): the title drops in a little from above");
    t.line("picsize 3 : 41.9 : 12.1 / 0.11 - 0.11");
    t.line("picmovey 3 : 42 : 2 / 0.04 - 0");
    t.line("picdisplay 3 : 42 : 12");
    t.blank();

    t.line("# ---- in bloom (56-72): fades in out of a blur, fades out");
    t.line("picsize 4 : 57.9 : 13.1 / 0.16 - 0.16");
    t.line("picalpha 4 : 58 : 2 / 0 - 1");
    t.line("picblur 4 : 58 : 4 / 0 - 1");
    t.line("picalpha 4 : 69 : 2 / 1 - 0");
    t.line("picdisplay 4 : 58 : 13");
    t.blank();

    t.line("# ---- credits (72-88): the card fades in, rests, fades out");
    t.line("picsize 5 : 73.9 : 12.1 / 0.16 - 0.16");
    t.line("picalpha 5 : 74 : 1.5 / 0 - 0.92");
    t.line("picalpha 5 : 84.5 : 1.5 / 0.92 - 0");
    t.line("picdisplay 5 : 74 : 12");
    t.blank();

    t.line("# ---- build (104-120): the rosette turns a full round and grows into the climax");
    t.line("picrota 6 : 104 : 16 / 0 - 360");
    t.line("picsize 6 : 104 : 16 / 0.08 - 0.14");
    t.line("picdisplay 6 : 104 : 16");
    t.blank();

    t.line("# ---- climax (120-152): the word shakes where the tunnel races, twice, from the beat");
    t.line("#      before the camera's speed-ups at 132.06 and 137.55");
    t.line("picsize 7 : 131.9 : 5.4 / 0.12 - 0.12");
    t.line("picwackel 7 : 132 : 5.2 / 0.0625 : 70");
    t.line("picdisplay 7 : 132 : 5.2");
    t.line("picsize 8 : 137.4 : 2.4 / 0.1 - 0.1");
    t.line("picwackel 8 : 137.5 : 2.2 / 0.0625 : 50");
    t.line("picdisplay 8 : 137.5 : 2.2");
    t.line("cameraschwingx 144 : 8 / 0 - 1");
    t.blank();

    t.line("# ---- comet (152-168): the title drifts right a little in the sky above the comet");
    t.line("picsize 9 : 152.9 : 13.1 / 0.1 - 0.1");
    t.line("picmovex 9 : 154 : 12 / 0 - -0.08");
    t.line("picdisplay 9 : 154 : 12");
    t.blank();

    t.line("# ---- starlit grove (168-192): the three stars rise and fall with the phrases");
    t.line("starmove 0 : 168 : 8 / 0 - 0.3");
    t.line("starmove 1 : 168 : 8 / 0.2 - 0.05");
    t.line("starmove 2 : 168 : 8 / 0.3 - 0.15");
    t.line("starmove 0 : 176 : 8 / 0.3 - 0.1");
    t.line("starmove 1 : 176 : 8 / 0.05 - 0.35");
    t.line("starmove 2 : 176 : 8 / 0.15 - 0.3");
    t.line("starmove 0 : 184 : 8 / 0.1 - 0.2");
    t.line("starmove 1 : 184 : 8 / 0.35 - 0.2");
    t.line("starmove 2 : 184 : 8 / 0.3 - 0.05");
    t.blank();

    t.line("# ---- greetings (192-222): the header stays at the top; below the knot of lights one");
    t.line("#      greeting after another zooms in, every three bars, all at one size;");
    t.line("#      the glow cloud of the knot pulses on every bar's first kick");
    t.line("picsize 10 : 191.9 : 30.2 / 0.1 - 0.1");
    t.line("picdisplay 10 : 192 : 30");
    for (int g = 0; g < 5; ++g) {
        float start = 192.0f + 6.0f * float(g);
        t.line("picsize %d : %g : 0.5 / 0.07 - 0.1", 11 + g, double(start));
        t.line("picmovex %d : %g : 0.5 / 0 - 0.09", 11 + g, double(start));
        t.line("picsize %d : %g : 5.1 / 0.1 - 0.1", 11 + g, double(start + 0.5f));
        t.line("picdisplay %d : %g : 5.5", 11 + g, double(start));
    }
    for (int bar = 0; bar < 15; ++bar) dotPulse(t, 192.0f + 2.0f * float(bar));
    t.blank();
    t.line("# ---- outro (222-): the closing picture; the music fades out by 240");
    return t.s;
}
} // namespace

std::vector<std::string> timingPictureNames()
{
    std::vector<std::string> names;
    std::string text = scriptText();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        char a[64] = {}, b[64] = {};
        int n = 0, m = 0;
        if (std::sscanf(line.c_str(), "+createobject %d : %63s - %d", &n, a, &m) == 3) names.push_back(a);
        else if (std::sscanf(line.c_str(), "+createmaskedobject %d : %63s / %63s", &n, a, b) == 3) {
            names.push_back(a);
            names.push_back(b);
        }
    }
    return names;
}

bool bakeTimingScript(std::vector<Member>& out)
{
    std::string text = scriptText();
    out.push_back({"timing.txt", std::vector<unsigned char>(text.begin(), text.end())});
    return true;
}
