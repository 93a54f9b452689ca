// Values owned by the shell and the soundtrack clock that the timing modules read or write.
//
// sceneChangeTimes: 30 times in seconds, filled by the timing script parser in file order, read
// by the R key. sceneNumber: the current scene number, 0 until the first scene change, written
// only by the timeline pass. demoTime: this frame's soundtrack position in seconds.
// streamTimeMs: the soundtrack's playing position in milliseconds (0 when nothing plays).
// screenWidth, screenHeight: the window's size in pixels. Main thread only.
#pragma once

constexpr int sceneChangeTimeCount = 30;
extern float sceneChangeTimes[sceneChangeTimeCount];
extern int sceneNumber;
extern float demoTime;
int streamTimeMs();
extern int screenWidth;
extern int screenHeight;
