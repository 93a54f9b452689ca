// Placeholder until the soundtrack player lands.
#pragma once
extern float demoTime;
extern int soundtrackChannel;
bool startSound();
bool startSoundtrack();
int streamTimeMs();
void updateDemoTime();
void closeSoundtrack();
void seekSoundtrack(int ms);
const char* soundErrorText(int code);
int soundLastError();
void useOfflineClock(double fps, int startMs);
void advanceOfflineClock();
