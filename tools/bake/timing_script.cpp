// "timing.txt": when each scene starts and how the text pictures come and go.
//
// The scene changes are the show's sections (showSections), the same table the music's parts are
// built from, and every picture cue is written relative to the start of the section it belongs
// to, so the pictures move with their scene. Picture objects are numbered by their creation
// lines, 1, 2, 3, ... in file order, so the number each line writes is the number the events use.
#include "bake.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cut_transitions.h"
#include "text_line.h"
#include "director/running_order.h"

namespace {
constexpr double beatSeconds = barSeconds / 4;

// The show changes its scene after drawing the frame at a scene change, so that frame still shows
// the scene before. A picture that comes or goes with a scene change is therefore shown from, and
// kept until, a moment after it: captures at 30 and 60 frames a second, whose frames fall on the
// changes, show it only over its own scene, and live frames mostly so. The moment is under a
// frame at 60 fps and well within a beat's slack.
constexpr double cutLag = 0.01;
double withScene(double t)
{
    for (const ShowSection& s : showSections())
        if (std::fabs(t - double(s.start)) < 1e-6) return t + cutLag;
    return t;
}

struct Script {
    std::string s;
    void line(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list ap;
        va_start(ap, fmt);
        appendLineV(s, fmt, ap);
        va_end(ap);
    }
    void blank() { s += '\n'; }
    // Shows picture n over [start, start + length), its ends moved past a scene change they fall on.
    void display(int n, double start, double length)
    {
        const double from = withScene(start), until = withScene(start + length);
        line("picdisplay %d : %g : %g", n, from, until - from);
    }
};

// The glow sprites' size in the greetings: a base size that widens the knot's lights into one
// ribbon, swelling to its widest on each kick and back by the next beat (the greetings' kicks
// are a second apart). Both ramps start on a beat; the swell is spread over half a second either
// side of the kick, so the ribbon breathes with the beat and never jumps. The base grows by
// dotGrowth each 8 s phrase, the ribbon fuller with each, stepping up within a swell's fall.
constexpr double dotBase = 0.2, dotSwell = 0.22, dotGrowth = 0.01, phraseSeconds = 8;
double dotBaseAt(double sceneStart, double t)
{
    return dotBase + dotGrowth * std::floor((t - sceneStart) / phraseSeconds + 1e-6);
}
void dotPulse(Script& t, double sceneStart, double kick)
{
    const double before = dotBaseAt(sceneStart, kick), peak = before + dotSwell;
    const double after = dotBaseAt(sceneStart, kick + 2 * beatSeconds);
    t.line("dotsize %g : %g / %g - %g", kick - beatSeconds, beatSeconds, before, peak);
    t.line("dotsize %g : %g / %g - %g", kick, beatSeconds, peak, after);
}

// Titles come and go on a beat with a quick ramp, three frames at 30 fps, never in one frame.
// Pictures whose blending takes an opacity (added, blended) fade; the masked and multiplied ones,
// whose blending ignores it, grow out of their first tile's centre and shrink back into it (a
// move to keep their middle could not be held: a move ramp starts from the picture's place and
// keeps the last offset it wrote, a third short of its end at 30 fps). The holds come first
// and cover the whole display, so every frame of it sees a size (a ramp acts only strictly
// inside its interval); the ramps written after them win where they overlap.
constexpr double titleRamp = 0.1;

// Picture `p` at `size`, from `from` (a beat) until `until` (a beat), where it starts to
// shrink away; growing in over `in` seconds and shrinking away over `out`.
void zoomTitle(Script& t, int p, double size, double from, double until, double in = titleRamp,
               double out = titleRamp)
{
    t.line("picsize %d : %g : %g / %g - %g", p, from - 0.1, until - from + out + 0.2, size, size);
    t.line("picsize %d : %g : %g / 0 - %g", p, from, in, size);
    t.line("picsize %d : %g : %g / %g - 0", p, until, out, size);
    t.display(p, from, until - from + out);
}

// Where one title hands over to the next in its place, the one shrinks away while the other
// grows in, both on the same beat: the ramps run over a few more frames than a title's own, so
// the two together change the frame no faster than one does alone, and they end apart, the
// shrinking one first, so the last steps of the two (each ramp leaves its last bit of the way to
// the frame after it) fall on different frames.
constexpr double handoverOut = 0.2, handoverIn = 0.4;

// How far a fade out runs past its end, so a frame on the end itself (the frame on a cut, which
// still draws the scene before) sees the picture all but gone, never the hold under the fade.
constexpr double fadePastEnd = 0.02;

// Picture `p`'s opacity over [from, from + length): up from 0 to `alpha` over the first `in`
// seconds, and back to 0 over the last `out` (none when 0). A hold at `alpha` covers the whole
// display under the fades, so every frame between them sees `alpha` at any frame rate, even one
// that no frame of a fade falls inside; the fades, written after it, win where they overlap. The
// hold starts with the display, not before: a picture another scene shows up to the same cut
// keeps that scene's opacity on the frame at the cut.
void fade(Script& t, int p, double alpha, double from, double length, double in, double out)
{
    t.line("picalpha %d : %g : %g / %g - %g", p, from, length + 0.1, alpha, alpha);
    t.line("picalpha %d : %g : %g / 0 - %g", p, from, in, alpha);
    if (out > 0) t.line("picalpha %d : %g : %g / %g - 0", p, from + length - out, out + fadePastEnd, alpha);
}

// Where scene `scene` starts and how long it runs, in seconds. Every scene the script places
// pictures in has a section (checkShowSections holds every recipe to one).
struct Stretch {
    double start, length;
};
Stretch sceneSpan(int scene)
{
    const ShowSection* s = sectionOfScene(scene);
    if (!s) return {0, 0};
    return {double(s->start), sectionEnd(*s) - double(s->start)};
}

// The beat at or before t, and the tenth of a second at or before t (with room for the rounding
// of times like 139.7, which a double holds a hair below).
double beatBefore(double t) { return std::floor(t / beatSeconds) * beatSeconds; }
double tenthBefore(double t) { return std::floor(t * 10 + 1e-6) / 10; }

// How the kick's light flashes in each scene the kick plays under. Mostly a broad soft glow
// reaching past the frame's corners (a veil over the whole frame), so a kick lifts the middle
// half of the frame by a few levels a frame, smoothly, rather than lighting one bright spot; it
// rises over three frames at 30 fps from just inside 30 ms before the kick (no one frame jumps
// by the whole flash) and falls evenly to nothing 0.3 s after its peak. Softer where the scene
// is light or moves a lot of its own, brighter in the calm dark ones. The tunnel keeps a small
// quick flash inside the frame's margins like a title, half up on the beat. The press has none:
// its swaying silk carries the beat, and any flash shimmers over its pale sky. Nor has the comet:
// the shafts of light drifting over its sky carry the drive, and its head brightens on the beats
// of its own.
struct PulseLook {
    int scene;
    float alpha, size;
    double lead = 0.028, rise = 0.1, fall = 0.3;
};
constexpr double broadPulse = 0.75;
constexpr PulseLook pulseLooks[] = {{1, 0.12f, broadPulse}, {6, 0.15f, broadPulse}, {9, 0.15f, broadPulse},
                                    {10, 0.14f, broadPulse}, {5, 0.2f, 0.36f, 0.025, 0.05, 0.3},
                                    {15, 0.14f, broadPulse}, {17, 0.3f, broadPulse}};

// The light over the scene on every kick. Each kick's fall is one straight ramp from 25 ms after
// the kick (every ramp starts on the beat), aimed through the peak: the rise, written after it,
// wins while it runs, and from its peak on the fall carries on below 0 (nothing added), so the
// frame is dark before the next kick at any frame rate. One display for each scene the kick plays
// under, from its first kick to its last.
void kickPulses(Script& t)
{
    const std::vector<double> kicks = kickTimes();
    t.line("# ---- the light on the kick: picture 18 flashes on every kick and dies out within the beat");
    for (const PulseLook& look : pulseLooks) {
        const Stretch at = sceneSpan(look.scene);
        std::vector<double> mine;
        for (double k : kicks)
            if (k >= at.start && k < at.start + at.length) mine.push_back(k);
        if (mine.empty()) continue;
        // A first kick on the scene change lights the new scene, not the last frame of the old.
        const double from = std::max(mine.front() - look.lead, withScene(at.start));
        const double length = mine.back() + beatSeconds - from;
        t.line("picsize 18 : %g : %g / %g - %g", from - 0.1, length + 0.2, look.size, look.size);
        const double a = look.alpha, peak = look.rise - look.lead, fallFrom = 0.025, fallLength = 0.4;
        const auto fallAt = [&](double dt) { return a * (1 - (dt - peak) / look.fall); };
        for (double k : mine) {
            t.line("picalpha 18 : %g : %g / %g - %g", k + fallFrom, fallLength, fallAt(fallFrom),
                   fallAt(fallFrom + fallLength));
            t.line("picalpha 18 : %g : %g / 0 - %g", k - look.lead, look.rise, a);
        }
        t.display(18, from, length);
    }
    t.blank();
}

// The tunnel's lights over its second half, the greetings' swirl of violet and rose turning as a
// veil over the whole frame (the tile reaches past its corners), its arms far broader than they
// move in a frame. While the eye stands between the third race and the hop (the music's riser)
// it gathers, turning faster and faster, and fades after the drop; from the drop a second one
// turns over the hop to the end, as the eye flies the same stretch again and again.
constexpr double tunnelLightSize = 0.75;
constexpr int tunnelRiserPicture = 28, tunnelWhirlPicture = 29;
void tunnelLights(Script& t, const std::vector<Span>& races, double sceneEnd)
{
    const double first = races[0].from, stand = races[2].to, drop = races[3].from, fall = 0.6;
    const int riser = tunnelRiserPicture, whirl = tunnelWhirlPicture;
    // Over the races it turns faint and steady on the show's clock: where the eye starts a new
    // segment it stands at one place for two frames, and the veil turning on hides that hold.
    const double veil = 0.55, veilIn = 1.0, veilTurn = 240;
    t.line("# the swirl turns faintly over the races (%g-%g), gathers while the eye stands", first, stand);
    t.line("#      (%g-%g) and fades out after the drop", stand, drop);
    t.line("picsize %d : %g : %g / %g - %g", riser, first - 0.1, drop + fall - first + 0.2, tunnelLightSize,
           tunnelLightSize);
    const double faster = beatBefore(stand + 2.0); // on a beat, as every ramp over a shown picture
    t.line("picrota %d : %g : %g / %g - 0", riser, first, stand - first, -veilTurn);
    t.line("picrota %d : %g : %g / 0 - 25", riser, stand, faster - stand);
    t.line("picrota %d : %g : %g / 25 - 70", riser, faster, drop - faster);
    t.line("picrota %d : %g : %g / 70 - 95", riser, drop, fall);
    t.line("picalpha %d : %g : %g / %g - %g", riser, first, stand - first + 0.1, veil, veil);
    t.line("picalpha %d : %g : %g / 0 - %g", riser, first, veilIn, veil);
    t.line("picalpha %d : %g : %g / 0.8 - 0.8", riser, stand, drop + fall - stand + 0.1);
    t.line("picalpha %d : %g : %g / %g - 0.8", riser, stand, drop - stand, veil);
    t.line("picalpha %d : %g : %g / 0.8 - 0", riser, drop, fall + fadePastEnd);
    t.display(riser, first, drop + fall - first);
    const double hop = sceneEnd - drop;
    t.line("# the whirl turns over the hop (%g-%g)", drop, sceneEnd);
    t.line("picsize %d : %g : %g / %g - %g", whirl, drop - 0.1, hop + 0.2, tunnelLightSize, tunnelLightSize);
    t.line("picrota %d : %g : %g / 0 - 540", whirl, drop, hop);
    fade(t, whirl, 0.8, drop, hop, 1.0, beatSeconds);
    t.display(whirl, drop, hop);
}

// The breakdown's shafts of light: four tiles side by side, each seedLightSize either way of its
// centre, as high as the frame; over the scene they travel seedLightTravel to the right, which
// leaves the frame covered from the first frame to the last.
constexpr double seedLightSize = 0.5, seedLightTravel = 2.5, seedLightLeft = -2.75;

// The breakdown's shafts (picture 20, free outside its scenes) as sun through the leaves, drawn
// at canopyShaftsSize, broader than the breakdown's and so softer for their speed, in `sweeps`
// sweeps over [from, from + length): in each the strip slides canopyShaftsTravel to the left of
// its place, as far as it goes while it still covers the frame, fast enough that the light
// changes by several levels a frame. A move ramp starts from the picture's place, so between
// sweeps the light fades out over a beat and back in over the next, jumping back while it is
// gone; it fades up over the first bar and away over the last, so neither cut carries it.
// Written before the titles' displays, so they light the scene under the letters.
constexpr double canopyShaftsSize = 1.0, canopyShaftsTravel = 3.6;
constexpr double canopyShaftsAlpha = 0.7, greetingShaftsAlpha = 0.5;
void canopyShafts(Script& t, double from, double length, double alpha, int sweeps)
{
    const double sweep = length / sweeps;
    t.line("picsize 20 : %g : %g / %g - %g", from - 0.1, length + 0.2, canopyShaftsSize, canopyShaftsSize);
    t.line("picalpha 20 : %g : %g / %g - %g", from - 0.1, length + 0.2, alpha, alpha);
    for (int i = 0; i < sweeps; ++i) {
        const double at = from + sweep * i;
        const double in = i == 0 ? barSeconds : beatSeconds, out = i + 1 == sweeps ? barSeconds : beatSeconds;
        t.line("picmovex 20 : %g : %g / 0 - %g", at, sweep, canopyShaftsTravel);
        t.line("picalpha 20 : %g : %g / 0 - %g", at, in, alpha);
        t.line("picalpha 20 : %g : %g / %g - 0", at + sweep - out, out + fadePastEnd, alpha);
    }
    t.display(20, from, length);
}

// The opening's shafts of dusk light: two tiles, duskShaftsSize either way of each centre, the
// strip's right end at 0.6; over the opening they travel duskShaftsTravel to the right, which
// leaves the frame covered from its first frame to its last.
constexpr double duskShaftsSize = 1.4, duskShaftsTravel = 4.3, duskShaftsLeft = 0.6 - 3 * duskShaftsSize;

// Seeds drifting off the seed head: the closing card's fireflies (picture 16, one tile, free
// until the outro) turn about the middle of the frame, wide enough that they ring the head and their tile covers the frame, so
// soft glows sail round it a pixel or so a frame. They fade in over the first bar and out over
// the last, so neither cut carries them, and stop short of white over the shafts of light.
constexpr double seedDriftSize = 0.7, seedDriftTurn = 110, seedDriftAlpha = 0.6;
void seedDrift(Script& t, Stretch at)
{
    t.line("#      seeds drift round the head, turning with it");
    t.line("picsize 16 : %g : %g / %g - %g", at.start - 0.1, at.length + 0.2, seedDriftSize, seedDriftSize * 1.06);
    t.line("picrota 16 : %g : %g / 0 - %g", at.start - 0.1, at.length + 0.2, seedDriftTurn);
    fade(t, 16, seedDriftAlpha, at.start, at.length, barSeconds, barSeconds);
    t.display(16, at.start, at.length);
}

// The titles of the seed head, the dome and the grove (two tiles each) stand at the lower right,
// clear of the subject each scene keeps in the middle: the right edge of their tiles and the
// lower one on the frame's margin (|x| <= 0.497, |y| <= 0.373), a little inside it.
struct CornerTitle {
    int picture, scene;
    double size;
};
constexpr CornerTitle cornerTitles[] = {{24, 8, 0.15}, {25, 10, 0.15}, {26, 15, 0.13}};
double cornerX(double size) { return 0.49 - 3 * size; }
double cornerY(double size) { return -0.37 + size; }

// The press's title (two tiles, two lines) at the upper right, its tiles' right and upper edges a
// little inside the margin, over the open sky beside the sheets, where its ink reads dark on light.
constexpr double pressTitleSize = 0.11, pressTitleX = 0.49 - 3 * pressTitleSize, pressTitleY = 0.37 - pressTitleSize;

// The greetings' header (two tiles at headerSize), its tiles' left and upper edges on the margin;
// small enough that its letters end clear of the knot's glow and the wreath under it.
constexpr double headerSize = 0.095, headerX = -0.49 + headerSize, headerY = 0.37 - headerSize;

// The greetings (two tiles, as wide as four at half the size) at greetingSize, the lower edge
// of their tiles on the frame's margin and their letters centred across the frame.
constexpr double greetingSize = 0.2, greetingX = -greetingSize, greetingY = -0.37 + greetingSize;

// Where the knot turns on the screen, the centre the swirl turns about, and the swirl's size: its
// tile covers the frame from there (a veil, no title).
constexpr double knotX = (knotScreenX / 1024.0 - 0.5) * 2 * 0.5523, knotY = (0.5 - knotScreenY / 768.0) * 2 * 0.4142,
                 swirlSize = 0.85;

// The swirl's turn in each 8 s phrase of the greetings, in degrees a second: faster each phrase,
// the night winding up with the music to the last greeting.
constexpr double swirlSpeeds[] = {32, 37, 43, 50};
// How much wider the swirl stands at the scene's end than at its start.
constexpr double swirlOpening = 1.0;

// The comet's sky takes the seed head's shafts of light again (picture 20, four tiles side by
// side, each seedLightSize either way of its centre, as high as the frame), sliding to the right
// across it, a few pixels a frame. Over the beat before the half they fade away, and at the half
// they come back brighter and a little faster (short of white over the pale sky), and the comet
// races on to the end. A move ramp starts from the picture's place, so
// the second phrase's starts from it again: the shafts jump back while they are all but gone.
void cometShafts(Script& t, Stretch at)
{
    const double half = at.start + at.length / 2, end = at.start + at.length, swap = beatSeconds;
    const double first = 0.8, second = 0.95; // the shafts' strength in either phrase
    t.line("picsize 20 : %g : %g / %g - %g", at.start - 0.1, at.length + 0.2, seedLightSize,
           seedLightSize);
    t.line("picmovex 20 : %g : %g / 0 - %g", at.start, half - at.start, -0.85 * seedLightTravel);
    t.line("picmovex 20 : %g : %g / 0 - %g", half, end - half, -1.05 * seedLightTravel);
    t.line("picalpha 20 : %g : %g / 0 - %g", at.start, barSeconds / 2, first);
    t.line("picalpha 20 : %g : %g / %g - %g", at.start + barSeconds / 2,
           half - swap - at.start - barSeconds / 2, first, first);
    t.line("picalpha 20 : %g : %g / %g - 0", half - swap, swap, first);
    t.line("picalpha 20 : %g : %g / 0 - %g", half, swap, second);
    t.line("picalpha 20 : %g : %g / %g - %g", half + swap, end - half - swap + 0.1, second, second);
    t.display(20, at.start, at.length);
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
    t.line("# 1: subtitle of the intro, glowing letters added over the dusk (so it can fade in)");
    t.line("+createobject 1 : misty.jpg - 2");
    t.line("# 2: the canopy's title, light letters cut in by their mask");
    t.line("+createmaskedobject 2 : canopymask.jpg / canopy.jpg");
    t.line("# 3: the press's title, dark ink multiplied into the light sky");
    t.line("+createobject 3 : press.jpg - 1");
    t.line("# 4: the bloom's title, light letters cut in by their mask over the pale shells");
    t.line("+createmaskedobject 4 : bloommask.jpg / bloom.jpg");
    t.line("# 5: credits card, blended with its opacity");
    t.line("+createobject 5 : credits.jpg - 0");
    t.line("# 6: a turning rosette (one tile: only one-tile pictures turn, a wider one would split");
    t.line("#    at its tile seams, each tile turning about its own centre)");
    t.line("+createobject 6 : emblem.jpg - 1");
    t.line("# 7, 8: the tunnel's shaking word, light letters in a dark edge cut in by their mask (read");
    t.line("#       over the bright wall and the dark valleys alike), and a copy of it");
    t.line("+createmaskedobject 7 : fastermask.jpg / faster.jpg");
    t.line("+copyobject 8 : 7");
    t.line("# 9: title of the comet, light letters cut in by their mask over the sky above it");
    t.line("+createmaskedobject 9 : tailsmask.jpg / tails.jpg");
    t.line("# 10: the greetings' header; 11 to 15: the greetings; light letters cut in by their masks");
    t.line("+createmaskedobject 10 : greetmask.jpg / greet.jpg");
    for (int g = 1; g <= 5; ++g) t.line("+createmaskedobject %d : greet%dmask.jpg / greet%d.jpg", 10 + g, g, g);
    t.line("# 16: fireflies turning over the closing picture, added; 17: the night that ends the show");
    t.line("+createobject 16 : fireflies.jpg - 2");
    t.line("+createobject 17 : nightfall.jpg - 0");
    t.line("# 18: the light that pulses on every kick, added over the scene");
    t.line("+createobject 18 : pulse.jpg - 2");
    t.line("# 19: the greetings' night over the whole frame, cut in by its mask");
    t.line("+createmaskedobject 19 : duskmask.jpg / dusk.jpg");
    t.line("# 20: shafts of evening light drifting over the seed head, added over the whole frame");
    t.line("+createobject 20 : seedlight.jpg - 2");
    t.line("# 21: the dark the show comes out of, blended over the whole frame");
    t.line("+createobject 21 : daybreak.jpg - 0");
    t.line("# 22: the light the opening's logo dissolves into, added over the whole frame");
    t.line("+createobject 22 : logoglow.jpg - 2");
    t.line("# 23: the greetings' swirl of night mist turning about the knot, added");
    t.line("+createobject 23 : swirl.jpg - 2");
    t.line("# 24 to 26: the titles of the seed head, the dome and the grove, cut in by their masks");
    t.line("+createmaskedobject 24 : seedmask.jpg / seed.jpg");
    t.line("+createmaskedobject 25 : domemask.jpg / dome.jpg");
    t.line("+createmaskedobject 26 : grovemask.jpg / grove.jpg");
    t.line("# 27: shafts of dusk light drifting over the opening, added over the whole frame");
    t.line("+createobject 27 : duskshafts.jpg - 2");
    t.line("# 28, 29: the tunnel's lights, copies of the greetings' swirl (they take no picture slots of");
    t.line("#         their own), turning over the whole frame: gathering while the eye stands, and");
    t.line("#         through the hop");
    t.line("+copyobject 28 : 23");
    t.line("+copyobject 29 : 23");
    t.s += cutVeilCreation();
    t.blank();

    t.line("# ---- places: x, y of the centre of the first tile; the screen spans -0.552..0.552 by");
    t.line("#      -0.414..0.414, and every title keeps 5 %% of it clear: |x| <= 0.497, |y| <= 0.373");
    t.line("+picpos 1 : -0.336 / -0.26"); // low, under the tori, with the logo high above them
    t.line("+picpos 2 : -0.3 / 0.27"); // high, its tiles on the margin, over the wreath
    t.line("+picpos 3 : %g / %g", pressTitleX, pressTitleY); // over the sky, right of the sheets
    t.line("+picpos 4 : -0.16 / -0.2");
    t.line("+picpos 5 : -0.21 / -0.3");
    t.line("+picpos 6 : -0.28 / 0.16");
    t.line("+picpos 7 : -0.12 / 0.22");
    t.line("+picpos 8 : -0.1 / -0.22");
    t.line("+picpos 9 : -0.2 / 0.17");
    t.line("+picpos 10 : %g / %g", headerX, headerY);
    for (int g = 11; g <= 15; ++g) t.line("+picpos %d : %g / %g", g, greetingX, greetingY);
    t.line("+picpos 16 : 0 / 0");
    t.line("+picpos 17 : 0 / 0");
    t.line("+picpos 18 : 0 / 0");
    t.line("+picpos 19 : 0 / 0");
    t.line("+picpos 20 : %g / 0", seedLightLeft);
    t.line("+picpos 21 : 0 / 0");
    t.line("+picpos 22 : 0 / 0");
    t.line("+picpos 23 : %g / %g", knotX, knotY);
    for (const CornerTitle& c : cornerTitles) t.line("+picpos %d : %g / %g", c.picture, cornerX(c.size), cornerY(c.size));
    t.line("+picpos 27 : %g / 0", duskShaftsLeft);
    t.line("+picpos 28 : 0 / 0");
    t.line("+picpos 29 : 0 / 0");
    t.s += cutVeilPlaces();
    t.blank();
    kickPulses(t);

    t.line("# Every picture comes and goes on a beat (0.5 s), most on a bar line (2 s).");
    t.line("# Sizes are held by a ramp over the whole display (a ramp acts only strictly inside its");
    t.line("# interval), so every frame of the display sees them, however few frames there are.");
    t.line("# Titles grow in and shrink away, or fade, over the tenth of a second after a beat.");
    Stretch at = sceneSpan(7);
    t.line("# ---- intro (%g-%g): the subtitle fades in under the logo, rests and fades out with it;", at.start,
           at.start + at.length);
    t.line("#      it holds its place and size: letters that slide or grow shimmer as they go");
    t.line("#      (ramps come before the display line, so they reach the screen in the same frame)");
    // It comes up over a beat at the second phrase (8 s), where the sparkles enter the music.
    t.line("picsize 1 : %g : 14.2 / 0.112 - 0.112", at.start + 7.9);
    fade(t, 1, 1, at.start + 8, 14, beatSeconds, 2);
    t.display(1, at.start + 8, 14);
    // The show comes out of black: the dark lies over the first frame at full strength (the ramp
    // starts a beat before the show, so its first frame is already inside it) and clears by 2 s.
    t.line("picsize 21 : %g : %g / 0.8 - 0.8", at.start - 0.6, 2.7);
    t.line("picalpha 21 : %g : %g / %g - 0", at.start - beatSeconds, 2 + beatSeconds, 1 + beatSeconds / 2);
    t.display(21, at.start - beatSeconds, 2 + beatSeconds);
    // The show takes the logo away at openingLogoEnd, off the beat, where the music plays a crash:
    // its letters flare there in their light, which fades out over a beat. The light comes a frame
    // at 60 fps before the logo goes, so no frame shows neither.
    const double logoGone = openingLogoEnd, flare = logoGone - 0.02;
    t.line("picsize 22 : %g : %g / %g - %g", flare - 0.1, logoGone - flare + beatSeconds + 0.2, logoGlowSize,
           logoGlowSize);
    t.line("picalpha 22 : %g : %g / 1 - 1", flare - 0.1, logoGone - flare + 0.1);
    t.line("picalpha 22 : %g : %g / 1 - 0", logoGone, beatSeconds);
    t.display(22, flare, logoGone - flare + beatSeconds);
    // The dusk's shafts slide right the whole opening; they come up once the dark has cleared
    // and die away into the cut, so neither the fade from black nor the cut carries them, and
    // the walk's held frames keep moving to the end.
    const double shaftsFrom = at.start + 1.5;
    t.line("picsize 27 : %g : %g / %g - %g", at.start - 0.1, at.length + 0.2, duskShaftsSize, duskShaftsSize);
    t.line("picmovex 27 : %g : %g / 0 - %g", at.start, at.length, -duskShaftsTravel);
    fade(t, 27, 1, shaftsFrom, at.start + at.length - shaftsFrom, 2.5, 2);
    t.display(27, shaftsFrom, at.start + at.length - shaftsFrom);
    t.blank();

    at = sceneSpan(1);
    t.line("# ---- under the canopy (%g-%g): the title grows in over the leaves, rests, and goes on", at.start,
           at.start + at.length);
    t.line("#      the break, when the kicks stop, leaving the wreath alone for the last bar;");
    t.line("#      the breakdown's shafts of light sweep across the leaves and the wreath, as sun");
    t.line("#      through the canopy, under the title");
    canopyShafts(t, at.start, at.length, canopyShaftsAlpha, 2);
    zoomTitle(t, 2, 0.1, at.start + 2, at.start + 14);
    t.blank();

    at = sceneSpan(2);
    t.line("# ---- the cider press (%g-%g): the title stands still over the sky (dark letters sliding", at.start,
           at.start + at.length);
    t.line("#      a fraction of a pixel a frame would shimmer against the swaying sheets)");
    t.line("picmovey 3 : %g : 12.1 / 0 - 0", at.start + 1.9); // its height held, like its size
    zoomTitle(t, 3, pressTitleSize, at.start + 2, at.start + 13.5);
    t.blank();

    at = sceneSpan(6);
    t.line("# ---- in bloom (%g-%g): the title grows in over the shells and rests",
           at.start, at.start + at.length);
    zoomTitle(t, 4, 0.16, at.start + 2, at.start + 13.5);
    t.blank();

    at = sceneSpan(9);
    t.line("# ---- credits (%g-%g): the card, a strip at the foot of the frame, fades in under the blossom", at.start,
           at.start + at.length);
    t.line("picsize 5 : %g : 12.1 / 0.07 - 0.07", at.start + 1.9);
    fade(t, 5, 0.92, at.start + 2, 12, 1.5, 1.5);
    t.display(5, at.start + 2, 12);
    t.blank();

    at = sceneSpan(8);
    t.line("# ---- breakdown (%g-%g): shafts of evening light drift in over the seed head from the left",
           at.start, at.start + at.length);
    t.line("#      and sweep across it, faint in the first phrase and warm and full in the second, up to");
    t.line("#      the cut, so the light build that follows is no blinding step up from the dusk. They");
    t.line("#      cross the frame at a steady pace of a few pixels a frame, soft enough that no pixel");
    t.line("#      jumps as they pass");
    t.line("picsize 20 : %g : %g / %g - %g", at.start - 0.1, at.length + 0.2, seedLightSize,
           seedLightSize);
    // A little further than the comet's, for the seed head's scene is the stillest and the
    // shafts carry most of its change: as far as the strip goes from its place while it still
    // covers the frame from the first frame to the last.
    t.line("picmovex 20 : %g : %g / 0 - %g", at.start, at.length, -1.06 * seedLightTravel);
    t.line("picalpha 20 : %g : %g / 0 - 0.45", at.start, barSeconds);
    t.line("picalpha 20 : %g : %g / 0.45 - 0.45", at.start + barSeconds, at.length / 2 - barSeconds);
    t.line("picalpha 20 : %g : %g / 0.45 - 1", at.start + at.length / 2, barSeconds);
    t.line("picalpha 20 : %g : %g / 1 - 1", at.start + at.length / 2 + barSeconds, at.length / 2 - barSeconds);
    t.display(20, at.start, at.length);
    seedDrift(t, at);
    t.line("#      and the title grows in at the lower right and rests");
    zoomTitle(t, 24, cornerTitles[0].size, at.start + 2, at.start + 13.5);
    t.blank();

    at = sceneSpan(10);
    // The planet, its moon and its lights are the whole picture here: no emblem over the mist
    // beside them, which would read as a second subject unrelated to them.
    t.line("# ---- build (%g-%g): the title grows in at the lower right and rests", at.start,
           at.start + at.length);
    zoomTitle(t, 25, cornerTitles[1].size, at.start + 2, at.start + 13.5);
    t.blank();

    // The word shakes in one place from the beat before the first race to the beat after the third:
    // through the short slow-downs between them too, so it never drops out and comes back
    // elsewhere. It hops once a beat, by a few pixels: the show moves it again at the first frame
    // more than the interval after its last hop, so an interval a little under the beat makes it
    // 15 frames at 30 fps and 30 at 60, on the beat at either. Sharp letters jumping further, or
    // more often, shake the frame at race speed.
    at = sceneSpan(5);
    constexpr double wordHop = beatSeconds - 0.01, wordHopDivisor = 320, wordSize = 0.12;
    const std::vector<Span> races = tunnelRaces();
    if (races.size() >= 3) {
        const double first = beatBefore(races[0].from), until = beatBefore(tenthBefore(races[2].to)) + beatSeconds;
        t.line("# ---- climax (%g-%g): the word shakes while the tunnel races, from the beat before the", at.start,
               at.start + at.length);
        t.line("#      camera's first speed-up at %g to the beat after the end of its third at %g", races[0].from,
               races[2].to);
        // It shrinks away slowly once the eye stands after the last race: light letters in a
        // dark edge vanishing in three frames over the racing wall would flash.
        const double out = 0.4;
        t.line("picsize 7 : %g : %g / %g - %g", first - 0.1, until - first + out + 0.2, wordSize, wordSize);
        t.line("picsize 7 : %g : %g / 0 - %g", first, titleRamp, wordSize);
        t.line("picsize 7 : %g : %g / %g - 0", until, out, wordSize);
        t.line("picwackel 7 : %g : %g / %g : %g", first, until - first + out, wordHop, wordHopDivisor);
        t.display(7, first, until - first + out);
        // Object 8 stays unshown but keeps the shake it had as the word's copy for the third race:
        // every shake draws from the show's one random sequence from the first frame on, and the
        // stars born in the misty hole draw from it too, so this keeps them where they were set.
        const double third = beatBefore(races[2].from), thirdUntil = beatBefore(tenthBefore(races[2].to));
        t.line("picwackel 8 : %g : %g / %g : %g", third, thirdUntil - third + titleRamp, wordHop, 180.0);
    }
    if (races.size() >= 4) tunnelLights(t, races, at.start + at.length);
    t.line("cameraschwingx %g : 8 / 0 - 1", at.start + 24);
    t.blank();

    at = sceneSpan(11);
    t.line("# ---- comet (%g-%g): the title stands still in the sky above the gliding comet (its sharp", at.start,
           at.start + at.length);
    t.line("#      letters would shimmer drifting a fraction of a pixel a frame), zooming in and out");
    // The shafts first: the show draws the pictures in the order of their display lines, and the
    // title over them keeps its cream letters, where the shafts added onto them would burn white.
    cometShafts(t, at);
    zoomTitle(t, 9, 0.2, at.start + 2, at.start + 13.5);
    t.blank();

    at = sceneSpan(15);
    t.line("# ---- starlit grove (%g-%g): the three stars move with the phrases, each phrase its own",
           at.start, at.start + at.length);
    t.line("#      way, in a column through the middle at almost one depth, so that the eye's circle");
    t.line("#      does not swing the near ones round the far ones faster than the view rolls: they");
    t.line("#      part, then draw together as the eye glides in, then part again as it draws back");
    // Their heights in the scene file are their depths, 0.33 from the eye where the eye's
    // circle centres the view; a hundredth either way is three percent in size.
    t.line("starmove 0 : %g : 8 / 0.19 - 0.2", at.start);
    t.line("starmove 1 : %g : 8 / 0.185 - 0.175", at.start);
    t.line("starmove 2 : %g : 8 / 0.195 - 0.205", at.start);
    t.line("starmove 0 : %g : 8 / 0.2 - 0.185", at.start + 8);
    t.line("starmove 1 : %g : 8 / 0.175 - 0.19", at.start + 8);
    t.line("starmove 2 : %g : 8 / 0.205 - 0.195", at.start + 8);
    t.line("starmove 0 : %g : 8 / 0.185 - 0.195", at.start + 16);
    t.line("starmove 1 : %g : 8 / 0.19 - 0.18", at.start + 16);
    t.line("starmove 2 : %g : 8 / 0.195 - 0.21", at.start + 16);
    t.line("#      and the title grows in at the lower right and rests");
    zoomTitle(t, 26, cornerTitles[2].size, at.start + 2, at.start + 13.5);
    t.blank();

    at = sceneSpan(17);
    t.line("# ---- greetings (%g-%g): the header stays at the top; below the knot of lights one", at.start,
           at.start + at.length);
    t.line("#      greeting after another fades in and out, every three bars, all at one size;");
    t.line("#      the glow cloud of the knot pulses on every kick; the night covers the canopy");
    t.line("#      but for a soft round window on the knot, so the greetings do not replay the canopy;");
    t.line("#      a swirl of mist turns about the knot over the night, faster each 8 s phrase");
    t.line("picsize 19 : %g : %g / %g - %g", at.start - 0.1, at.length + 0.2, nightSize, nightSize);
    t.display(19, at.start, at.length);
    // The swirl fades in over the first beat and out over the last, and turns faster each
    // phrase. The show draws the pictures in the order of their display lines: the swirl's come
    // after the night's and before the header's and the greetings', so it lies on the night and
    // under their letters.
    t.line("picsize 23 : %g : %g / %g - %g", at.start - 0.1, at.length + 0.2, swirlSize, swirlSize);
    // Over the scene the swirl opens out from the knot, its arms spreading across the night as
    // the music winds up: a slow growth of broad soft arms, a pixel or so a frame at their ends.
    t.line("picsize 23 : %g : %g / %g - %g", at.start, at.length, swirlSize, swirlSize * swirlOpening);
    fade(t, 23, 1, at.start, at.length, beatSeconds, beatSeconds);
    double turned = 0;
    for (size_t phrase = 0; phrase < std::size(swirlSpeeds); ++phrase) {
        const double from = at.start + phraseSeconds * double(phrase);
        const double length = std::min(phraseSeconds, at.start + at.length - from);
        if (length <= 0) break;
        const double to = turned + swirlSpeeds[phrase] * length;
        t.line("picrota 23 : %g : %g / %g - %g", from, length, turned, to);
        turned = to;
    }
    t.display(23, at.start, at.length);
    // Over the last two phrases the sun's shafts of the canopy come in across the night, warm
    // light under the letters as the music winds up to the last greeting.
    const double lightFrom = at.start + 2 * phraseSeconds, lightLength = at.length - 2 * phraseSeconds;
    canopyShafts(t, lightFrom, lightLength, greetingShaftsAlpha, 2);
    // The header grows in at the cut, before the first greeting has faded in under it, so it reads
    // first, and shrinks away as the last greeting fades.
    const double greetingLength = 5.5, lastGreetingEnd = 3 * barSeconds * 4 + greetingLength;
    zoomTitle(t, 10, headerSize, at.start, at.start + lastGreetingEnd - beatSeconds);
    // Each greeting grows in a beat into its three bars, so the first comes after the header,
    // and rests while it reads; it shrinks away on the beat the next one grows in on, so one
    // name hands over to the next with no empty night between them. The last shrinks away
    // with the header.
    for (int g = 0; g < 5; ++g) {
        const double start = at.start + 3 * barSeconds * g;
        const double leave = g < 4 ? start + 3 * barSeconds : start + greetingLength - beatSeconds;
        zoomTitle(t, 11 + g, greetingSize, start + beatSeconds, leave + (g < 4 ? beatSeconds : 0),
                  g > 0 ? handoverIn : titleRamp, g < 4 ? handoverOut : titleRamp);
    }
    t.line("dotsize %g : %g / %g - %g", at.start, at.length, dotBase, dotBase); // before the first swell
    for (double kick : kickTimes())
        if (kick >= at.start && kick < at.start + at.length) dotPulse(t, at.start, kick);
    t.blank();
    at = sceneSpan(18);
    const double fadeOut = double(showLength) - barSeconds;
    t.line("# ---- outro (%g-): the closing picture; fireflies drift in out of a blur and turn", at.start);
    t.line("#      over it; the picture fades to black by %g, with the music", closingBlack);
    fade(t, 16, 1, at.start, fadeOut - at.start, 2, 0);
    t.line("picblur 16 : %g : 2 / 0 - 1", at.start); // out of a blur as they come (1: sharp)
    // They spread out as they turn, as if the eye drifted in among them towards the card.
    t.line("picsize 16 : %g : %g / 0.7 - 0.9", at.start - 0.1, fadeOut - at.start + 0.2);
    t.line("picrota 16 : %g : %g / 0 - 220", at.start - 0.1, fadeOut - at.start + 0.2);
    t.display(16, at.start, fadeOut - at.start);
    // The seed head's shafts of light (picture 20) once more, faint and slow, drifting right over
    // the card; drawn after the night, so they are gone by the time it has closed. The greetings
    // show the same picture up to the cut, and the frame on the cut still draws them, so the size
    // holds from the cut (a hold acts only inside its window), not before, as the fade's does.
    const double shaftsGo = closingBlack;
    t.line("picsize 20 : %g : %g / %g - %g", at.start, shaftsGo - at.start + 0.1, seedLightSize, seedLightSize);
    t.line("picmovex 20 : %g : %g / 0 - %g", at.start, shaftsGo - at.start, -0.8 * seedLightTravel);
    fade(t, 20, 0.4, at.start, shaftsGo - at.start, barSeconds, 2.5);
    t.display(20, at.start, shaftsGo - at.start);
    // The last frames the show draws come before 237 s (the stream closes at 238 s): black by 236.5.
    t.line("picsize 17 : %g : %g / 0.8 - 0.8", fadeOut - 6.1, barSeconds + 6.1);
    t.line("picalpha 17 : %g : 2.5 / 0 - 1", fadeOut - 6);
    // and holds it, at any frame rate
    t.line("picalpha 17 : %g : %g / 1 - 1", closingBlack, fadeOut - closingBlack + barSeconds);
    t.display(17, fadeOut - 6, barSeconds + 6);
    t.blank();
    t.s += cutTransitions();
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
    out.push_back({timingScriptFileName, std::vector<unsigned char>(text.begin(), text.end())});
    return true;
}
