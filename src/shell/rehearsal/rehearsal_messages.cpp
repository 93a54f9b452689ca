/*
 * Turns the show's messages and the checks' findings into the rehearsal's list of problems. The
 * hook set last decides whether a message is printed at once or stored until takeCaughtMessages
 * hands it over. Problems and findings pass through the same duplicate test, so a text already
 * listed is not printed again. The panel keeps pointers to the listed strings, so adding and
 * clearing both raise panelVersion to have its lists rebuilt.
 */
#include "shell/rehearsal/rehearsal_messages.h"

#include "platform/message.h"
#include "shell/rehearsal/rehearsal_state.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

static std::vector<std::string> caught;

// A message box's text, led by its caption unless that is the show's usual one, which says nothing.
static std::string withCaption(const char* caption, const char* text)
{
    std::string message = text ? text : "";
    if (caption && *caption && std::string(caption) != "qv2ooo") message = std::string(caption) + ": " + message;
    return message;
}

// Stores without listing, so whoever takes the messages can still reword or drop them.
static bool catchMessage(const char* caption, const char* text, MessageButtons)
{
    caught.push_back(withCaption(caption, text));
    return true;
}

static bool printMessage(const char* caption, const char* text, MessageButtons)
{
    std::fprintf(stderr, "rehearse: %s\n", oneLine(withCaption(caption, text)).c_str());
    return true;
}

void printStartMessages()
{
    setMessageRepeatLimit(false);
    setMessageHook(printMessage);
}

void listCaughtMessages()
{
    for (const std::string& m : takeCaughtMessages()) addProblem(oneLine(m));
}

void catchRehearsalMessages()
{
    setMessageRepeatLimit(false);
    setMessageHook(catchMessage);
}

void releaseRehearsalMessages() { setMessageHook(nullptr); }

std::vector<std::string> takeCaughtMessages()
{
    std::vector<std::string> out;
    // Swapping with an empty vector leaves caught empty, so no message is handed over twice.
    out.swap(caught);
    return out;
}

// Lists a problem once; false when it was listed already.
static bool listProblem(const std::string& text, double seconds)
{
    // The time is not compared: the same text at another second counts as listed and keeps its
    // first time.
    for (const Problem& p : rehearsal.messages)
        if (p.text == text) return false;
    rehearsal.messages.push_back({text, seconds});
    ++rehearsal.panelVersion;
    return true;
}

void addProblem(const std::string& text, double seconds)
{
    if (listProblem(text, seconds)) std::fprintf(stderr, "rehearse: %s\n", text.c_str());
}

void addFinding(const Finding& finding)
{
    if (!listProblem(formatFinding(finding), finding.seconds)) return;
    // The path goes on a copy, since the listed text and the duplicate test use the file name as
    // the finding has it.
    Finding printed = finding;
    const std::string& folder = rehearsal.folder;
    if (!printed.file.empty() && !folder.empty() && folder != ".")
        printed.file = folder + (folder.back() == '/' ? "" : "/") + printed.file;
    std::fprintf(stderr, "%s\n", formatFinding(printed).c_str());
}

void clearProblems()
{
    rehearsal.messages.clear();
    ++rehearsal.panelVersion;
}

std::string oneLine(const std::string& text)
{
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        // Skips a blank at the start or after another: a, line break, tab, b becomes "a b".
        if (c == ' ' && (line.empty() || line.back() == ' ')) continue;
        line += c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

static std::string withoutLineBreaks(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

std::vector<int> findScriptLines(const std::string& text, const std::vector<std::string>& quoted)
{
    std::unordered_map<std::string, int> wanted;
    // Equal quotes share one entry; 0 stands until a line matches.
    for (const std::string& q : quoted) wanted.emplace(withoutLineBreaks(q), 0);
    size_t start = 0;
    for (int number = 1; start <= text.size() && !wanted.empty(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        auto it = wanted.find(withoutLineBreaks(text.substr(start, end - start)));
        // Keeps the first match: for lines a, b, a and quotes a, c the result is 1, 0.
        if (it != wanted.end() && it->second == 0) it->second = number;
        if (end == text.size()) break;
        start = end + 1;
    }
    std::vector<int> lines;
    for (const std::string& q : quoted) lines.push_back(wanted[withoutLineBreaks(q)]);
    return lines;
}
