// The veils over the scene changes. Each cut takes one look, chosen by what the music does there:
// the drops crash hardest and flash, warm light swelling into the crash and flaring out wider as
// it clears; the gentle changes sink into a thin mist and clear slowly; the rest dip into mist.
// Every ramp starts on a beat (the beat before the cut, or the cut itself); a ramp that is to
// start later begins below 0 (nothing drawn) and one that is to end sooner ends below 0, so the
// veils rise in the last part of that beat and are gone well before the half second after the
// cut, at any frame rate.
#include "cut_transitions.h"

#include <cstdio>

#include "bake.h"
#include "text_line.h"

namespace {
constexpr double beat = barSeconds / 4;

// dark and light: the two pictures' strengths at the cut; rise: how long before the cut the veil
// starts to come up; clear: how long after it, it is gone; size: the light's size at the cut;
// grow: how much wider it is when it has cleared (1: it stays). The glow's tile always reaches
// well past the frame's corners (a veil): at size 0.95 its bright middle fills the middle of the
// frame, a flash; at 1.5 it lies almost evenly over the frame, a mist.
struct CutLook {
    double at, dark, light, rise, clear, size, grow;
};
// A flash on the drops, a thin mist on the gentle changes, a mist dip elsewhere. The light is a
// little stronger than the dark, so the frame mixes towards a pale warm mist, lifting the dark
// scenes more than the light ones, and the two sides of a cut meet in it. The flash into the
// tunnel comes out of the build's pale sky: more of it is mixed away, so its middle stops short
// of white.
constexpr CutLook flash(double at, double dark) { return {at, dark, 0.75, 0.45, 0.5, 0.95, 1.4}; }
constexpr CutLook thinMist(double at) { return {at, 0.35, 0.45, 0.5, 0.5, 1.5, 1.0}; }
constexpr CutLook mist(double at) { return {at, 0.55, 0.7, 0.5, 0.45, 1.5, 1.1}; }
constexpr CutLook cutLooks[] = {flash(24, 0.15), mist(40),  mist(56),  mist(72),  thinMist(88), mist(104),
                                flash(120, 0.5), mist(152), mist(168), mist(192), thinMist(222)};

// The dark's size: its tile covers the frame.
constexpr double darkSize = 0.8;

// Picture p's strength over one transition: from the beat before the cut up to `peak` at the
// cut, starting `rise` before it, and from the cut back to nothing `clear` after it.
void veil(std::string& s, int p, const CutLook& look, double peak)
{
    if (peak <= 0) return;
    const double from = look.at - beat, after = beat;
    // Aimed so the ramp crosses 0 `rise` before the cut and `clear` after it.
    const double startAt = -peak * (beat - look.rise) / look.rise;
    const double endAt = -peak * (after - look.clear) / look.clear;
    appendLine(s, "picalpha %d : %g : %g / %g - %g", p, from, beat, startAt, peak);
    appendLine(s, "picalpha %d : %g : %g / %g - %g", p, look.at, after, peak, endAt);
    appendLine(s, "picdisplay %d : %g : %g", p, from, beat + after + 0.05);
}
} // namespace

std::string cutVeilCreation()
{
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "# %d, %d: the veils over the scene changes, copies of the dark and of the kick's glow\n"
                  "+copyobject %d : %d\n+copyobject %d : %d\n",
                  cutDarkPicture, cutLightPicture, cutDarkPicture, cutDarkSource, cutLightPicture, cutLightSource);
    return buf;
}

std::string cutVeilPlaces()
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "+picpos %d : 0 / 0\n+picpos %d : 0 / 0\n", cutDarkPicture, cutLightPicture);
    return buf;
}

std::string cutTransitions()
{
    std::string s = "# ---- the scene changes: a dip into mist or a flash over the last beat before each cut,\n"
                    "#      clearing over the first beat after it\n";
    for (const CutLook& look : cutLooks) {
        const double from = look.at - beat, to = look.at + beat + 0.05;
        // Sizes held over the whole display (a ramp acts only strictly inside its window); the
        // light widens from the cut as it clears.
        appendLine(s, "picsize %d : %g : %g / %g - %g", cutDarkPicture, from - 0.1, to - from + 0.2, darkSize, darkSize);
        appendLine(s, "picsize %d : %g : %g / %g - %g", cutLightPicture, from - 0.1, to - from + 0.2, look.size,
             look.size);
        if (look.grow != 1)
            appendLine(s, "picsize %d : %g : %g / %g - %g", cutLightPicture, look.at, look.clear, look.size,
                 look.size * look.grow);
        veil(s, cutDarkPicture, look, look.dark);
        veil(s, cutLightPicture, look, look.light);
    }
    return s;
}
