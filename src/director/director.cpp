#include "director/director.h"

#include "sound/soundtrack.h"

#include <GL/gl.h>

bool drawFrame()
{
    glDisable(GL_LIGHTING);
    updateDemoTime();
    return true;
}
