// Stand-ins for the shell's and the soundtrack clock's globals, so the timing modules build and
// test on their own. The shell and sound modules define the real ones.
#include "timing/shell_globals.h"

float sceneChangeTimes[sceneChangeTimeCount] = {};
int sceneNumber = 0;
float demoTime = 0.0f;
int streamTimeMs() { return 0; }
int screenWidth = 640;
int screenHeight = 480;
