#include "platform/message.h"

#include "platform/window.h"

#include <cstdio>
#include <string>

static bool batch = false;
static MessageHook hook = nullptr;

void setBatchMode(bool on) { batch = on; }
bool batchMode() { return batch; }
void setMessageHook(MessageHook newHook) { hook = newHook; }

// One line per box: line breaks inside the text would split the report, so they become blanks.
static void printBatchLine(const char* caption, const char* text)
{
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::fprintf(stderr, "%s: %s\n", caption, line.c_str());
    std::fflush(stderr);
}

bool showMessageBox(const char* caption, const char* text, MessageButtons buttons, MessageIcon)
{
    if (hook) return hook(caption, text, buttons);
    if (!batch) {
        int answer = platformShowMessageBox(caption, text, buttons == MessageYesNo);
        if (answer >= 0) return answer == 1;
    }
    // Batch mode, or no way to show a box (no display): one line on standard error.
    printBatchLine(caption, text);
    return true;
}

void showMessage(const char* text) { showMessageBox("qv2ooo", text, MessageOk, IconNone); }
