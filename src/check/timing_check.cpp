#include "check/timing_check.h"

#include "assets/textures.h"
#include "director/running_order.h"
#include "timing/picture_extent.h"
#include "state/show_types.h"
#include "timing/timing_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

using Form = ScriptLineForm;
using Keyword = ScriptKeyword;

// These lines build or place pictures and have no start time, so their findings take the time of a
// picture's first display instead.
bool isObjectForm(Form f) { return f == Form::position || f == Form::create || f == Form::createMasked || f == Form::copy; }
// A scene change has a start but no length; the other timed forms have both.
bool hasDuration(Form f) { return f != Form::sceneChange && !isObjectForm(f); }
// The forms whose index must name an existing picture. A star ramp's index is a star set, and the
// number on a creation line is ignored by the show, so neither belongs here.
bool hasPicture(Form f) { return f == Form::display || f == Form::pictureRamp || f == Form::jitter || f == Form::position; }

// The names end at the first null, or after five when all places are filled, so the bound has to
// be tested before the pointer is read.
int fieldCount(const Keyword& k)
{
    int n = 0;
    while (n < 5 && k.fields[n]) ++n;
    return n;
}

// The values the show's lines share (see the parser): a line read in part keeps the rest.
struct Values {
    // Its meaning follows the keyword: a scene, a picture, a star set, or the number written on a
    // creation line.
    int index = 0;
    float start = 0, duration = 0, from = 0, to = 0;
    // The drawing mode on a plain creation line, the number of the copied picture on a copy line.
    int trailing = 0;
    float posX = 0, posY = 0;
    // On a masked line this is the mask and fileB the picture; on a plain creation line it is the
    // picture itself. Each buffer is as long as a whole piece, so the longest word of a line fits
    // with its ending zero.
    char fileA[scriptLineBufferSize] = "";
    char fileB[scriptLineBufferSize] = "";
};

// Reads the piece into the shared values as the parser does; returns how many it assigned.
int scanShared(Values& v, const Keyword& k, const char* piece)
{
    // sscanf fills the values from left to right and stops at the first that does not match. A
    // ramp with only three good values returns 3 and leaves `from` and `to` as an earlier line set
    // them.
    int got = 0;
    switch (k.form) {
    case Form::sceneChange: got = std::sscanf(piece, k.format, &v.index, &v.start); break;
    case Form::display: got = std::sscanf(piece, k.format, &v.index, &v.start, &v.duration); break;
    case Form::pictureRamp:
    case Form::starRamp:
    case Form::jitter: got = std::sscanf(piece, k.format, &v.index, &v.start, &v.duration, &v.from, &v.to); break;
    case Form::globalRamp: got = std::sscanf(piece, k.format, &v.start, &v.duration, &v.from, &v.to); break;
    case Form::position: got = std::sscanf(piece, k.format, &v.index, &v.posX, &v.posY); break;
    case Form::create: got = std::sscanf(piece, k.format, &v.index, v.fileA, &v.trailing); break;
    case Form::createMasked: got = std::sscanf(piece, k.format, &v.index, v.fileA, v.fileB); break;
    case Form::copy: got = std::sscanf(piece, k.format, &v.index, &v.trailing); break;
    }
    // sscanf returns a negative number when the text ends before the first value, which here means
    // that nothing was assigned.
    return got < 0 ? 0 : got;
}

// The value of field `i` of a line of form `k` as the show holds it after the line.
std::string fieldValue(const Values& v, const Keyword& k, int i)
{
    auto num = [](double x) { return formatText("%g", x); };
    switch (k.form) {
    case Form::sceneChange: return i == 0 ? std::to_string(v.index) : num(v.start);
    case Form::display: return i == 0 ? std::to_string(v.index) : num(i == 1 ? v.start : v.duration);
    case Form::globalRamp: { const float f[] = {v.start, v.duration, v.from, v.to}; return num(f[i]); }
    case Form::position: return i == 0 ? std::to_string(v.index) : num(i == 1 ? v.posX : v.posY);
    case Form::create: return i == 0 ? std::to_string(v.index) : i == 1 ? v.fileA : std::to_string(v.trailing);
    case Form::createMasked: return i == 0 ? std::to_string(v.index) : i == 1 ? v.fileA : v.fileB;
    case Form::copy: return std::to_string(i == 0 ? v.index : v.trailing);
    default: {
        // Field 0 is the index, so the numbers are one place behind the fields: field 3 is f[2],
        // the `from` value.
        if (i == 0) return std::to_string(v.index);
        const float f[] = {v.start, v.duration, v.from, v.to};
        return num(f[i - 1]);
    }
    }
}

// Cuts the word at 40 characters, which keeps messages short whatever the line holds.
std::string wordAt(const char* p)
{
    std::string w;
    while (*p && !std::isspace((unsigned char)*p) && w.size() < 40) w += *p++;
    return w;
}

// Reads the piece strictly against the format: every value present, a whole number or a
// number where one belongs, every separator in its place. "" when it reads cleanly; else what
// is wrong, and `bad` the field it concerns.
std::string strictProblem(const Keyword& k, const char* piece, int& bad)
{
    // `p` walks the line and `f` the format side by side, while `field` counts the values passed
    // and picks the name for messages.
    const char* p = piece;
    const char* f = k.format;
    int field = 0;
    auto previous = [&]() { return field > 0 ? std::string(k.fields[field - 1]) : std::string("the keyword"); };
    auto skipBlanks = [&]() { while (*p && std::isspace((unsigned char)*p)) ++p; };
    while (*f) {
        // Set at every step, so that a return from inside the loop leaves the field it stopped at.
        bad = field;
        // A blank in the format matches a run of blanks in the line, or none, as in sscanf.
        if (std::isspace((unsigned char)*f)) {
            skipBlanks();
            ++f;
            continue;
        }
        if (*f != '%') {
            if (*p == *f) {
                ++p, ++f;
                continue;
            }
            // The line stopped before a separator, so the value behind that separator is missing
            // too and is named with it.
            if (!*p) return formatText("the line ends after the %s: \"%c %s\" is missing", previous().c_str(), *f,
                                       k.fields[field]);
            return formatText("\"%c\" expected after the %s, found \"%s\"", *f, previous().c_str(), wordAt(p).c_str());
        }
        ++f;
        // A star marks the part that sscanf skips without assigning; it has no name in `fields`,
        // so `field` is not raised for it.
        const bool skip = *f == '*';
        if (skip) ++f;
        while (std::isdigit((unsigned char)*f)) ++f;
        const char conv = *f++;
        // The conversions used here skip leading blanks themselves, so blanks before a value are
        // no fault.
        skipBlanks();
        if (skip) { // the keyword
            while (*p && !std::isspace((unsigned char)*p)) ++p;
            continue;
        }
        const char* name = k.fields[field];
        if (!*p) return formatText("the %s is missing", name);
        // A file name may be any word, so there is nothing to check beyond its being there.
        if (conv == 's') {
            while (*p && !std::isspace((unsigned char)*p)) ++p;
        } else {
            // What may follow a value: a blank, the end, or the format's next separator.
            const char* next = f;
            while (*next && std::isspace((unsigned char)*next)) ++next;
            char* end = nullptr;
            // Base 0 reads a whole number as %i does: "0x10" is 16 and "010" is 8.
            if (conv == 'i')
                std::strtol(p, &end, 0);
            else
                std::strtod(p, &end);
            // Three things must hold: a number was read, it did not stop inside a word, and a
            // character right behind it is allowed only if the format has that same separator
            // next. With "/" next in the format, "12/5" passes at the "/", while "12x" does not.
            const bool ends = end != p && (!*end || std::isspace((unsigned char)*end) || (*next != '%' && *end == *next));
            if (!ends) {
                const std::string word = wordAt(p);
                // A decimal comma gets its own message with the value the show takes: for "1,5"
                // the number ends before the comma, so the show reads 1.
                if (end != p && *end == ',' && std::isdigit((unsigned char)end[1]))
                    return formatText("the %s \"%s\" has a comma: the show reads %s; write a point as the decimal point",
                                      name, word.c_str(), std::string(p, static_cast<const char*>(end)).c_str());
                if (conv == 'i' && end != p && *end == '.')
                    return formatText("the %s \"%s\" must be a whole number", name, word.c_str());
                return formatText("the %s \"%s\" is not a number", name, word.c_str());
            }
            p = end;
        }
        ++field;
    }
    // All values are good from here on. Without a field to blame, readLines treats text left at
    // the end as a warning and not as an error.
    bad = -1;
    skipBlanks();
    if (*p) return formatText("\"%s\" after the last value is not read", wordAt(p).c_str());
    return "";
}

// One line that the show acts on. `values` is a full copy, so it also holds what the line did not
// set but inherited.
struct Line {
    int number = 0;
    std::string piece; // what the show reads as the line (the first 99 characters)
    const Keyword* keyword = nullptr;
    Values values;     // the shared values after the line
    bool used = false; // the show does something with it
};

// The state both passes share: readLines fills `lines` and objectLines, checkMeanings the rest. It
// refers to the caller's objects and lives only for one call of checkTimingScript.
struct Checker {
    const std::string& shown;
    const TimingContext& context;
    Findings& out;
    std::vector<Line> lines;
    int createdObjects = 0;  // objects the creation lines fill (1..createdObjects)
    int objectLines = 0;     // lines with "+" in column 1: the size of the show's object table
    // The earliest start counts, not the first line. Findings on creation and position lines
    // borrow this time, as those lines have none.
    std::map<int, double> firstDisplay; // picture number -> first picdisplay start
    std::map<int, float> largestSize;   // picture number -> largest picsize value
    // How far a picture's moves and jitter take it from its position: x and y reach
    // [low, high] around it (a box over every move the script gives it, whenever it runs).
    struct Reach {
        // Starts at zero on all sides, so the box always includes the place where the picture
        // stands before it moves.
        double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    };
    std::map<int, Reach> reach;
    std::set<int> turned; // pictures with rotation ramps: where they reach is not followed
    // The latest start or end of a timed line.
    double lastEvent = 0;

    void add(int line, FindingLevel level, const std::string& text, double seconds = -1)
    {
        out.push_back({shown, line, level, text, seconds});
    }
};

// The show's numbering of the objects: the creation lines in order, from 1.
std::string ordinal(int n)
{
    // 11 to 13 are tested first, as their last digit would mislead: 112 gives "112th", but 22
    // gives "22nd".
    const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

// Pass 1: every line read as the show reads it, with the findings of its form.
void readLines(Checker& c, const char* text, size_t size)
{
    // Lives outside the loop, so a line that is read only in part inherits the rest from the lines
    // before it, as in the show.
    Values shared;
    size_t pos = 0;
    int number = 0;
    while (pos < size) {
        // Raised before any line is skipped, so that empty lines and comments count and the
        // numbers match those of a text editor.
        ++number;
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        std::string content(text + pos, end - pos);
        // Without a closing newline the last line leaves `pos` at size + 1. The test for a last
        // line of one character depends on that.
        pos = end + 1;
        if (!content.empty() && content.back() == '\r') content.pop_back();
        // The show handles a line as a C string, so what follows a zero byte is not seen.
        if (content.find('\0') != std::string::npos) content.resize(content.find('\0'));
        if (content.empty()) continue;
        // Findings from this mark on belong to this line and get its start time at the end of the
        // loop.
        const size_t mark = c.out.size();
        const size_t pieceLength = scriptLineBufferSize - 1;
        std::string piece = content.substr(0, pieceLength);
        const bool comment = piece[0] == '#';
        if (content.size() > pieceLength) {
            const std::string tail = content.substr(pieceLength);
            // The rest of an overlong line is read as a new line, so a rest that itself begins
            // with "#" is just one more comment.
            const bool harmless = tail[0] == '#';
            if (comment && !harmless)
                c.add(number, FindingLevel::warning,
                      formatText("this comment is %zu characters long: the show reads lines 99 characters at a time and "
                                 "reports the rest (\"%.20s...\") as \"error in timing script!\"; split it into lines "
                                 "of at most 99",
                                 content.size(), tail.c_str()));
            else if (!comment)
                c.add(number, FindingLevel::error,
                      formatText("this line is %zu characters long: the show reads only its first 99 (up to \"%.20s\") "
                                 "and takes the rest (\"%.20s...\") as a line of its own; shorten it",
                                 content.size(), piece.substr(piece.size() > 20 ? piece.size() - 20 : 0).c_str(),
                                 tail.c_str()));
        }
        if (comment) continue;
        if (piece.size() == 1 && content.size() == 1 && pos > size) continue; // a last line of one character
        // Counted before the keyword is known, so a misspelt "+" line still enlarges the table.
        // +picpos lines count as well, so this can exceed the number of pictures.
        if (piece[0] == '+') ++c.objectLines;
        const size_t first = piece.find_first_not_of(" \t");
        if (first == std::string::npos) {
            c.add(number, FindingLevel::warning,
                  "a line of blanks only: the show reports it as \"error in timing script!\"; make it empty");
            continue;
        }
        if (piece[first] == '#') {
            c.add(number, FindingLevel::warning,
                  "the show takes \"#\" as a comment only in the first column and reports this line as \"error in "
                  "timing script!\"; remove the blanks before \"#\"");
            continue;
        }
        const Keyword* k = matchScriptKeyword(piece.c_str() + first);
        const std::string word = wordAt(piece.c_str() + first);
        if (!k) {
            c.add(number, FindingLevel::error,
                  formatText("unknown keyword \"%s\": the show reports \"error in timing script!\" and skips the line",
                             word.c_str()));
            continue;
        }
        // The matcher accepts some words that are not exactly the keyword, so the written word is
        // compared again here.
        if (word != k->text)
            c.add(number, FindingLevel::warning,
                  formatText("\"%s\" is not a keyword; the show reads it as \"%s\": write %s", word.c_str(), k->text,
                             k->text));
        if (k->text[0] == '+' && first > 0)
            c.add(number, FindingLevel::warning,
                  formatText("the show counts %s lines only with \"+\" in the first column; remove the blanks before it",
                             k->text));
        Line line;
        line.number = number;
        line.piece = piece;
        line.keyword = k;
        // Kept for the case that the line is refused, where nothing of it may reach later lines.
        const Values before = shared;
        const int got = scanShared(shared, *k, piece.c_str());
        // All shared numbers are tested, not just those of this form. Earlier values are finite
        // because a line that brought in another kind was undone, so a failure can only come from
        // this line.
        const float numbers[] = {shared.start, shared.duration, shared.from, shared.to, shared.posX, shared.posY};
        bool finite = true;
        for (float n : numbers) finite = finite && std::isfinite(n);
        int bad = -1;
        const std::string problem = strictProblem(*k, piece.c_str(), bad);
        if (!finite) {
            shared = before;
            c.add(number, FindingLevel::error,
                  "a number is not finite (nan, inf, or too large): the show reports \"number that is not finite in "
                  "timing script!\" and skips the line");
            continue;
        }
        const int wanted = fieldCount(*k);
        // The fields from `got` on were not assigned, so fieldValue gives what an earlier line
        // left in them, or the starting zero.
        if (got < wanted) {
            std::string kept;
            for (int i = got; i < wanted; ++i)
                kept += formatText("%s%s %s", kept.empty() ? "" : ", ", k->fields[i], fieldValue(shared, *k, i).c_str());
            c.add(number, FindingLevel::error,
                  (problem.empty() ? std::string("the line is not read whole") : problem) +
                      formatText(": the show reads only %d of its %d values and keeps the rest from an earlier line "
                                 "(%s)",
                                 got, wanted, kept.c_str()));
        } else if (!problem.empty()) {
            // sscanf can be content where the strict reading is not: a last value "1.5x" is taken
            // as 1.5 and the count is full. That is an error with the value the show uses; mere
            // extra text after good values is a warning.
            c.add(number, bad >= 0 ? FindingLevel::error : FindingLevel::warning,
                  problem + (bad >= 0 ? formatText(": the show reads %s", fieldValue(shared, *k, bad).c_str()) : ""));
        }
        // A line with missing values is kept as well, since the show acts on it with the inherited
        // ones.
        line.values = shared;
        line.used = true;
        c.lines.push_back(line);
        // The line's findings concern the time the show starts it at.
        if (!isObjectForm(k->form))
            for (size_t i = mark; i < c.out.size(); ++i)
                if (c.out[i].seconds < 0) c.out[i].seconds = shared.start;
    }
}

// Gives -1 for the lines that build or place pictures, which findings take as no time.
double lineSeconds(const Line& l)
{
    return isObjectForm(l.keyword->form) ? -1 : double(l.keyword->form == Form::globalRamp ? l.values.start : l.values.start);
}

// A run of creation lines whose written numbers are off by the same amount, reported once.
struct Misnumbered {
    // An index into the findings, with SIZE_MAX for no open run. It holds only while nothing
    // before it is removed or moved, so a run must be closed before checkTimingScript sorts the
    // list.
    size_t finding = SIZE_MAX; // the first line's finding
    int offset = 0;            // written number minus the picture the line makes
    int later = 0;             // later lines off by the same amount
    int lastLine = 0;

    // Adds the count of later lines to the first line's finding. A run of one line stays as it was
    // written.
    void close(Findings& out)
    {
        if (finding == SIZE_MAX || !later) return;
        out[finding].text += formatText("; and %d later creation line%s (up to line %d) %s off by the same %d",
                                        later, later == 1 ? "" : "s", lastLine, later == 1 ? "is" : "are",
                                        std::abs(offset));
    }
};

// What the panel shows of a line: the pictures an object shows, the line of a display.
void noteForPanel(const Line& l, TimingFacts& facts)
{
    // Each creation line must add exactly one entry, because the place in objectPictures is the
    // picture's number.
    const Values& v = l.values;
    switch (l.keyword->form) {
    case Form::create: facts.objectPictures.push_back(v.fileA); break;
    case Form::createMasked: facts.objectPictures.push_back(std::string(v.fileA) + " / " + v.fileB); break;
    case Form::copy: facts.objectPictures.push_back(formatText("a copy of picture %d", v.trailing)); break;
    case Form::display: facts.displays.push_back({v.index, double(v.start), l.number}); break;
    default: break;
    }
}

// Pass 2: what the values mean.
void checkMeanings(Checker& c, TimingFacts* facts)
{
    // What the whole script makes: objects, first displays, sizes, the end of the last event.
    int creation = 1;
    if (facts) facts->objectPictures.assign(1, "the default picture");
    for (const Line& l : c.lines) {
        const Values& v = l.values;
        const Form f = l.keyword->form;
        if (f == Form::create || f == Form::createMasked || f == Form::copy) ++creation;
        if (facts) noteForPanel(l, *facts);
        if (!isObjectForm(f)) {
            c.lastEvent = std::max(c.lastEvent, double(v.start));
            if (hasDuration(f)) c.lastEvent = std::max(c.lastEvent, double(v.start + v.duration));
        }
        if (f == Form::display && !c.firstDisplay.count(v.index)) c.firstDisplay[v.index] = v.start;
        if (f == Form::display && v.start < c.firstDisplay[v.index]) c.firstDisplay[v.index] = v.start;
        if (l.keyword->kind == EventKind::size)
            c.largestSize[v.index] = std::max({c.largestSize.count(v.index) ? c.largestSize[v.index] : 0.3f, v.from, v.to});
        if (l.keyword->kind == EventKind::rotation) c.turned.insert(v.index);
        // picmovex moves left as its value grows, picmovey up; a jitter jumps 0 or 1/divisor.
        Checker::Reach& r = c.reach[v.index];
        const double delta = double(v.to) - double(v.from);
        if (l.keyword->kind == EventKind::moveX) {
            r.xLow = std::min(r.xLow, -delta);
            r.xHigh = std::max(r.xHigh, -delta);
        } else if (l.keyword->kind == EventKind::moveY) {
            r.yLow = std::min(r.yLow, delta);
            r.yHigh = std::max(r.yHigh, delta);
        } else if (f == Form::jitter && v.to != 0) {
            const double jump = 1.0 / double(v.to);
            r.xLow = std::min(r.xLow, jump);
            r.xHigh = std::max(r.xHigh, jump);
            r.yLow = std::min(r.yLow, jump);
            r.yHigh = std::max(r.yHigh, jump);
        }
    }
    c.createdObjects = std::min(creation - 1, c.objectLines);
    const double end = c.context.showSeconds > 0 ? c.context.showSeconds : c.lastEvent;
    const char* endWhat = c.context.showSeconds > 0 ? "the soundtrack's length" : "the last event";
    auto displayOf = [&](int picture) { return c.firstDisplay.count(picture) ? c.firstDisplay[picture] : -1.0; };

    creation = 1;
    Misnumbered misnumbered;
    int slot = firstScriptSlot;
    std::map<int, PictureSize> sizes;
    std::set<std::string> seenPictures;
    struct Largest {
        std::string name;
        long tiles = 0;
        int line = 0;
    } largest; // the script's picture of most tiles so far
    for (const Line& l : c.lines) {
        const Values& v = l.values;
        const Form f = l.keyword->form;
        const double at = lineSeconds(l);
        auto add = [&](FindingLevel level, const std::string& text, double seconds) { c.add(l.number, level, text, seconds); };
        if (!isObjectForm(f)) {
            // A ramp or a display acts only strictly inside its interval, so one in force from the
            // first frame (0 s) starts before it; only one over before the show starts is a slip.
            if (v.start < 0 && (!hasDuration(f) || v.start + v.duration <= 0))
                add(FindingLevel::error, formatText("starts at %g s, before the show starts", double(v.start)), at);
            else if (c.context.showSeconds > 0 && v.start > end)
                add(FindingLevel::error,
                    formatText("starts at %g s, after the end of the show (%.2f s, %s)", double(v.start), end, endWhat), at);
            if (hasDuration(f) && v.duration < 0)
                add(FindingLevel::error, formatText("the duration %g is negative: the show never runs it", double(v.duration)), at);
            else if (hasDuration(f) && c.context.showSeconds > 0 && v.start <= end && v.start + v.duration > end + 0.01)
                add(FindingLevel::warning,
                    formatText("ends at %g s, after the end of the show (%.2f s, %s)", double(v.start + v.duration), end,
                               endWhat),
                    at);
        }
        if (f == Form::sceneChange) {
            if (!findRecipe(v.index)) {
                std::string numbers;
                for (const Recipe& r : recipes) numbers += (numbers.empty() ? "" : ", ") + std::to_string(r.number);
                add(FindingLevel::error,
                    formatText("scene %d does not exist: the show draws no scene from %g s on; its scenes are %s",
                               v.index, double(v.start), numbers.c_str()),
                    at);
            } else if (facts) {
                facts->sceneStarts.push_back({v.index, v.start});
            }
        }
        if ((l.keyword->kind == EventKind::moveX || l.keyword->kind == EventKind::moveY) &&
            v.from == v.to && v.from != 0)
            add(FindingLevel::warning,
                formatText("moves picture %d by nothing: %s moves a picture from its +picpos place by the second "
                           "value less the first (%g - %g); to place it, use +picpos",
                           v.index, l.keyword->text, double(v.to), double(v.from)),
                at);
        if (f == Form::starRamp && (v.index < 0 || v.index > 2))
            add(FindingLevel::error,
                formatText("star set %d does not exist (0, 1 or 2): the show reports \"starmove index out of range in "
                           "timing script!\" and skips the line",
                           v.index),
                at);
        if (hasPicture(f)) {
            const double seconds = f == Form::position ? displayOf(v.index) : at;
            if (v.index < 0 || v.index > c.objectLines)
                add(FindingLevel::error,
                    formatText("picture %d does not exist (the script creates %d): the show reports \"picture number "
                               "out of range in timing script!\" and skips the line",
                               v.index, c.createdObjects),
                    seconds);
            else if (v.index > c.createdObjects)
                add(FindingLevel::error,
                    formatText("picture %d is created by no line (the script creates %d): it shows nothing",
                               v.index, c.createdObjects),
                    seconds);
        }
        if (f == Form::create || f == Form::createMasked || f == Form::copy) {
            const int made = creation++;
            const double seconds = displayOf(made);
            if (made > c.objectLines) continue; // the show reports "too many objects"
            // One line inserted or removed shifts every later number: the first says so, and the later
            // ones off by the same amount are counted in it.
            if (v.index != made && misnumbered.finding != SIZE_MAX && v.index - made == misnumbered.offset) {
                ++misnumbered.later;
                misnumbered.lastLine = l.number;
            } else if (v.index != made) {
                misnumbered.close(c.out);
                misnumbered = {c.out.size(), v.index - made};
                add(FindingLevel::error,
                    formatText("this is the %s creation line, so it makes picture %d, not %d: the show numbers pictures "
                               "by the order of these lines and ignores the number written; write %d and check the "
                               "lines that name pictures %d and %d",
                               ordinal(made).c_str(), made, v.index, made, made, v.index),
                    seconds);
            }
            if (f == Form::create && (v.trailing < PictureMode::blend || v.trailing > PictureMode::masked))
                add(FindingLevel::error,
                    formatText("mode %d does not exist (0 blend, 1 multiply, 2 add, 3 masked): the show draws it as 0",
                               v.trailing),
                    seconds);
            if (f == Form::copy) {
                if (v.trailing < 1 || v.trailing >= made)
                    add(FindingLevel::error,
                        formatText("copies picture %d, which no line before this one creates: picture %d shows nothing",
                                   v.trailing, made),
                        seconds);
                else if (sizes.count(v.trailing))
                    sizes[made] = sizes[v.trailing];
                continue;
            }
            const std::string names[2] = {v.fileA, f == Form::createMasked ? v.fileB : ""};
            PictureSize found[2];
            for (const std::string& name : names) {
                if (name.empty()) continue;
                if (facts && seenPictures.insert(name).second) facts->pictures.push_back({name, l.number, seconds, made});
                PictureSize size;
                if (!c.context.picture) continue;
                if (!c.context.picture(name, size)) {
                    add(FindingLevel::error,
                        formatText("picture %s is not in %s: picture %d shows nothing (the show says \"rar error!\"); "
                                   "put %s there or correct the name",
                                   name.c_str(), c.context.pictureSource.c_str(), made, name.c_str()),
                        seconds);
                    continue;
                }
                found[&name - names] = size;
                const long tiles = long(size.width / pictureTileSide) * long(size.height / pictureTileSide);
                if (tiles > 0 && slot < textureSlotCount && slot + tiles > textureSlotCount)
                    add(FindingLevel::error,
                        formatText("%s needs %ld tiles, but the pictures before it already take %d of the %d tiles "
                                   "the script's pictures have room for (the most: %s, %ld tiles, line %d): the tiles "
                                   "past it are not drawn (the show reports \"too many picture tiles in timing "
                                   "script!\"); make pictures smaller",
                                   name.c_str(), tiles, slot - firstScriptSlot, textureSlotCount - firstScriptSlot,
                                   largest.name.c_str(), largest.tiles, largest.line),
                        seconds);
                if (tiles > largest.tiles) largest = {name, tiles, l.number};
                slot += int(std::min<long>(tiles, textureSlotCount));
                if (&name == &names[0]) sizes[made] = size;
            }
            // A mask is drawn tile by tile with its picture: with another grid of tiles, the two
            // do not meet.
            auto grid = [](PictureSize p) { return std::pair(p.width / pictureTileSide, p.height / pictureTileSide); };
            if (f == Form::createMasked && found[0].width > 0 && found[1].width > 0 && grid(found[0]) != grid(found[1]))
                add(FindingLevel::error,
                    formatText("the mask %s is %dx%d but its picture %s is %dx%d: the show lays them tile by tile "
                               "over each other, so picture %d comes out garbled; make both the same size",
                               v.fileA, found[0].width, found[0].height, v.fileB, found[1].width, found[1].height,
                               made),
                    seconds);
        }
    }

    misnumbered.close(c.out);

    // Positions that put a picture wholly off screen, at its largest size, on the widest screen
    // the show is drawn on (16:9), wherever its moves and jitter take it. A turning picture is
    // not judged.
    const double halfHeight = overlayHalfHeight, halfWidth = halfHeight * 16.0 / 9.0;
    for (const Line& l : c.lines) {
        if (l.keyword->form != Form::position) continue;
        const Values& v = l.values;
        if (v.index < 1 || v.index > c.createdObjects || c.turned.count(v.index)) continue;
        const float size = c.largestSize.count(v.index) ? c.largestSize[v.index] : 0.3f;
        const PictureSize ps = sizes.count(v.index) ? sizes[v.index] : PictureSize{};
        const int tilesX = std::max(1, ps.width / pictureTileSide), tilesY = std::max(1, ps.height / pictureTileSide);
        const Checker::Reach r = c.reach.count(v.index) ? c.reach[v.index] : Checker::Reach{};
        // The box of the extents at the lowest and at the highest reach.
        const PictureExtent low = tilesExtent(float(v.posX + r.xLow), float(v.posY + r.yLow), size, tilesX, tilesY);
        const PictureExtent high = tilesExtent(float(v.posX + r.xHigh), float(v.posY + r.yHigh), size, tilesX, tilesY);
        const double left = low.left, right = high.right, bottom = low.bottom, top = high.top;
        const bool moves = r.xLow != 0 || r.xHigh != 0 || r.yLow != 0 || r.yHigh != 0;
        if (left > halfWidth || right < -halfWidth || bottom > halfHeight || top < -halfHeight)
            c.add(l.number, FindingLevel::warning,
                  formatText("picture %d at %g / %g lies wholly off screen%s (the screen reaches x %.2f to %.2f and y "
                             "%.2f to %.2f at 16:9); it is never seen",
                             v.index, double(v.posX), double(v.posY),
                             moves ? formatText(", and its moves keep it there (x %+.2f to %+.2f, y %+.2f to %+.2f)",
                                                r.xLow, r.xHigh, r.yLow, r.yHigh)
                                         .c_str()
                                   : "",
                             -halfWidth, halfWidth, -halfHeight, halfHeight),
                  displayOf(v.index));
    }
}

} // namespace

// Gives the first matching line in script order, or 0, which is no line number. The stored start
// was read as a float, so 12.1 is not exactly the double 12.1; the tolerance of a millisecond
// bridges that.
int displayLine(const TimingFacts& facts, int object, double start)
{
    for (const TimingFacts::ScriptDisplay& d : facts.displays)
        if (d.object == object && std::fabs(d.start - start) < 1e-3) return d.line;
    return 0;
}

void checkTimingScript(const std::string& shown, const char* text, size_t size, const TimingContext& context,
                       Findings& out, TimingFacts* facts)
{
    // The values go to the fields by position, so a field added to Checker needs its place in this
    // list as well.
    Checker c{shown, context, out, {}, 0, 0, {}, {}, {}, {}, 0};
    // The caller's earlier findings may be about other files; they are neither sorted nor counted
    // below.
    const size_t firstFinding = out.size();
    readLines(c, text, size);
    checkMeanings(c, facts);
    if (c.lines.empty() && out.size() == firstFinding)
        c.add(0, FindingLevel::error, "holds no scene change and no picture: the show has nothing to draw");
    // In line order, each line's findings in the order found.
    std::stable_sort(out.begin() + long(firstFinding), out.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
}
