#include "timing/picture_overlay.h"

#include "assets/textures.h"

static void setFirstPassBlend(int mode)
{
    switch (mode) {
    case PictureMode::multiply:
    case PictureMode::masked: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
    case PictureMode::add: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

// Identity, then to the tile's centre at depth -1, turned about that centre.
static void placeTile(const PictureObject& picture, int col, int row)
{
    glLoadIdentity();
    glTranslatef(picture.x + 2.0f * float(col) * picture.size, picture.y + 2.0f * float(row) * picture.size, -1.0f);
    glRotatef(picture.rotation, 0.0f, 0.0f, 1.0f);
}

static bool validSlot(long slot) { return slot >= 0 && slot < textureSlotCount; }

// The tile quad: texture row 0 along the lower edge; blur widens it horizontally only.
static void drawTileQuad(const PictureObject& picture)
{
    if (drawingUnseen) return;
    const float w = picture.size + picture.blurOffset;
    const float h = picture.size;
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-w, h, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(w, h, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(w, picture.lowEdge, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-w, picture.lowEdge, 0.0f);
    glEnd();
}

PictureExtent pictureExtent(const PictureObject& picture)
{
    return tilesExtent(picture.x, picture.y, picture.size, picture.tilesX, picture.tilesY);
}

void drawPictureTiles(PictureObject& picture)
{
    const bool secondPass = picture.mode == PictureMode::add || picture.mode == PictureMode::masked;
    for (int col = 0; col < picture.tilesX; ++col) {
        for (int row = 0; row < picture.tilesY; ++row) {
            const long i = long(col) * picture.tilesY + row;
            placeTile(picture, col, row);
            setFirstPassBlend(picture.mode);
            const long slot = picture.textureSlot + i;
            if (validSlot(slot)) {
                bindClampedTexture(int(slot));
                drawTileQuad(picture);
            }
            if (!secondPass) continue;
            // Same place and depth, added on top; the colour stays as drawPicture set it.
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            placeTile(picture, col, row);
            const long second = picture.mode == PictureMode::add ? addSecondPassSlot : picture.secondSlot + i;
            if (validSlot(second)) {
                bindClampedTexture(int(second));
                drawTileQuad(picture);
            }
        }
    }
}

void drawPicture(PictureObject& picture)
{
    // Every picture starts on an empty depth buffer at depth -1, so its first pass always shows.
    // The second pass of add and masked pictures lies at exactly the same depth: it needs a
    // depth function that accepts equal depths, whatever the scene before left (some leave
    // GL_LESS), so less-or-equal is set here and the scene's function put back afterwards.
    GLint sceneDepthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &sceneDepthFunc);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    if (!picture.blurOn) {
        glColor4f(1.0f, 1.0f, 1.0f, picture.alpha);
        picture.blurOffset = 0.0f;
        picture.lowEdge = -picture.size;
        drawPictureTiles(picture);
    } else {
        // Pass p is wider by blurWidening * p and fainter by p * blurStep; in modes blend and
        // add a pass at opacity 0 or below adds nothing (GL clamps the colour).
        for (int p = 0; p < blurPassCount; ++p) {
            glColor4f(1.0f, 1.0f, 1.0f, picture.alpha - float(p) * picture.blurStep);
            picture.blurOffset = blurWidening * float(p);
            picture.lowEdge = -picture.size;
            drawPictureTiles(picture);
        }
    }
    glDepthFunc(GLenum(sceneDepthFunc));
}
