#include "shell/show.h"

#include "shell/show_window.h"
#include "sound/soundtrack.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>


void drawLoadingBar()
{
    if (loadingStep > 5) loadingStep = 0;

    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(screenWidth) / double(screenHeight), 0.1, 35.0);
    glMatrixMode(GL_MODELVIEW);

    // The clear colour stays white afterwards; the director sets its own.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glLoadIdentity();
    glTranslatef(-0.2f, 0, -1);
    glColor3f(0, 0, 0);

    glBegin(GL_LINE_STRIP); // the frame: an open strip, not a closed loop
    glVertex3f(-0.1f, 0.1f, 0);
    glVertex3f(0.5f, 0.1f, 0);
    glVertex3f(0.5f, -0.001f, 0);
    glVertex3f(-0.1f, -0.001f, 0);
    glEnd();

    const float right = 0.1f * float(loadingStep);
    glBegin(GL_QUADS);
    glVertex3f(-0.1f, 0.1f, 0);
    glVertex3f(right, 0.1f, 0);
    glVertex3f(right, -0.001f, 0);
    glVertex3f(-0.1f, -0.001f, 0);
    glEnd();

    platformSwapBuffers();
    ++loadingStep;
}

int takeNextSceneSeek()
{
    if (nextSceneIndex < 0 || nextSceneIndex >= sceneChangeCount || nextSceneIndex >= sceneChangeCapacity)
        return -1;
    const float t = sceneChangeTimes[nextSceneIndex++];
    // In double: a script time past about 2,147,483 s would overflow an int product, and one
    // that is not a number has no whole seconds at all. Such a press seeks nowhere.
    const double ms = std::trunc(double(t)) * 1000.0 - 100.0;
    if (!(ms >= double(INT_MIN) && ms <= double(INT_MAX))) return -1;
    return int(ms);
}

void handleShowKeys(KeyLatches& latches)
{
    if (keys['C']) {
        if (!latches.c) {
            overlayEnabled = !overlayEnabled;
            latches.c = true;
        }
    } else {
        latches.c = false;
    }
    if (keys['R']) {
        if (!latches.r) {
            const int ms = takeNextSceneSeek();
            if (ms >= 0) seekSoundtrack(ms);
            latches.r = true;
        }
    } else {
        latches.r = false;
    }
    if (keys['1']) showStatistics = true;
}

bool handleShowEvent(const PlatformEvent& event, KeyLatches& latches)
{
    if (!handleWindowEvent(event)) return false;
    if (event.kind != EventKeyDown) return true;
    if (keys[27]) return false;
    handleShowKeys(latches);
    return true;
}

const char* buildStamp()
{
    static char stamp[32];
    if (stamp[0]) return stamp;
    // __DATE__ is "Mmm dd yyyy", __TIME__ "hh:mm:ss"; the weekday comes from the calendar.
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* date = __DATE__;
    std::tm when = {};
    char monthName[4] = {date[0], date[1], date[2], 0};
    const char* found = std::strstr(months, monthName);
    when.tm_mon = found ? int(found - months) / 3 : 0;
    std::sscanf(date + 4, "%d %d", &when.tm_mday, &when.tm_year);
    std::sscanf(__TIME__, "%d:%d:%d", &when.tm_hour, &when.tm_min, &when.tm_sec);
    when.tm_year -= 1900;
    std::tm normalised = when;
    std::time_t t = timegm(&normalised);
    std::tm out = {};
    gmtime_r(&t, &out);
    std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &out);
    return stamp;
}

void formatStatistics(char* out, int size, const char* stamp, int frames, float seconds)
{
    std::snprintf(out, size_t(size), "compiled: %s \n%i frames \n%f time \nfps:%f", stamp, frames, double(seconds),
                  double(float(frames) / seconds));
}
