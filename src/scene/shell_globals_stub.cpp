// Stand-ins for globals that the shell and the sound clock own, so that the scene module links
// and tests on its own. Removed when those modules are in.
float demoTime = 0;
int screenWidth = 640;
int screenHeight = 480;
float light1Position[4] = {0, -0.01f, 0.01f, 0};
