#include "platform/message.h"

#include <SDL2/SDL.h>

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

static Uint32 sdlIconFlag(MessageIcon icon)
{
    switch (icon) {
    case IconError: return SDL_MESSAGEBOX_ERROR;
    case IconWarning: return SDL_MESSAGEBOX_WARNING;
    case IconInformation: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
    }
}

bool showMessageBox(const char* caption, const char* text, MessageButtons buttons, MessageIcon icon)
{
    if (hook) return hook(caption, text, buttons);
    if (batch) {
        printBatchLine(caption, text);
        return true;
    }
    SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
    SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
    SDL_MessageBoxData box = {};
    box.flags = sdlIconFlag(icon);
    box.title = caption;
    box.message = text;
    box.numbuttons = buttons == MessageYesNo ? 2 : 1;
    box.buttons = buttons == MessageYesNo ? yesNoButtons : okButton;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No way to show a box (no display): fall back to the batch line.
        printBatchLine(caption, text);
        return true;
    }
    return pressed == 1;
}

void showMessage(const char* text) { showMessageBox("qv2ooo", text, MessageOk, IconNone); }
