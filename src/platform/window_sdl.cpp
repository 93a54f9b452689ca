/*
 * Keeps one display window and its GL context in file-wide variables and turns SDL's event queue
 * into PlatformEvents. The calls depend on an order: video, window, context, make current, and
 * only then the pixel format check. Dialogs and message boxes share runModalWindow, which opens a
 * temporary window with its own GL and ImGui contexts and drains the same event queue. What such a
 * window learns reaches the show through keysLost and quitRequested, which platformPollEvent
 * reports before it reads the queue.
 */
#include "platform/window.h"
#include "platform/sdl_shutdown.h"
#include "platform/window_internal.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

// [SECTION] state
static SDL_Window* window = nullptr;
static SDL_GLContext context = nullptr;
static bool offscreenVideo = false;
// Set once the session asks the program to end (close box of a modal window, SIGTERM, logout):
// later modal windows are not shown and the next event poll reports the quit.
static bool quitRequested = false;
// Set when a modal window closes: it had the keyboard, so key-ups meant for the show were lost.
static bool keysLost = false;

// [SECTION] video and display modes
void platformUseOffscreenVideo()
{
    offscreenVideo = true;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

bool platformInitVideo()
{
    // The show keeps running when the window loses the focus, and alone decides about the
    // screen saver.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    registerSdlShutdown();
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Looks at display 0 only and leaves *found alone when nothing matches. SDL lists modes of equal
// size with more colours and then higher refresh rates first, so the first match is the best one.
static bool findDisplayMode(int width, int height, SDL_DisplayMode* found)
{
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height) {
            *found = mode;
            return true;
        }
    }
    return false;
}

bool platformDisplayHasMode(int width, int height, int colourBits)
{
    (void)colourBits; // X11 reports 24-bit depth for 32-bit colour modes; size decides.
    SDL_DisplayMode mode;
    return !offscreenVideo && findDisplayMode(width, height, &mode);
}

// [SECTION] window and context
bool platformCreateWindow(const char* title, int width, int height, int colourBits, bool fullscreen)
{
    // The pixel format is chosen when the window is created, so these attributes must be set
    // first. A colourBits of 32 or 24 asks for 8 bits a channel, 16 asks for 5.
    const int channelBits = colourBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    else flags |= SDL_WINDOW_RESIZABLE;
    window = SDL_CreateWindow(title, 0, 0, width, height, flags);
    if (!window) return false;
    if (fullscreen) {
        SDL_DisplayMode mode;
        // When no mode matches exactly, the window stays full-screen with the mode SDL chooses,
        // and creation still counts as a success.
        if (findDisplayMode(width, height, &mode)) SDL_SetWindowDisplayMode(window, &mode);
    }
    return true;
}

bool platformCreateContext()
{
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    return context != nullptr;
}

bool platformMakeCurrent() { return SDL_GL_MakeCurrent(window, context) == 0; }

// Asks the current context what it really got, so platformMakeCurrent must have succeeded before.
// The zeros make a failed query count as unfit.
bool platformPixelFormatOk()
{
    int depth = 0, doubleBuffer = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    // Off-screen surfaces are single pbuffers: nothing is presented, so one buffer serves.
    return depth >= 16 && (doubleBuffer == 1 || offscreenVideo);
}

void platformShowWindow()
{
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
}

bool platformReleaseContext() { return SDL_GL_MakeCurrent(window, nullptr) == 0; }

bool platformDeleteContext()
{
    SDL_GL_DeleteContext(context);
    context = nullptr;
    return true;
}

// Once window is null, the guarded calls such as platformSwapBuffers do nothing, so
// platformRestoreDisplayMode has an effect only before this. Also ends what
// platformInhibitScreenSaver began.
bool platformDestroyWindow()
{
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_EnableScreenSaver();
    return true;
}

void platformRestoreDisplayMode()
{
    if (window) SDL_SetWindowFullscreen(window, 0);
}

void platformShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void platformInhibitScreenSaver() { SDL_DisableScreenSaver(); }

void platformSwapBuffers()
{
    if (window) SDL_GL_SwapWindow(window);
}

void platformSleepMs(int ms) { SDL_Delay(Uint32(ms)); }

// [SECTION] events
// Windows virtual-key code of an SDL key; 0 for keys without one.
static int virtualKeyCode(SDL_Keycode key)
{
    // SDL's letter codes are the lower-case ASCII ones, Windows uses the upper-case ones: SDLK_c
    // gives 'A' + 2, which is 'C' or 67.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    // Keypad 0 follows 9 in SDL's numbering but comes before 1 in the Windows codes, so it is left
    // to the switch.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
    }
}

static bool translateEvent(const SDL_Event& in, PlatformEvent* out)
{
    switch (in.type) {
    case SDL_QUIT:
        out->kind = EventQuit;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Alt combinations and F10 are system keys: the window system handles them.
        if ((in.key.keysym.mod & KMOD_ALT) || in.key.keysym.sym == SDLK_F10) return false;
        int code = virtualKeyCode(in.key.keysym.sym);
        if (code == 0) return false;
        // Auto-repeat is not filtered out: a held key can give a run of EventKeyDown before its
        // EventKeyUp.
        out->kind = in.type == SDL_KEYDOWN ? EventKeyDown : EventKeyUp;
        out->key = code;
        return true;
    }
    case SDL_WINDOWEVENT:
        switch (in.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out->kind = EventQuit; return true;
        case SDL_WINDOWEVENT_MINIMIZED: out->kind = EventMinimised; return true;
        case SDL_WINDOWEVENT_RESTORED: out->kind = EventRestored; return true;
        // SDL sends this for size changes made by the program as well as by the user, so
        // platformSetWindowSize is answered through it too.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->kind = EventResized;
            out->width = in.window.data1;
            out->height = in.window.data2;
            return true;
        default: return false;
        }
    default:
        return false;
    }
}

// The flags come before the queue, and each is cleared once reported. After a message box ended by
// a quit, the first call gives EventKeysLost and the second EventQuit.
bool platformPollEvent(PlatformEvent* event)
{
    if (keysLost) {
        keysLost = false;
        *event = PlatformEvent{};
        event->kind = EventKeysLost;
        return true;
    }
    if (quitRequested) {
        quitRequested = false;
        *event = PlatformEvent{};
        event->kind = EventQuit;
        return true;
    }
    SDL_Event in;
    while (SDL_PollEvent(&in)) {
        // The panel sees each event before translation, since the mouse events it needs are ones
        // translateEvent drops.
        panelTakeEvent(in);
        *event = PlatformEvent{};
        if (translateEvent(in, event)) return true;
    }
    return false;
}

bool platformStopPending(bool escapeEnds)
{
    if (quitRequested || !SDL_WasInit(SDL_INIT_EVENTS)) return quitRequested;
    // Peeking does not collect input from the window system, so the pump comes first; otherwise a
    // caller busy with long work would not see new requests.
    SDL_PumpEvents();
    SDL_Event events[64];
    if (SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
    const int windows = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < windows; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
    if (!escapeEnds) return false;
    const int keys = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    for (int i = 0; i < keys; ++i)
        if (events[i].key.keysym.sym == SDLK_ESCAPE && !panelHasKeyboard()) return true;
    return false;
}

// [SECTION] modal windows (start dialog, message boxes), drawn with Dear ImGui
// One small window with its own GL context, run until `frame` returns a result >= 0.
// `frame` draws the contents and gets the key pressed in this pass (SDL key code, or 0).
using ModalFrame = int (*)(void* user, SDL_Keycode key);

// The -1 result comes from the early exits alone, before anything is drawn; once the loop runs, it
// ends only with a frame result of 0 or more.
static int runModalWindow(const char* title, int width, int height, ModalFrame frame, void* user)
{
    // A dialog may come before platformInitVideo, so this registers the shutdown and starts video
    // itself; SDL counts repeated starts.
    registerSdlShutdown();
    if (quitRequested || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* modal = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!modal) return -1;
    SDL_GLContext modalContext = SDL_GL_CreateContext(modal);
    if (!modalContext) {
        SDL_DestroyWindow(modal);
        return -1;
    }
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GL_MakeCurrent(modal, modalContext);
    SDL_RaiseWindow(modal);
    SDL_SetWindowInputFocus(modal);

    IMGUI_CHECKVERSION();
    ImGuiContext* previousGui = ImGui::GetCurrentContext();
    ImGuiContext* gui = ImGui::CreateContext();
    ImGui::SetCurrentContext(gui);
    ImGuiIO& io = ImGui::GetIO();
    // Keeps ImGui from writing its settings file into the working directory.
    io.IniFilename = nullptr;
    ImGui::StyleColorsClassic();
    ImGui_ImplSDL2_InitForOpenGL(modal, modalContext);
    ImGui_ImplOpenGL2_Init();

    // One queue serves all windows, and the show's window may be open too, so key presses and
    // close events are matched by window id.
    const Uint32 modalId = SDL_GetWindowID(modal);
    int result = -1;
    while (result < 0) {
        SDL_Keycode key = 0;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT) {
                // Escape ends only this window, so the request is remembered for the show. A
                // Yes/No box answers 0 to it, a plain OK box 1.
                quitRequested = true;
                key = SDLK_ESCAPE;
            }
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
                event.window.windowID == modalId)
                key = SDLK_ESCAPE; // the close box acts like Escape
            if (event.type == SDL_KEYDOWN && event.key.windowID == modalId) key = event.key.keysym.sym;
        }
        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("modal", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        // Even a final result goes on through End and Render, because ImGui needs every frame it
        // began to be closed.
        result = frame(user, key);
        ImGui::End();
        ImGui::Render();
        glViewport(0, 0, int(io.DisplaySize.x), int(io.DisplaySize.y));
        glClearColor(0.83f, 0.82f, 0.78f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(modal);
        SDL_Delay(10);
    }

    // The renderer backend frees its font texture here and needs the modal GL context for that, so
    // the backends go before the context and the window.
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(gui);
    // Destroying the current ImGui context leaves none selected, so the one in use before is
    // selected again.
    ImGui::SetCurrentContext(previousGui);
    SDL_GL_DeleteContext(modalContext);
    SDL_DestroyWindow(modal);
    if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
    // Drop what the modal window left queued: the Enter that closed it must not reach the show.
    SDL_PumpEvents();
    // SDL_KEYDOWN and SDL_KEYUP are neighbouring values, so the range covers just these two. The
    // pump before it brings in presses SDL had not collected yet.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
    keysLost = true;
    return result;
}

struct StartChoice {
    const char* label;
    int width, height;
};
// startDialogFrame counts these entries with a literal 3 in its loop and in both wraps; adding a
// size means changing those too.
static const StartChoice startChoices[] = {{"640x480", 640, 480}, {"800x600", 800, 600}, {"1024x768", 1024, 768}};

static int startDialogFrame(void* user, SDL_Keycode key)
{
    int& chosen = *static_cast<int*>(user);
    if (key == SDLK_ESCAPE) return 0;
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return 1;
    if (key == SDLK_DOWN || key == SDLK_RIGHT) chosen = (chosen + 1) % 3;
    // Adding 2 modulo 3 steps back without going negative: 0 becomes 2, and 2 becomes 4 % 3 = 1.
    if (key == SDLK_UP || key == SDLK_LEFT) chosen = (chosen + 2) % 3;
    ImGui::BeginChild("group", ImVec2(0, 90), true);
    for (int i = 0; i < 3; ++i)
        if (ImGui::RadioButton(startChoices[i].label, chosen == i)) chosen = i;
    ImGui::EndChild();
    ImGui::Spacing();
    return ImGui::Button("b1RKEN5TART3n", ImVec2(-1, 0)) ? 1 : -1;
}

int platformRunStartDialog(int* width, int* height)
{
    int chosen = 0; // the first radio button is checked when the dialog opens
    int result = runModalWindow("gROOVYB0X", 180, 170, startDialogFrame, &chosen);
    if (result == 1) {
        *width = startChoices[chosen].width;
        *height = startChoices[chosen].height;
    }
    return result;
}

// Borrows the text, which has to stay valid until runModalWindow returns.
struct MessageBoxState {
    const char* text;
    bool yesNo;
};

// 1 for OK / Yes, 0 for No. Enter presses the default (first) button, Escape the last.
static int messageBoxFrame(void* user, SDL_Keycode key)
{
    const MessageBoxState& box = *static_cast<MessageBoxState*>(user);
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return 1;
    if (key == SDLK_ESCAPE) return box.yesNo ? 0 : 1;
    ImGui::TextWrapped("%s", box.text);
    // Pins the buttons to the bottom whatever the text's height: with ImGui's default 23-pixel
    // row, a 96-pixel window starts them at 96 - 23 - 4 = 69.
    ImGui::SetCursorPosY(ImGui::GetWindowHeight() - ImGui::GetFrameHeightWithSpacing() - 4);
    if (ImGui::Button(box.yesNo ? "Yes" : "OK", ImVec2(80, 0))) return 1;
    if (box.yesNo) {
        ImGui::SameLine();
        if (ImGui::Button("No", ImVec2(80, 0))) return 0;
    }
    return -1;
}

int platformShowMessageBox(const char* caption, const char* text, bool yesNo)
{
    MessageBoxState box = {text, yesNo};
    int lines = 1;
    for (const char* c = text; *c; ++c) lines += *c == '\n';
    // Allows 16 pixels a line and one extra line for every full 48 characters, as an estimate of
    // the wrapping. 100 characters with one newline give 2 + 2 = 4 lines, so 80 + 64 = 144 pixels.
    const int height = 80 + 16 * (lines + int(SDL_strlen(text)) / 48);
    return runModalWindow(caption, 360, height, messageBoxFrame, &box);
}

// [SECTION] window size
void platformWindowSize(int* width, int* height)
{
    *width = *height = 0;
    if (window) SDL_GL_GetDrawableSize(window, width, height);
}

void platformSetWindowSize(int width, int height)
{
    if (window) SDL_SetWindowSize(window, width, height);
}

void platformDesktopSize(int* width, int* height)
{
    SDL_DisplayMode mode;
    *width = *height = 0;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

// These are the live handles, so a caller must not keep them past platformDestroyWindow and
// platformDeleteContext.
SDL_Window* showSdlWindow() { return window; }
SDL_GLContext showGlContext() { return context; }
