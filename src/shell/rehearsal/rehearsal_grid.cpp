/*
 * Settles the length of a beat and converts between times and bars or beats. updateGrid stores the
 * length in rehearsal.beatSeconds, taking the given tempo or else one fitted to the stored scene
 * changes. gridStep and barAndBeat divide by that value, so updateGrid has to run before them.
 * parseGoto reads no shared state; its caller passes the beat length in.
 */
#include "shell/rehearsal/rehearsal_grid.h"

#include "shell/rehearsal/rehearsal_state.h"
#include "state/show_state.h"
#include "timing/timeline.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

double tempoFromSceneChanges(const std::vector<double>& changes)
{
    double best = 120;
    int bestHits = -1;
    for (int step = 0; step <= 280; ++step) {
        const double bpm = 60 + step * 0.5;
        const double bar = 4 * 60 / bpm;
        int hits = 0;
        for (double t : changes) {
            if (!(t > 0)) continue;
            const double off = std::fmod(t, bar);
            if (off < 0.02 || bar - off < 0.02) ++hits;
        }
        // With no change after 0 every tempo ties at 0 hits, so the tie rule leads to 120. Changes
        // at 8 s and 16 s both hit at 120, where a bar lasts 2 s.
        if (hits > bestHits || (hits == bestHits && std::fabs(bpm - 120) < std::fabs(best - 120))) {
            best = bpm;
            bestHits = hits;
        }
    }
    return best;
}

void updateGrid()
{
    double bpm = rehearsal.bpmGiven;
    if (!(bpm > 0)) {
        std::vector<double> changes;
        for (const TimelineEvent& e : storedEvents(timelineAtStart))
            if (e.kind == EventKind::sceneChange) changes.push_back(e.start);
        bpm = tempoFromSceneChanges(changes);
    }
    rehearsal.beatSeconds = 60 / bpm;
}

double gridStep(double from, int beats, int direction)
{
    const double step = rehearsal.beatSeconds * (beats > 0 ? beats : 1);
    const double n = from / step;
    // A time a hair off a line counts as on it, so repeated steps never stick.
    const double line = direction > 0 ? std::floor(n + 1e-3) + 1 : std::ceil(n - 1e-3) - 1;
    return std::max(0.0, line * step);
}

std::string barAndBeat(double seconds)
{
    // With 0.5 s beats in fours, 3.0 s is n = 6: bar 2 beat 3.
    const long long n = (long long)std::floor(std::max(seconds, 0.0) / rehearsal.beatSeconds + 1e-6);
    char text[48];
    std::snprintf(text, sizeof text, "bar %lld beat %lld", n / rehearsal.beatsPerBar + 1, n % rehearsal.beatsPerBar + 1);
    return text;
}

// Fractions pass too, so callers needing an integer compare with floor. strtod itself would skip
// leading blanks and take a sign, hence the checks on s[0].
static bool wholeNumber(const std::string& s, double* value)
{
    if (s.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(*value) && *value >= 0 && !std::isspace((unsigned char)s[0]) &&
           s[0] != '+' && s[0] != '-';
}

bool parseGoto(const std::string& raw, double beatSeconds, int beatsPerBar, double* seconds)
{
    std::string text;
    for (char c : raw)
        if (!std::isspace((unsigned char)c)) text += char(std::tolower((unsigned char)c));
    double value = 0;
    // "b48" with 0.5 s beats in fours is 47 bars of 2 s: 94 s.
    if (text.rfind("bar", 0) == 0 || (text.size() > 1 && text[0] == 'b' && std::isdigit((unsigned char)text[1]))) {
        const std::string number = text.substr(text.rfind("bar", 0) == 0 ? 3 : 1);
        if (!wholeNumber(number, &value) || value < 1 || value != std::floor(value)) return false;
        *seconds = (value - 1) * beatSeconds * beatsPerBar;
        return true;
    }
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        double minutes = 0;
        if (!wholeNumber(text.substr(0, colon), &minutes) || minutes != std::floor(minutes) ||
            !wholeNumber(text.substr(colon + 1), &value) || value >= 60)
            return false;
        *seconds = minutes * 60 + value;
        return true;
    }
    if (!wholeNumber(text, &value)) return false;
    *seconds = value;
    return true;
}
