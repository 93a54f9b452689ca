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
// the bottom; the drawing limited to the part that shows the texture rectangle r (by default the
// whole quad).
static void drawLayerQuad(const TexRect& r = TexRect{})
{
    if (drawingUnseen) return;
    if (!beginTrimmedQuad(r, 0, 0, 1.108f, 0.83f)) return;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(0, 0, 0);
    glTexCoord2f(0, 1);
    glVertex3f(0, 0.83f, 0);
    glTexCoord2f(1, 1);
    glVertex3f(1.108f, 0.83f, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1.108f, 0, 0);
    glEnd();
    endTrimmedQuad();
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
    bindClampedTexture(slot);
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
    bindClampedTexture(maskSlot);
    drawLayerQuad(multiplyRect(maskSlot)); // white parts of the mask keep the frame

    glBlendFunc(GL_ONE, GL_ONE);
    bindClampedTexture(foregroundSlot);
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

    // Faces 1 to n-2: the first and the last face get no sprite.
    const int last = drawingUnseen ? 0 : storedFaceCount(object) - 2;
    for (int k = 1; k <= last; ++k) {
        const Point3& p = object.faces[std::size_t(k)].corner[0];
        glTranslatef(p.x, p.y, p.z);
        glRotatef(-object.angle, axis.x, axis.y, axis.z); // keep the square facing the viewer
        // Drawn whole: glow sprites are small and many, and a scissor box for each would keep
        // GL from batching them, which costs more than the fragments it saves.
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex3f(-s, s, 0);
        glTexCoord2f(1, 1);
        glVertex3f(s, s, 0);
        glTexCoord2f(1, 0);
        glVertex3f(s, -s, 0);
        glTexCoord2f(0, 0);
        glVertex3f(-s, -s, 0);
        glEnd();
        glRotatef(object.angle, axis.x, axis.y, axis.z);
        glTranslatef(-p.x, -p.y, -p.z);
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}
