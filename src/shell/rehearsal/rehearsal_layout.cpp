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

// Whether the window of a picture this size, with the panel below, fits the desktop (an unknown
// desktop, 0 wide, fits everything).
static bool fitsDesktop(Size s, int desktopWidth, int desktopHeight)
{
    return desktopWidth <= 0 ||
           (s.width <= desktopWidth && s.height + rehearsalPanelHeight + desktopMargin <= desktopHeight);
}

void chooseRehearsalSize(int desktopWidth, int desktopHeight, int* width, int* height)
{
    *width = 640;
    *height = 480;
    for (Size s : {Size{1024, 768}, Size{800, 600}}) {
        if (fitsDesktop(s, desktopWidth, desktopHeight)) {
            *width = s.width;
            *height = s.height;
            return;
        }
    }
}

void nextRehearsalSize(int direction, int desktopWidth, int desktopHeight, int* width, int* height)
{
    // The sizes whose window fits the desktop (the smallest always), in order.
    Size fitting[std::size(sizes)];
    int count = 0;
    for (Size s : sizes)
        if (count == 0 || fitsDesktop(s, desktopWidth, desktopHeight)) fitting[count++] = s;
    int index = 0;
    while (index < count && (fitting[index].width < *width || (fitting[index].width == *width && fitting[index].height < *height)))
        ++index;
    const bool onList = index < count && fitting[index].width == *width && fitting[index].height == *height;
    if (direction > 0) index = onList ? index + 1 : index;
    else index = index - 1;
    index = (index + count) % count;
    *width = fitting[index].width;
    *height = fitting[index].height;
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
    int desktopWidth = 0, desktopHeight = 0;
    platformDesktopSize(&desktopWidth, &desktopHeight);
    nextRehearsalSize(direction, desktopWidth, desktopHeight, &screenWidth, &screenHeight);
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
