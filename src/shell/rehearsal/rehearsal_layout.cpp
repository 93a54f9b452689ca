#include "shell/rehearsal/rehearsal_layout.h"

#include "director/checkpoints.h"
#include "platform/window.h"
#include "shell/rehearsal/rehearsal_state.h"
#include "shell/show_window.h"
#include "state/show_state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {
struct Size {
    int width, height;
};
constexpr Size sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 960}, {1920, 1080}};
// Room the window manager's frame and a desktop panel take.
constexpr int desktopMargin = 80;
} // namespace

void chooseRehearsalSize(int desktopWidth, int desktopHeight, int* width, int* height)
{
    *width = 640;
    *height = 480;
    for (Size s : {Size{1024, 768}, Size{800, 600}}) {
        if (desktopWidth <= 0 || (s.width <= desktopWidth && s.height + rehearsalPanelHeight + desktopMargin <= desktopHeight)) {
            *width = s.width;
            *height = s.height;
            return;
        }
    }
}

void layOutWindow()
{
    rehearsal.pictureWidth = screenWidth;
    rehearsal.pictureHeight = screenHeight;
    platformSetWindowSize(screenWidth, screenHeight + (rehearsal.panelShown ? rehearsalPanelHeight : 0));
    placePicture();
}

void placePicture()
{
    int width = 0, height = 0;
    platformWindowSize(&width, &height);
    // GL counts rows from the bottom: the picture's top edge is the window's.
    glViewport(0, std::max(height - rehearsal.pictureHeight, 0), rehearsal.pictureWidth, rehearsal.pictureHeight);
}

void switchResolution(int direction)
{
    int index = 0;
    while (index < int(std::size(sizes)) &&
           (sizes[index].width < screenWidth || (sizes[index].width == screenWidth && sizes[index].height < screenHeight)))
        ++index;
    const bool onList = index < int(std::size(sizes)) && sizes[index].width == screenWidth && sizes[index].height == screenHeight;
    if (direction > 0) index = onList ? index + 1 : index;
    else index = index - 1;
    index = (index + int(std::size(sizes))) % int(std::size(sizes));
    screenWidth = sizes[index].width;
    screenHeight = sizes[index].height;
    // The GL state a new window starts with, at the new size: the show is then rebuilt from its
    // start as a capture of this size would draw it.
    resizeView(screenWidth, screenHeight);
    initGlState();
    layOutWindow();
    forgetCheckpoints();
    rehearsal.nextFrame = -1; // the next frame rebuilds the moment at the new size
    rehearsal.heldValid = false;
    rehearsal.reportPending = true;
    std::fprintf(stderr, "rehearse: picture %dx%d\n", screenWidth, screenHeight);
}
