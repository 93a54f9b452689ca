#include "platform/message.h"


#include <cstdio>
#include <string>
#include <vector>

static bool batch = false;
static MessageHook hook = nullptr;
static MessageBoxShower shower = nullptr;

// [SECTION] repeat limit
// One kind of box: the same caption and the same first line of text.
struct MessageKind {
    std::string caption;
    std::string firstLine;
    int shown = 0;
    long long leftOut = 0; // since the last summary
};

static bool repeatLimit = false;
static std::vector<MessageKind> kinds;
// Kinds tracked at most; boxes of further kinds are simply shown.
constexpr size_t maxMessageKinds = 256;

void setBatchMode(bool on) { batch = on; }
bool batchMode() { return batch; }
void setMessageBoxShower(MessageBoxShower show) { shower = show; }

void setMessageHook(MessageHook newHook) { hook = newHook; }

void setMessageRepeatLimit(bool on)
{
    repeatLimit = on;
    kinds.clear();
}

static std::string firstLineOf(const char* text)
{
    const std::string all = text;
    return all.substr(0, all.find('\n'));
}

// True when the box may be shown; false when it is one repeat too many (then counted).
static bool admitBox(const char* caption, const char* text)
{
    const std::string line = firstLineOf(text);
    for (MessageKind& kind : kinds) {
        if (kind.caption != caption || kind.firstLine != line) continue;
        if (kind.shown >= messageRepeatLimit) {
            ++kind.leftOut;
            return false;
        }
        ++kind.shown;
        return true;
    }
    if (kinds.size() < maxMessageKinds) kinds.push_back(MessageKind{caption, line, 1, 0});
    return true;
}

// 4997 as "4,997".
static std::string groupedCount(long long n)
{
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// [SECTION] batch lines
// Appends a byte as \xNN.
static void appendEscaped(std::string& out, unsigned char byte)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
}

// Length of the well-formed UTF-8 sequence at text[i] that encodes a printable character, or 0.
static size_t printableUtf8Length(const std::string& text, size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length;
    unsigned int code;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07u;
    else return 0;
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    const bool shortest = length == 2 || (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000);
    const bool control = code >= 0x80 && code <= 0x9F; // C1 controls, CSI among them
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return shortest && !control && !surrogate && code <= 0x10FFFF ? length : 0;
}

// Line breaks become blanks (a report is one line); every other control byte, and whatever is
// not UTF-8, is written as \xNN; trailing blanks go.
static std::string escapedLine(const char* text)
{
    std::string line;
    const std::string raw = text;
    for (size_t i = 0; i < raw.size();) {
        const unsigned char byte = static_cast<unsigned char>(raw[i]);
        if (byte == '\n' || byte == '\r') {
            line += ' ';
            ++i;
        } else if (byte >= 0x20 && byte < 0x7F) {
            line += raw[i++];
        } else if (const size_t length = byte >= 0x80 ? printableUtf8Length(raw, i) : 0) {
            line.append(raw, i, length);
            i += length;
        } else {
            appendEscaped(line, byte);
            ++i;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

static void printBatchLine(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", escapedLine(caption).c_str(), escapedLine(text).c_str());
    std::fflush(stderr);
}

// [SECTION] boxes
static bool deliverBox(const char* caption, const char* text, MessageButtons buttons)
{
    if (hook) return hook(caption, text, buttons);
    if (!batch && shower) {
        int answer = shower(caption, text, buttons == MessageYesNo);
        if (answer >= 0) return answer == 1;
    }
    // Batch mode, or no way to show a box (no display): one line on standard error.
    printBatchLine(caption, text);
    return true;
}

bool showMessageBox(const char* caption, const char* text, MessageButtons buttons, MessageIcon)
{
    const bool limited = repeatLimit && buttons == MessageOk && !(batch && !hook);
    if (limited && !admitBox(caption, text)) return true;
    return deliverBox(caption, text, buttons);
}

void showMessage(const char* text) { showMessageBox("qv2ooo", text, MessageOk, IconNone); }

void flushMessageSummaries()
{
    // By index, with copies: a hook may show boxes of its own while a summary is delivered.
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i].leftOut == 0) continue;
        const std::string caption = kinds[i].caption;
        const std::string summary = kinds[i].firstLine + "\n... and " + groupedCount(kinds[i].leftOut) + " more";
        kinds[i].leftOut = 0;
        deliverBox(caption.c_str(), summary.c_str(), MessageOk);
    }
}
