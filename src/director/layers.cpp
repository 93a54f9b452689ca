#include "director/layers.h"

#include "assets/texture_bounds.h"
#include "assets/textures.h"
#include "timing/timeline.h" // dotSize

#include <GL/gl.h>
#include <cstddef>

unsigned int slotTexture(int slot)
{
    if (slot < 0 || slot >= textureSlotCount) return 0;
    return TextureTable[slot];
}

// The layer quad, drawn from the current origin: 1.108 wide, 0.83 high, row 0 of the picture at
// the bottom; only the part that shows the texture rectangle r (the whole quad by default).
static void drawLayerQuad(const TexRect& r = TexRect{})
{
    if (emptyRect(r)) return;
    const float x0 = r.u0 * 1.108f, x1 = r.u1 * 1.108f, y0 = r.v0 * 0.83f, y1 = r.v1 * 0.83f;
    glBegin(GL_QUADS);
    glTexCoord2f(r.u0, r.v0);
    glVertex3f(x0, y0, 0);
    glTexCoord2f(r.u0, r.v1);
    glVertex3f(x0, y1, 0);
    glTexCoord2f(r.u1, r.v1);
    glVertex3f(x1, y1, 0);
    glTexCoord2f(r.u1, r.v0);
    glVertex3f(x1, y0, 0);
    glEnd();
}

void drawScreenLayer(int slot, int mode)
{
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    glTranslatef(-0.552f, -0.416f, -1.0f);
    if (mode == 0) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
    }
    glBindTexture(GL_TEXTURE_2D, slotTexture(slot));
    // Multiplied in, the picture changes nothing where it is white.
    drawLayerQuad(mode == 0 ? TexRect{} : multiplyRect(slot));
    glEnable(GL_DEPTH_TEST);
}

void drawMaskedLayer(int foregroundSlot, int maskSlot)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    glTranslatef(-0.553f, -0.416f, -1.0f);

    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, slotTexture(maskSlot));
    drawLayerQuad(multiplyRect(maskSlot)); // white parts of the mask keep the frame

    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, slotTexture(foregroundSlot));
    drawLayerQuad(additiveRect(foregroundSlot)); // black parts add nothing
    glEnable(GL_DEPTH_TEST);
}

void drawGlowSprites(const SceneObject& object, int slot, float size, float alpha)
{
    const float s = dotSize + size;
    const Point3& axis = object.axis;
    glTranslatef(object.position.x, object.position.y, object.position.z);
    glRotatef(object.angle, axis.x, axis.y, axis.z);

    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, alpha);
    glBindTexture(GL_TEXTURE_2D, slotTexture(slot));
    // Drawn additively: each sprite covers only the part of its picture that is not black.
    const TexRect r = additiveRect(slot, alpha);
    if (emptyRect(r)) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        return;
    }
    const float x0 = -s + 2 * s * r.u0, x1 = -s + 2 * s * r.u1, y0 = -s + 2 * s * r.v0, y1 = -s + 2 * s * r.v1;

    // Faces 1 to n-2: the first and the last face get no sprite.
    const int last = storedFaceCount(object) - 2;
    for (int k = 1; k <= last; ++k) {
        const Point3& p = object.faces[std::size_t(k)].corner[0];
        glTranslatef(p.x, p.y, p.z);
        glRotatef(-object.angle, axis.x, axis.y, axis.z); // keep the square facing the viewer
        glBegin(GL_QUADS);
        glTexCoord2f(r.u0, r.v1);
        glVertex3f(x0, y1, 0);
        glTexCoord2f(r.u1, r.v1);
        glVertex3f(x1, y1, 0);
        glTexCoord2f(r.u1, r.v0);
        glVertex3f(x1, y0, 0);
        glTexCoord2f(r.u0, r.v0);
        glVertex3f(x0, y0, 0);
        glEnd();
        glRotatef(object.angle, axis.x, axis.y, axis.z);
        glTranslatef(-p.x, -p.y, -p.z);
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}
