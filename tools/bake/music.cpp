// The soundtrack: a 242-second piece at 120 BPM in A minor, arranged here bar by bar from the
// instruments of music_voices, then given its effects, master and MP3 encoding by music_master.
//
// Its parts follow the show's sections (showSections): intro with pad and plucked arpeggio, part
// A where kick and bass enter and then hats, part B with the full groove and a counter-melody, a
// breakdown without drums, a build with a rising filter and a snare roll, the climax with the
// lead and rests between the tunnel's races, part C on a new chord turn, the greetings with
// lighter drums and a melody, and an outro where the pad fades out by the time the picture is
// black. Every bar and time below is found in that table or in the tunnel's windows of the running
// order.
// Over it a bright layer (colour) changes every four or eight bars inside the sections: shakers,
// a ride, stabs, sparkles, and a fill and a noise sweep at the end of each phrase. The master
// drives the mix into a limiter for a party's loudness, about -14 LUFS.
//
// Units: time in seconds (double), one bar = 2 s, frequencies in Hz, levels linear.
#include "bake.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "director/running_order.h"
#include "music_master.h"
#include "music_voices.h"

using namespace music;

namespace {

// ---------------------------------------------------------------------------------------------
// Harmony and arrangement

const Chord Am{{57, 60, 64, 71}}, F{{53, 57, 60, 67}}, C{{48, 55, 60, 64}}, G{{55, 59, 62, 69}},
    Dm{{50, 57, 60, 65}}, E{{52, 56, 59, 64}}, Em{{52, 59, 62, 67}};

using enum MusicPart;
using Section = MusicPart;

// The bar a time of the section table falls on (sections start on bar lines).
int barAt(double seconds) { return int(std::lround(seconds / bar)); }
const int showBars = barAt(showLength);

// The section playing in bar b: the last one starting at or before it.
size_t sectionIndexAt(int b)
{
    const std::vector<ShowSection>& all = showSections();
    size_t i = 0;
    while (i + 1 < all.size() && barAt(all[i + 1].start) <= b) ++i;
    return i;
}

Section sectionAt(int b) { return showSections()[sectionIndexAt(b)].part; }

// Whether bar b lies in its part's second section or later: parts A, B and C change there.
bool laterSection(int b)
{
    const size_t i = sectionIndexAt(b);
    return i > 0 && showSections()[i - 1].part == showSections()[i].part;
}

// Bars of a part: where it starts, where its second section starts (its end when it has one
// section), where the next part starts.
struct PartBars {
    int start, second, end;
};
PartBars partBars(Section part)
{
    PartBars p{-1, -1, showBars};
    for (const ShowSection& s : showSections()) {
        const int b = barAt(s.start);
        if (s.part == part && p.start < 0) p.start = b;
        else if (s.part == part && p.second < 0) p.second = b;
        else if (s.part != part && p.start >= 0 && p.end == showBars && b > p.start) p.end = b;
    }
    if (p.second < 0) p.second = p.end;
    return p;
}

// Four-bar phrases that start in [from, to) bars: as many as begin before the end.
int phrasesIn(int from, int to) { return int(std::ceil((to - from) * bar / phrase)); }

Chord chordAt(int b)
{
    static const Chord main[4] = {Am, F, C, G}, down[4] = {F, G, Em, Am}, turn[4] = {Dm, F, C, E},
                       light[4] = {F, C, G, Am};
    switch (sectionAt(b)) {
    case breakdown: return down[b % 4];
    case build: return b == partBars(build).end - 1 ? E : main[b % 4];
    case partC: return turn[b % 4];
    case greetings: return light[(b - partBars(greetings).start) % 4];
    case outro: return b % 2 ? F : Am;
    default: return main[b % 4];
    }
}

// Drum, bass and lead rests between the tunnel's races (start inclusive, end exclusive): where
// the camera slows between two of them and where it stands.
const std::vector<Span>& tunnelRests()
{
    static const std::vector<Span> rests = [] {
        std::vector<Span> found;
        const std::vector<Span> races = tunnelRaces();
        for (size_t i = 1; i < races.size(); ++i)
            if (races[i].from > races[i - 1].to) found.push_back({races[i - 1].to, races[i].from});
        return found;
    }();
    return rests;
}

bool inBreak(double t)
{
    for (const Span& r : tunnelRests())
        if (t >= r.from && t < r.to) return true;
    return false;
}

// The last beat before each scene change but the outro's: drums and bass hold their breath there
// and a snare fill leads into the new scene.
bool beforeCut(double t)
{
    for (const ShowSection& s : showSections())
        if (s.start > 0 && s.part != MusicPart::outro && t >= s.start - beat && t < s.start) return true;
    return false;
}

// How bar b leads into a scene change in bar b + 1. Into a heavier scene it is a break: the
// drums, the bass, the arpeggio and the melodies stop, only the pad (its filter closed), toms
// and a fill play, and the new scene starts with everything coming back at once. Into a lighter
// one (the breakdown, the outro, part C after the climax) it is a drum break: the drums and the
// bass alone, then the new scene drops them.
enum class Lead { none, turn, drumBreak };
Lead leadInto(int b)
{
    const size_t next = sectionIndexAt(b + 1);
    if (b < 0 || b + 1 >= showBars || next == 0 || barAt(showSections()[next].start) != b + 1) return Lead::none;
    const Section to = showSections()[next].part, from = showSections()[next - 1].part;
    if (to == breakdown || to == outro || from == climax) return Lead::drumBreak;
    return Lead::turn;
}

bool turnBar(int b) { return leadInto(b) == Lead::turn; }
bool drumBreakBar(int b) { return leadInto(b) == Lead::drumBreak; }
// What fills a break before a heavier scene, so the phrases into the cuts do not all end alike:
// toms falling through its second half; a snare roll over a backwards cymbal on its last beat;
// the chord held with its filter open under a backwards cymbal; or that held chord over a bass
// gliding up an octave into the cut. Chosen by the part the break leads into.
enum class Fill { toms, roll, held, slide };
Fill fillInto(int b)
{
    const size_t next = sectionIndexAt(b + 1);
    const Section to = showSections()[next].part;
    const bool later = laterSection(b + 1);
    switch (to) {
    case partA: return later ? Fill::held : Fill::toms;
    case partB: return later ? Fill::slide : Fill::roll;
    case partC: return Fill::roll;
    case greetings: return Fill::slide;
    default: return Fill::toms;
    }
}

bool inTurn(double t) { return t >= 0 && turnBar(int(std::floor(t / bar))); }
bool inDrumBreak(double t) { return t >= 0 && drumBreakBar(int(std::floor(t / bar))); }

// The first bar of a scene after a drum break: the groove stops dead, and the arpeggio and
// the drums wait a bar.
bool hushBar(int b) { return drumBreakBar(b - 1); }

// The drum break out of the climax keeps the pad, the arpeggio and the lead under the drums and
// swells into the cut: the tunnel races on up to it, so the music must drive up to it too.
bool driveThroughBreak(int b) { return drumBreakBar(b) && sectionAt(b) == climax; }

// Bars since the section playing in bar b started, and that section's length in bars.
int barInSection(int b) { return b - barAt(showSections()[sectionIndexAt(b)].start); }
int sectionBars(int b)
{
    const ShowSection& s = showSections()[sectionIndexAt(b)];
    return barAt(float(sectionEnd(s))) - barAt(s.start);
}

// How many layers the climax has added by bar b: one more every four bars (8 s) from its
// second phrase on, so the tunnel climbs into its last cut: a second shaker, then the bass
// doubled an octave up, then the lead doubled an octave up under an opening pad. Zero elsewhere.
int climaxLayers(int b) { return sectionAt(b) == MusicPart::climax ? std::min(3, barInSection(b) / 4) : 0; }

// The last bar of a four-bar phrase inside a section; the section's own last bar, which leads
// into the next scene, has its break or fill instead.
bool phraseEnd(int b) { return barInSection(b) % 4 == 3 && barInSection(b) + 1 < sectionBars(b); }

// Whether the groove's kick plays on beat k (0 to 3) of bar b: on every beat of parts A, B and C
// and the climax, on the first and third while part C is in half time, in the greetings and in
// the build's first half (every beat in its second); never in a tunnel rest, on the beat before
// a scene change, in the break before a heavier scene or in the bar after a drum break.
bool kickOnBeat(int b, int k)
{
    const Section s = sectionAt(b);
    const bool drums = s == partA || s == partB || s == climax || s == partC || s == greetings || s == build;
    const double tk = b * bar + k * beat;
    if (!drums || inBreak(tk) || beforeCut(tk) || turnBar(b) || hushBar(b)) return false;
    const PartBars buildBars = partBars(build);
    const int buildHalf = buildBars.start + (buildBars.end - buildBars.start) / 2;
    const bool halfTime = s == partC && !laterSection(b);
    if (k % 2 && (s == greetings || halfTime || (s == build && b < buildHalf))) return false;
    return true;
}

// Every bound of the tunnel's speed windows, in order: the camera changes speed at each of them,
// and the music puts an accent exactly there.
std::vector<double> tunnelAccents()
{
    std::vector<double> at;
    for (const TunnelWindow& w : tunnelWindows)
        for (double t : {w.from, w.to})
            if (std::isfinite(t) && (at.empty() || t > at.back())) at.push_back(t);
    return at;
}

// Level of the groove (drums and bass) by bar: it steps up where the second sections of parts
// A, B and C start, the build's second half lifts it, and the climax stands out over A and B.
// Inside part A it also steps up with each four-bar phrase, and part B's first section eases
// off for its second phrase, where the ride is not yet playing.
float grooveGain(int b)
{
    const bool later = laterSection(b), second = barInSection(b) >= 4;
    const PartBars buildBars = partBars(build);
    switch (sectionAt(b)) {
    case build: return b < buildBars.start + (buildBars.end - buildBars.start) / 2 ? 0.6f : 1.0f;
    case partA: return (later ? 0.65f : 0.45f) + (second ? 0.1f : 0.0f);
    case partB: return later ? 1.0f : second ? 0.78f : 0.86f;
    case climax: return 1.4f + 0.1f * float(climaxLayers(b));
    case partC: return later ? 0.92f : 0.66f;
    case greetings: return 0.75f;
    default: return 1.0f;
    }
}

// The bass's level under the kick: it ducks when a kick hits and comes back over the next eighth
// note, so the kick stands clear of the bass's sustain.
double duckUnderKick(double t)
{
    const double beats = std::floor(t / beat + 1e-9);
    const int b = int(std::floor(beats / 4)), k = int(beats) - 4 * b;
    if (b < 0 || b >= showBars || !kickOnBeat(b, k)) return 1;
    return 1 - 0.7 * std::exp(-(t - beats * beat) / 0.15);
}

void bass(Mix& m, double t0, double length, int note, float gain)
{
    Saw saw;
    LowPass lp;
    double hz = midiHz(note), sub = 0, duck = 1;
    size_t start = frameAt(t0), len = size_t((length + 0.08) * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        double t = double(i) / sampleRate;
        if ((i & 15) == 0) {
            lp.set(700 + 2200 * std::exp(-t * 10), 0.35);
            duck = duckUnderKick(t0 + t);
        }
        // Mostly the filtered saw, whose harmonics carry the line on small speakers; a little
        // sine an octave down for weight.
        double s = lp.run(saw.next(hz / sampleRate)) * 0.75 + std::sin(sub) * 0.08;
        sub += twoPi * hz * 0.5 / sampleRate;
        double e = envelope(t, length, 0.004, 0.15, 0.8, 0.02);
        m.put(start + i, float(s * e * duck * gain), 0, 0.0f, 0.0f);
    }
}

// A bass note gliding from `from` to `to` over its length, the line's saw opening as it climbs
// and stopping just short of the cut it leads into.
void bassSlide(Mix& m, double t0, double length, int from, int to, float gain)
{
    Saw saw;
    LowPass lp;
    const size_t start = frameAt(t0), len = size_t(length * sampleRate);
    for (size_t i = 0; i < len; ++i) {
        const double f = double(i) / double(len), t = double(i) / sampleRate;
        const double hz = midiHz(from) * std::pow(2.0, (to - from) / 12.0 * f * f);
        if ((i & 15) == 0) lp.set(600 + 2400 * f, 0.4);
        const double e = envelope(t, length - 0.03, 0.01, 0.1, 0.9, 0.02);
        m.put(start + i, float(lp.run(saw.next(hz / sampleRate)) * 0.8 * e * gain), 0, 0.0f, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Melodies: (sixteenth within a four-bar phrase, length in sixteenths, MIDI note)

struct Note {
    int at, length, note;
};
const Note leadPhrase[] = {
    {0, 4, 76}, {4, 2, 72}, {6, 2, 74}, {8, 6, 76}, {14, 2, 69},
    {16, 4, 72}, {20, 2, 69}, {22, 2, 72}, {24, 6, 77}, {30, 2, 76},
    {32, 4, 76}, {36, 4, 79}, {40, 2, 76}, {42, 2, 74}, {44, 4, 72},
    {48, 6, 74}, {54, 2, 71}, {56, 8, 67},
};
const Note leadAnswer[] = {
    {0, 2, 81}, {2, 2, 79}, {4, 4, 76}, {8, 4, 72}, {12, 4, 76},
    {16, 6, 77}, {22, 2, 76}, {24, 4, 72}, {28, 4, 69},
    {32, 4, 72}, {36, 2, 74}, {38, 2, 76}, {40, 8, 79},
    {48, 4, 74}, {52, 4, 71}, {56, 8, 69},
};
const Note turnPhrase[] = {
    {0, 6, 74}, {6, 2, 72}, {8, 8, 69},
    {16, 4, 72}, {20, 4, 77}, {24, 8, 76},
    {32, 4, 79}, {36, 4, 76}, {40, 8, 72},
    {48, 4, 71}, {52, 4, 68}, {56, 8, 64},
};
const Note counterPhrase[] = {
    {0, 8, 64}, {8, 8, 67}, {16, 8, 65}, {24, 8, 64},
    {32, 8, 67}, {40, 8, 64}, {48, 8, 62}, {56, 8, 59},
};

// Plays the phrase's notes that start inside `only`.
template <size_t N>
void playPhrase(Mix& m, double phraseStart, const Note (&notes)[N], int transpose, float gain, double brightness,
                bool counter, Span only = {-HUGE_VAL, HUGE_VAL})
{
    for (const Note& n : notes) {
        double t = phraseStart + n.at * sixteenth;
        if (t < only.from || t >= only.to) continue;
        if ((inBreak(t) && !counter) || inTurn(t) || (inDrumBreak(t) && !driveThroughBreak(int(std::floor(t / bar)))))
            continue;
        double len = n.length * sixteenth * 0.92;
        if (counter) pluck(m, t, n.note + transpose, gain, 0.45f, uint64_t(t * 1000) + 5);
        else lead(m, t, len, n.note + transpose, gain, brightness);
    }
}

// ---------------------------------------------------------------------------------------------
// The arrangement, bar by bar
//
// Every scene change brings an audible change: part A's kick and bass enter, its second section
// the clap and the hats, part B the counter-melody and open hats, its second section trades the
// arpeggio for sixteenth hats and a brighter counter-melody, the breakdown drops the drums, then
// the build, the climax with the lead, half-time drums (without hats) under part C's new chord
// turn, the full groove and the plucked counter-melody in its second section, lighter drums and
// the melody for the greetings, the pad alone in the outro. The bar before each change is a break
// or a drum break (leadInto), and a crash, with a boom into a heavier scene, marks its first
// beat. Each change is recorded in `cues`.
void arrange(Mix& m, SoundtrackCues& cues)
{
    const PartBars introBars = partBars(intro), buildBars = partBars(build), outroBars = partBars(outro);
    // The build's second half brings the bass and the snare roll.
    const int buildHalf = buildBars.start + (buildBars.end - buildBars.start) / 2;
    for (int b = 0; b < showBars; ++b) {
        double t = b * bar;
        Section s = sectionAt(b);
        // The later sections of parts A, B and C.
        const bool later = laterSection(b);
        if (b == 0 || s != sectionAt(b - 1) || later != laterSection(b - 1)) cues.changes.push_back({t, s, later});
        Chord c = chordAt(b);
        uint64_t seed = uint64_t(b) * 977;
        float groove = grooveGain(b);

        // Pad: every bar; its filter opens through the intro and the build and closes in the outro.
        double cutoff = later ? 1800 : 1400;
        if (s == intro) cutoff = 500 + 60 * (b - introBars.start);
        if (s == build) cutoff = 700 + (b - buildBars.start) * 450;
        if (s == partC) cutoff = 2400;
        if (s == climax) cutoff = 3200 * (1 + 0.2 * climaxLayers(b));
        if (s == breakdown) cutoff = 1100;
        if (s == greetings) cutoff = 2200;
        if (s == outro) cutoff = std::max(300.0, 1400.0 - (b - outroBars.start) * 120.0);
        // A break closes the filter, and the new scene opens it again.
        const bool turn = turnBar(b);
        if (turn && fillInto(b) != Fill::held) cutoff *= 0.3;
        float padGain = s == outro ? 0.06f : s == breakdown ? 0.034f : s == intro ? 0.05f : s == climax ? 0.08f : s == partA || s == partB ? 0.04f : 0.05f;
        // The climax's drum break opens the filter further; part C's first bar, where the groove
        // stops dead after it, starts closed, so that the cut is the change and not a fade.
        if (s == climax) padGain *= 1 + 0.25f * float(climaxLayers(b));
        if (driveThroughBreak(b)) cutoff *= 1.4;
        if (hushBar(b) && s == partC) cutoff *= 0.35;
        // The outro's first chord speaks at once, so that it lands on the cut after the drum break.
        const double attack = s == outro && b == outroBars.start ? 0.03 : 0.45;
        if (!drumBreakBar(b) || driveThroughBreak(b)) pad(m, t, bar, c, cutoff, padGain, attack);
        // Under the intro and the outro, where no bass plays, a warm low note on the chord's root;
        // it leaves the intro's last two bars, so the low end comes back with part A's drop.
        if ((s == intro && b < introBars.end - 2) || s == outro) {
            int low = c.notes[0] - 12;
            while (low > 47) low -= 12;
            float g = s == intro ? 0.03f + 0.02f * std::min(1.0f, float(b - introBars.start) / 4.0f) : 0.07f;
            subPad(m, t, bar, low, g);
        }

        // Plucked arpeggio in sixteenths, up and down over two octaves of the chord; in the
        // intro it grows bar by bar, and from the second phrase on it climbs an octave higher
        // in the phrase's last bar.
        // Part B's first section leaves it out for the first two bars of its second phrase, where
        // the counter-melody plays over the groove alone.
        const int in = barInSection(b);
        bool arp = (s != outro || b < outroBars.start + 4) && !(s == partC && !later) && !(s == partB && later) &&
                   !(s == partB && (in == 4 || in == 5)) && !turn && !(hushBar(b) && s != outro) &&
                   (!drumBreakBar(b) || driveThroughBreak(b));
        // Part B plays its own figure: leaps of a fifth and an octave, with a rest on every
        // third sixteenth of each group of four but the last. The breakdown thins to eighths for
        // its first four bars. In part A the second phrase of each section plays it louder, and
        // so does the climax's drum break.
        if (arp) {
            static const int order[16] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 3, 1, 2},
                             leaps[16] = {0, 4, -1, 6, 1, 5, -1, 7, 2, 6, -1, 4, 3, 7, 5, 4};
            const bool sparse = s == breakdown && in < 4;
            const float lift = (s == partA && in >= 4) || driveThroughBreak(b) ? 1.3f : 1.0f;
            for (int k = 0; k < 16; ++k) {
                int i = s == partB ? leaps[k] : order[k];
                if (i < 0 || (sparse && k % 2)) continue;
                int note = c.notes[i % 4] + 12 * (i / 4) + 12;
                if (s == outro) note -= 12;
                if (b % 4 == 3 && b % 8 == 7 && s != outro && s != intro) note += 12;
                float g = (s == breakdown ? (sparse ? 0.16f : 0.12f) : s == climax ? 0.2f : s == partA && !later ? 0.2f : 0.19f) *
                          (k % 4 == 0 ? 1.0f : 0.75f) * lift;
                if (s == intro)
                    g *= 0.6f + 0.4f * float(b - introBars.start) / float(introBars.end - introBars.start);
                pluck(m, t + k * sixteenth, note, g, k % 2 ? 0.35f : -0.35f, seed + uint64_t(k));
            }
        }

        // Drums and bass.
        bool drums = s == partA || s == partB || s == climax || s == partC || s == greetings || s == build;
        bool halfTime = s == partC && !later;
        // Bass root between C2 and B2; its sub-oscillator an octave lower.
        int root = c.notes[0] - 12;
        while (root > 47) root -= 12;
        while (root < 36) root += 12;
        const bool hush = hushBar(b);
        // The bass rests in the turn's bars and in the hushed first bar after a drum break.
        if (!turn && !hush) {
            if (halfTime) {
                for (int k = 0; k < 2; ++k) bass(m, t + k * bar / 2, bar / 2 * 0.9, root, 0.17f);
            } else if (s == partA || s == partB || s == climax || s == partC) {
                static const int octave[8] = {0, 0, 12, 0, 0, 12, 0, 7}, bounce[8] = {0, 0, 12, 0, 7, 0, 12, 12},
                                 late[8] = {0, 12, 0, 12, 7, 0, 12, 10};
                const int* line = s == partB ? (later ? late : bounce) : octave;
                for (int k = 0; k < 8; ++k) {
                    double tk = t + k * beat / 2;
                    if (inBreak(tk) || beforeCut(tk)) continue;
                    bass(m, tk, beat / 2 * 0.8, root + line[k], 0.15f * groove);
                    if (climaxLayers(b) >= 2) bass(m, tk, beat / 2 * 0.6, root + line[k] + 12, 0.08f * groove);
                }
            } else if (s == greetings) {
                for (int k = 0; k < 4; ++k) bass(m, t + k * beat, beat * 0.7, root + (k == 3 ? 12 : 0), 0.15f);
            } else if (s == build) {
                for (int k = 0; k < 16; ++k)
                    if (b >= buildHalf) bass(m, t + k * sixteenth, sixteenth * 0.7, root, 0.09f + 0.008f * float(b - buildHalf));
            }
        }
        if (!drums || hush) continue;
        for (int k = 0; k < 4; ++k) {
            double tk = t + k * beat;
            if (inBreak(tk)) continue;
            if (kickOnBeat(b, k)) kick(m, tk, 0.36f * groove);
            if (turn) continue;
            bool clapOn = (k == 1 || k == 3) && (s != partA || later) && s != build;
            if (s == greetings || halfTime) clapOn = k == 2 || (s == greetings && k == 3);
            if (s == greetings && k == 2) clapOn = false;
            if (clapOn) snare(m, tk, (s == greetings ? 0.16f : 0.22f) * groove, 31);
        }
        // Hats: enter with the clap, in part A's second section; sixteenths in part B's second
        // section, in the climax and in part C's second section; only soft off-beats while part C
        // is in half time, so that it keeps driving after the tunnel and the sixteenths come back
        // with its second section.
        if (((s == partA && later) || s == partB || s == climax || s == partC || s == greetings) && !turn) {
            bool busy = s == climax || (s == partC && !halfTime) || (s == partB && later) || drumBreakBar(b);
            for (int k = 0; k < (busy ? 16 : 8); ++k) {
                double tk = t + k * (busy ? sixteenth : beat / 2);
                if (inBreak(tk) || beforeCut(tk)) continue;
                bool offbeat = busy ? k % 4 == 2 : k % 2 == 1;
                // Part A keeps every eighth, part B's first half only the off-beats.
                if (!busy && !offbeat && s != partA) continue;
                float g = (offbeat ? 0.15f : 0.09f) * (s == greetings ? 1.2f : s == climax ? 1.8f : s == partC ? 1.3f : 1.0f) * (s == partB && later ? 1.3f : 1.0f);
                if (halfTime) g *= 0.8f;
                bool open = offbeat && (s == partB || s == climax) && k % 8 >= 4;
                // Every second bar the hat opens on its last off-beat, so the bars breathe in pairs.
                if (offbeat && in % 2 == 1 && k == (busy ? 14 : 7)) open = true, g *= 0.8f;
                // One sample for each kind of hat, as a drum machine plays it.
                hat(m, tk, open, g, open ? 21 : 22);
            }
        }
        // Snare roll through the build's second half but its last bar, the break: eighths, then
        // sixteenths, thirty-seconds in its last bar, getting louder.
        if (s == build && b >= buildHalf && !turn) {
            int per = b < buildBars.end - 3 ? 4 : b < buildBars.end - 2 ? 8 : 16;
            for (int k = 0; k < per * 2; ++k) {
                double tk = t + k * (bar / (per * 2));
                float g = 0.05f + 0.11f * float((b - buildHalf) * per * 2 + k) / float((buildBars.end - 1 - buildHalf) * per * 2);
                snare(m, tk, g, seed + 300 + uint64_t(k));
            }
        }
    }

    // Crashes on every scene change but the opening and the outro's (the pad alone); crash and
    // kick exactly on the tunnel's camera windows, so each change of speed lands on an accent.
    for (const ShowSection& sec : showSections())
        if (sec.start > 0 && sec.part != outro) crash(m, sec.start, 0.28f, uint64_t(sec.start * 10));
    // Into a lighter scene, the last beat before it, where the kick and the bass hold their
    // breath, leads into its downbeat: a snare roll in thirty-seconds growing louder, over a
    // cymbal played backwards that swells from the beat before and stops exactly on the cut,
    // where a single kick under the crash makes the new scene's first hit the change.
    for (const ShowSection& sec : showSections())
        if (sec.start > 0 && sec.part != outro && !turnBar(barAt(sec.start) - 1)) {
            const uint64_t seed = uint64_t(sec.start * 10);
            for (int k = 0; k < 8; ++k)
                snare(m, sec.start - beat + k * sixteenth / 2, 0.07f + 0.03f * float(k), seed + 50 + uint64_t(k));
            reverseCymbal(m, sec.start - 2 * beat, 2 * beat, 0.4f, seed + 60);
            kick(m, sec.start, 0.3f);
        }
    // The break before a heavier scene: toms falling through its second half; and the boom the
    // heavier scene starts on.
    for (int b = 0; b < showBars; ++b) {
        if (!turnBar(b)) continue;
        const double cut = (b + 1) * bar;
        const uint64_t seed = uint64_t(b) * 131 + 700;
        switch (fillInto(b)) {
        case Fill::toms:
            for (int k = 8; k < 16; ++k)
                tom(m, b * bar + k * sixteenth, 260 - 14.0 * (k - 8), 0.1f + 0.012f * float(k - 8), k % 2 ? 0.3f : -0.3f);
            break;
        case Fill::roll:
            for (int k = 0; k < 8; ++k) snare(m, cut - beat + k * sixteenth / 2, 0.06f + 0.025f * float(k), seed + uint64_t(k));
            reverseCymbal(m, cut - 2 * beat, 2 * beat, 0.3f, seed + 20);
            break;
        case Fill::slide: {
            int root = chordAt(b).notes[0] - 12;
            while (root > 47) root -= 12;
            while (root < 36) root += 12;
            bassSlide(m, b * bar + 2 * beat, 2 * beat, root, root + 12, 0.13f);
            reverseCymbal(m, cut - 2 * beat, 2 * beat, 0.22f, seed + 20);
            break;
        }
        case Fill::held: reverseCymbal(m, cut - 3 * beat, 3 * beat, 0.3f, seed + 20); break;
        }
    }
    for (const ShowSection& sec : showSections())
        if (sec.start > 0 && turnBar(barAt(sec.start) - 1)) impact(m, sec.start, 0.22f);
    // The last accent, where the eye starts its endless race after the riser, gets the boom of a
    // new scene too: over the riser's top, a crash alone would barely stand out.
    const std::vector<double> accents = tunnelAccents();
    for (double at : accents) {
        crash(m, at, 0.11f, uint64_t(at * 10) + 3);
        kick(m, at, 0.5f);
        if (at == accents.back()) impact(m, at, 0.2f);
    }
    // The opening's logo leaves between beats, where the show takes it away: a soft crash and a
    // high pluck of the chord there, so it goes on a sound rather than in silence.
    crash(m, openingLogoEnd, 0.07f, 22);
    pluck(m, openingLogoEnd, chordAt(barAt(openingLogoEnd)).notes[2] + 12, 0.2f, 0.2f, 23);
    // Swells over the four bars into part A and into the climax, both silent on the last beat
    // before the drop (the second kept below the climax itself); a riser over the tunnel's longest rest.
    const PartBars partABars = partBars(partA), climaxBars = partBars(climax);
    riser(m, (partABars.start - 4) * bar, 4 * bar - beat, 0.04f, 11);
    riser(m, (climaxBars.start - 4) * bar, 4 * bar - beat, 0.15f, 12);
    // The climax's last bar swells under its drums up to the fill on its last beat, so the drive
    // rises into the cut while the tunnel races on.
    for (int b = 0; b < showBars; ++b)
        if (driveThroughBreak(b)) riser(m, b * bar, bar - beat, 0.28f, 14);
    // The outro's first hit on its cut: a soft kick and boom, and its chord plucked high over the
    // pad's first chord, which speaks at once.
    const double outroAt = outroBars.start * bar;
    kick(m, outroAt, 0.25f);
    impact(m, outroAt, 0.16f);
    for (int n = 1; n < 4; ++n)
        pluck(m, outroAt, chordAt(outroBars.start).notes[n] + 12, 0.13f, 0.4f * float(n - 2), 24 + uint64_t(n));
    const std::vector<Span>& rests = tunnelRests();
    if (!rests.empty()) {
        const Span longest = *std::max_element(rests.begin(), rests.end(), [](const Span& a, const Span& b) {
            return a.to - a.from < b.to - b.from;
        });
        riser(m, longest.from, longest.to - longest.from, 0.3f, 13);
    }

    // Melodies: the counter-melody in part B (a soft lead, brighter in its second section), the
    // lead in the climax and its answer in the climax's second half, a new phrase in part C, the
    // plucked counter-melody in part C's second section, and the lead and its answer again,
    // softer, for the greetings.
    const PartBars partBBars = partBars(partB), partCBars = partBars(partC), greetingsBars = partBars(greetings);
    const double partBSecond = partBBars.second * bar;
    for (int p = 0; p < phrasesIn(partBBars.start, partBBars.end); ++p) {
        const double at = partBBars.start * bar + p * phrase;
        playPhrase(m, at, counterPhrase, 12, 0.16f, 1800, false, {-HUGE_VAL, partBSecond});
        playPhrase(m, at, counterPhrase, 12, 0.17f, 2600, false, {partBSecond, HUGE_VAL});
    }
    const int climaxPhrases = phrasesIn(climaxBars.start, climaxBars.end);
    for (int p = 0; p < climaxPhrases; ++p) {
        const double at = climaxBars.start * bar + p * phrase;
        if (p < climaxPhrases / 2) playPhrase(m, at, leadPhrase, 0, 0.22f, 3400, false);
        else playPhrase(m, at, leadAnswer, 0, 0.21f, 3800, false);
        // The last phrase doubles the lead an octave up, the tunnel's last layer.
        if (climaxLayers(barAt(at)) >= 3) playPhrase(m, at, leadAnswer, 12, 0.13f, 5200, false);
    }
    for (int p = 0; p < phrasesIn(partCBars.start, partCBars.end); ++p)
        playPhrase(m, partCBars.start * bar + p * phrase, turnPhrase, 0, 0.15f, 3200, false);
    // The plucked counter-melody enters softly with part C's second phrase, under its new turn.
    for (int p = 0; p < phrasesIn(partCBars.start + 4, partCBars.second); ++p)
        playPhrase(m, (partCBars.start + 4) * bar + p * phrase, counterPhrase, 12, 0.11f, 0, true,
                   {-HUGE_VAL, partCBars.second * bar});
    for (int p = 0; p < phrasesIn(partCBars.second, partCBars.end); ++p)
        playPhrase(m, partCBars.second * bar + p * phrase, counterPhrase, 12, 0.16f, 0, true);
    for (int p = 0; p < phrasesIn(greetingsBars.start, greetingsBars.end); ++p) {
        const double at = greetingsBars.start * bar + p * phrase;
        if (p % 2) playPhrase(m, at, leadAnswer, 0, 0.19f, 3200, false);
        else playPhrase(m, at, leadPhrase, 0, 0.19f, 3200, false);
    }
}

// The bright layer over the arrangement, which changes every four or eight bars inside a
// section: shakers entering in the second half of the intro and of part A's first section and
// running through the build, the climax and part C, dropping out for the greetings' last bars;
// a ride from part B's second half and through the climax; the climax's off-beat chord stabs;
// high sparkles with long tails in the breakdown; and at the end of every four-bar phrase inside
// a section a fill (snare or hats, by what the section plays) and a noise sweep into the next.
void colour(Mix& m)
{
    // The shakers carry the air above 6 kHz over the pads and the bass.
    constexpr float shakerLift = 2.0f;
    for (int b = 0; b < showBars; ++b) {
        const double t = b * bar;
        const Section s = sectionAt(b);
        const int in = barInSection(b);
        const bool later = laterSection(b), rest = turnBar(b) || hushBar(b);
        const uint64_t seed = uint64_t(b) * 7919 + 400;
        const Chord c = chordAt(b);
        const PartBars buildBars = partBars(build);
        const bool buildSecond = s == build && b >= buildBars.start + (buildBars.end - buildBars.start) / 2;

        // Shakers in sixteenths (eighths in the build's first half), the off-beat sixteenth
        // strongest.
        bool shakers = (s == intro && in >= 8) || (s == partA && (later || in >= 4)) || s == build || s == climax ||
                       s == partC || (s == greetings && in < 12);
        if (shakers && !rest) {
            const float level = s == intro ? 0.02f + 0.004f * float(in - 8)
                                : s == climax ? 0.08f
                                : s == partC && !later ? 0.06f
                                : buildSecond ? 0.055f : 0.045f;
            for (int k = 0; k < 16; ++k) {
                const double tk = t + k * sixteenth;
                if ((s == build && !buildSecond && k % 2) || inBreak(tk) || beforeCut(tk)) continue;
                const float accent = k % 4 == 2 ? 1.0f : k % 2 ? 0.55f : 0.75f;
                shaker(m, tk, level * accent * shakerLift, k % 2 ? -0.5f : -0.2f, seed + uint64_t(k));
                // The climax's second shaker, on the other side, answers on the off-beats.
                if (climaxLayers(b) >= 1 && k % 2)
                    shaker(m, tk, 0.08f * shakerLift, 0.6f, seed + 200 + uint64_t(k));
            }
        }

        // The ride on the beat: part B's second half, the climax (on the eighths in its second
        // half), part C's second section's second half.
        const bool rideOn = (s == partB && later && in >= 4) || s == climax || (s == partC && later && in >= 4);
        if (rideOn && !rest) {
            const int per = s == climax && in >= 8 ? 8 : 4;
            for (int k = 0; k < per; ++k) {
                const double tk = t + k * bar / per;
                if (inBreak(tk) || beforeCut(tk)) continue;
                const float level = s == climax ? 0.1f : 0.07f;
                ride(m, tk, k % 2 && per == 8 ? level * 0.7f : level, seed + 40 + uint64_t(k));
            }
        }

        // The climax's stabs: the chord an octave up on every off-beat eighth, bright and short.
        if (s == climax && !rest)
            for (int k = 1; k < 8; k += 2) {
                const double tk = t + k * beat / 2;
                if (inBreak(tk) || beforeCut(tk)) continue;
                for (int n = 1; n < 4; ++n) lead(m, tk, beat * 0.22, c.notes[n] + 12, 0.045f, 5200);
            }

        // Part A's second section opens its hats on the last off-beat of each bar in its second half.
        if (s == partA && later && in >= 4 && !rest) hat(m, t + 7 * beat / 2, true, 0.1f, 21);

        // Sparkles in the breakdown and from the intro's second phrase: the chord's top two notes
        // two octaves up, on the first beat and between the second and the third, ringing into
        // the delay and the reverb.
        if ((s == breakdown || (s == intro && in >= 4)) && !rest)
            for (int k : {0, 6, 11})
                pluck(m, t + k * sixteenth, c.notes[k == 6 ? 2 : 3] + 24, s == intro ? 0.05f : 0.07f, k == 6 ? -0.5f : 0.5f,
                      seed + 80 + uint64_t(k));
        // A shimmer of the same high notes, softer, over part C and the greetings: air over the
        // second half of the show, between the sparkles' sixteenths.
        if ((s == partC || s == greetings) && !rest)
            for (int k : {2, 7, 10, 15}) {
                const double tk = t + k * sixteenth;
                if (inBreak(tk) || beforeCut(tk)) continue;
                pluck(m, tk, c.notes[k % 2 ? 2 : 3] + 24, 0.035f, k % 2 ? -0.6f : 0.6f, seed + 120 + uint64_t(k));
            }

        if (!phraseEnd(b) || s == outro) continue;
        // Fills over the phrase's last beat: a snare run (or toms) where the clap plays, hats elsewhere
        // where drums play; the sweep over the whole bar everywhere.
        const bool clap = (s == partA && later) || s == partB || s == climax || (s == partC && later) || s == greetings;
        const bool drums = clap || s == partA || s == partC || s == build;
        for (int k = 0; k < 4; ++k) {
            const double tk = t + 3 * beat + k * sixteenth;
            if (inBreak(tk)) continue;
            // Every second phrase end (counted across the sections) answers the snare run with toms
            // falling left to right.
            if (clap && s != build && (sectionIndexAt(b) + size_t(in / 4)) % 2 == 1)
                tom(m, tk, 220 - 20.0 * k, 0.1f + 0.015f * float(k), -0.4f + 0.27f * float(k));
            else if (clap && s != build) snare(m, tk, 0.07f + 0.035f * float(k), seed + 60 + uint64_t(k));
            else if (drums) hat(m, tk, k == 3, 0.08f + 0.03f * float(k), 22);
        }
        const float whoosh = s == intro || s == breakdown ? 0.05f : s == climax ? 0.12f : 0.09f;
        sweep(m, t, bar, whoosh, seed + 90);
    }
}

// The rests as the arrangement sees them: inBreak sampled every millisecond of the soundtrack.
std::vector<Span> sampledRests()
{
    std::vector<Span> found;
    bool resting = false;
    const int last = int(double(showLength) * 1000);
    for (int ms = 0; ms <= last; ++ms) {
        const double t = ms / 1000.0;
        const bool now = ms < last && inBreak(t);
        if (now && !resting) found.push_back({t, t});
        if (!now && resting) found.back().to = t;
        resting = now;
    }
    return found;
}

} // namespace

std::vector<double> kickTimes()
{
    std::vector<double> at;
    for (int b = 0; b < showBars; ++b)
        for (int k = 0; k < 4; ++k)
            if (kickOnBeat(b, k)) at.push_back(b * bar + k * beat);
    return at;
}

bool bakeSoundtrack(Member& out, SoundtrackCues& cues)
{
    Mix m(size_t(double(showLength) * sampleRate));
    cues = {};
    arrange(m, cues);
    colour(m);
    cues.crashes = m.crashes;
    cues.rests = sampledRests();
    applyDelay(m);
    applyReverb(m);
    master(m, partBars(outro).start * bar, closingBlack);
    // The mastered mix around the first kick, in mono, for checking the decoded soundtrack's timing.
    cues.frames = m.frames;
    cues.firstKick = m.firstKick;
    const size_t from = m.firstKick > 0.01 ? frameAt(m.firstKick - 0.01) : 0;
    for (size_t i = from; i < std::min(m.frames, from + 2048); ++i) cues.excerpt.push_back(0.5f * (m.l[i] + m.r[i]));
    cues.excerptFrom = from;
    out.name = soundtrackFileName;
    out.bytes.clear();
    if (!encodeMp3(m, out.bytes)) {
        std::fprintf(stderr, "rovoza-bake: MP3 encoding failed\n");
        return false;
    }
    return true;
}
