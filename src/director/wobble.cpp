/*
 * Computes the lathe's rings on the CPU and hands them to GL as rows of quads. drawWobbleLathe has
 * buildWobbleLathe shape the surface for demoTime, then calls the finished list once per copy.
 * During the build wobbleProfile is one edge of the current row and wobbleRing the other; the ring
 * then becomes the next row's profile. drawingUnseen skips making and calling the list, while the
 * arrays and the other GL state still change.
 */
#include "director/wobble.h"

#include "director/layers.h"
#include "sound/soundtrack.h"

#include <GL/gl.h>
#include <cmath>


// Each turn reads the results of the one before, and v is written only at the end because later
// lines still need its old x.
void rotateVector(Point3& v, float ax, float ay, float az)
{
    const float y1 = v.y * std::cos(ax) - v.z * std::sin(ax);
    const float z1 = v.z * std::cos(ax) + v.y * std::sin(ax);
    const float x2 = v.x * std::cos(ay) + z1 * std::sin(ay);
    const float z2 = z1 * std::cos(ay) - v.x * std::sin(ay);
    const float x3 = x2 * std::cos(az) - y1 * std::sin(az);
    const float y3 = y1 * std::cos(az) + x2 * std::sin(az);
    v = {x3, y3, z2};
}

static void emitRow(int i)
{
    // 0.03125 is 1/32 and 0.032258064 is 1/31, so u spans 0 to 1 over the 32 points while v ends
    // at 31/32 after row 30.
    const float v0 = float(i) * 0.03125f;
    const float v1 = float(i + 1) * 0.03125f;
    glBegin(GL_QUADS);
    for (int j = 0; j < wobblePoints - 1; ++j) {
        const float u0 = float(j) * 0.032258064f;
        const float u1 = float(j + 1) * 0.032258064f;
        glTexCoord2f(u0, v0);
        glVertex3f(wobbleProfile[j].x, wobbleProfile[j].y, wobbleProfile[j].z);
        glTexCoord2f(u1, v0);
        glVertex3f(wobbleProfile[j + 1].x, wobbleProfile[j + 1].y, wobbleProfile[j + 1].z);
        glTexCoord2f(u1, v1);
        glVertex3f(wobbleRing[j + 1].x, wobbleRing[j + 1].y, wobbleRing[j + 1].z);
        glTexCoord2f(u0, v1);
        glVertex3f(wobbleRing[j].x, wobbleRing[j].y, wobbleRing[j].z);
    }
    glEnd();
}

void buildWobbleLathe(float t)
{
    for (int j = 0; j < wobblePoints; ++j) {
        const float fj = float(j);
        wobbleProfile[j] = {1.6f + std::sin((fj + t) * 0.33333334f), 2.0f * std::sin(fj * 0.1f + t), fj * 0.3f};
        wobbleStart[j] = wobbleProfile[j];
    }
    // Unseen, the rings are still turned (they are the lathe's state), but no list is made.
    if (!drawingUnseen) glNewList(wobbleList, GL_COMPILE);
    for (int i = 0; i < wobbleRows; ++i) {
        for (int j = 0; j < wobblePoints; ++j) {
            wobbleRing[j] = wobbleProfile[j];
            // The turns add up because each ring starts from the last: 0, 0.013, 0.039 radians and
            // so on, about 5.66 after row 29. The last row spans what remains of the full circle.
            rotateVector(wobbleRing[j], 0, 0, float(i) * 0.013f);
        }
        if (i == wobbleRows - 1)
            for (int j = 0; j < wobblePoints; ++j) wobbleRing[j] = wobbleStart[j];
        if (!drawingUnseen) emitRow(i);
        for (int j = 0; j < wobblePoints; ++j) wobbleProfile[j] = wobbleRing[j];
    }
    if (!drawingUnseen) glEndList();
}

// One copy: over a cleared depth buffer, placed, turned so the lathe's axis points down the
// screen, textured from slot.
static void placeCopy(float x, float y, float z, float aboutY, int slot)
{
    glClear(GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(x, y, z);
    glRotatef(aboutY, 0, 1, 0);
    glRotatef(90, 1, 0, 0);
    glBindTexture(GL_TEXTURE_2D, slotTexture(slot));
}

static void translucent()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 0.3f);
}

void drawWobbleLathe()
{
    buildWobbleLathe(demoTime);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);

    placeCopy(-2.2f, 4.988f, -7.088888f, 120, 43);
    translucent();
    // Turns this copy about the lathe's own axis.
    glRotatef(130, 0, 0, 1);
    if (!drawingUnseen) glCallList(wobbleList);

    glDisable(GL_BLEND);
    placeCopy(-3.6f, 4.988f, -10.288888f, 90, 42);
    if (!drawingUnseen) glCallList(wobbleList);

    placeCopy(-2.7f, 4.988f, -8.288889f, 90, 42);
    translucent();
    if (!drawingUnseen) glCallList(wobbleList);
}
