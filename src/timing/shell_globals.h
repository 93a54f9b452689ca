// What the timing modules read or write of the shell, the soundtrack clock and the director:
// sceneChangeTimes / sceneChangeCount (filled by the parser, read by the R key), sceneNumber
// (written only by the timeline pass), demoTime and streamTimeMs (the clock), screenWidth and
// screenHeight (the window's size in pixels).
#pragma once

#include "director/director.h"
#include "shell/show.h"
#include "shell/window.h"
#include "sound/soundtrack.h"

constexpr int sceneChangeTimeCount = sceneChangeCapacity;
