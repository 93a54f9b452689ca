#include "director/director.h"

#include "sound/soundtrack.h"

#include <GL/gl.h>

int sceneNumber = 0;

bool drawFrame()
{
    glDisable(GL_LIGHTING);
    updateDemoTime();
    return true;
}
