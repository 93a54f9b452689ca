/*
 * Opens and tears down the display window with its GL context, and turns window events into the
 * shared keys, windowActive and view size. createWindow goes step by step, and haveWindow and
 * haveContext record how far it got, so destroyWindow undoes only steps that succeeded. The
 * context must be current before resizeView and initGlState run, since both issue GL calls.
 */
#include "shell/show_window.h"

#include "platform/message.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <iterator>


static bool haveWindow = false;
static bool haveContext = false;

int runStartDialog()
{
    return platformRunStartDialog(&screenWidth, &screenHeight);
}

// Every failure after the window exists tears down what was made and shows one "ERROR" box.
static bool failCreation(const char* text)
{
    // Teardown comes before the box, so a full-screen window has already asked for the old display
    // mode back when the user reads it.
    destroyWindow();
    showMessageBox("ERROR", text, MessageOk, IconWarning);
    return false;
}

bool createWindow(const char* title, int width, int height, int bits, bool fullscreenFlag)
{
    fullscreen = fullscreenFlag;
    if (!platformInitVideo()) {
        showMessage("Failed To Register The Window Class.");
        return false;
    }
    if (fullscreen && !platformDisplayHasMode(width, height, bits)) {
        // Yes clears fullscreen, which also keeps the cursor visible below and stops destroyWindow
        // from restoring a display mode.
        if (showMessageBox("qv2001", "fullscreen not available, use windowed mode?", MessageYesNo, IconWarning)) {
            fullscreen = false;
        } else {
            showMessageBox("ERROR", "closing", MessageOk, IconError);
            return false;
        }
    }
    if (!platformCreateWindow(title, width, height, bits, fullscreen))
        return failCreation("Window Creation Error.");
    haveWindow = true;
    platformShowCursor(!fullscreen);
    if (!platformCreateContext()) return failCreation("Can't Create A GL Rendering Context.");
    haveContext = true;
    if (!platformMakeCurrent()) return failCreation("Can't Activate The GL Rendering Context.");
    if (!platformPixelFormatOk()) return failCreation("Can't Find A Suitable PixelFormat.");
    platformShowWindow();
    platformInhibitScreenSaver();
    resizeView(width, height);
    if (!initGlState()) return failCreation("Initialization Failed.");
    return true;
}

// Each flag is cleared as its part goes, so a second call does nothing. The context goes before
// the window it belongs to.
void destroyWindow()
{
    if (fullscreen && haveWindow) {
        platformRestoreDisplayMode();
        platformShowCursor(true);
    }
    if (haveContext) {
        if (!platformReleaseContext()) showMessage("Release Of DC And RC Failed.");
        if (!platformDeleteContext()) showMessage("Release Rendering Context Failed.");
        haveContext = false;
    }
    if (haveWindow) {
        if (!platformDestroyWindow()) showMessage("Could Not Release hWnd.");
        haveWindow = false;
    }
}

bool handleWindowEvent(const PlatformEvent& event)
{
    switch (event.kind) {
    case EventQuit: return false;
    // The mask keeps the index inside the 256 entries: code 0x141 lands on entry 0x41.
    case EventKeyDown: keys[event.key & 0xFF] = true; break;
    case EventKeyUp: keys[event.key & 0xFF] = false; break;
    case EventMinimised: windowActive = false; break;
    case EventRestored: windowActive = true; break;
    case EventResized: resizeView(event.width, event.height); break;
    case EventKeysLost: std::fill(std::begin(keys), std::end(keys), false); break;
    case EventNone: break;
    }
    return true;
}

void resizeView(int width, int height)
{
    // A height of 0 would divide by zero in the aspect ratio; 640 x 480 gives 1.333.
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(width) / double(height), double(0.0001f), 35.0);
    // Modelview stays selected, so matrix calls that follow do not alter the projection.
    glMatrixMode(GL_MODELVIEW);
}

bool initGlState()
{
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);

    glClearColor(0.1f, 0.2f, 0.3f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);

    const float ambient[4] = {0.8f, 0.7f, 0.7f, 0.4f};
    const float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    // GL transforms this by the modelview matrix in force at the call; with a fourth component of
    // 0 it is a direction.
    glLightfv(GL_LIGHT1, GL_POSITION, light1Position);
    glEnable(GL_LIGHT1);

    // Sphere mapping is chosen here; materials enable it where they need it.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);

    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // Linear fog runs from none at distance 0.4 to full at 0.5, so half at 0.45. GL_FOG itself is
    // not enabled here.
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogf(GL_FOG_START, 0.4f);
    glFogf(GL_FOG_END, 0.5f);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    return true;
}
