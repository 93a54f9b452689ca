/*
 * Turns a scene's objects into OpenGL calls, either sent at once or recorded in display lists.
 * drawObject sets matrix, texture, colour and blending from the material and hands the triangles
 * to drawObjectFaces, which a reflective material goes through twice. buildDisplayLists records
 * that same path for an object with the material objectMaterial picks, and drawObjectList replays
 * the result. Texture slots are looked up while recording, so loadSceneTextures has to run before
 * buildDisplayLists.
 */
#include "scene/mesh_draw.h"

#include "assets/textures.h"

#include <GL/gl.h>


// Binds a slot's texture; a slot outside the table binds GL's default texture.
static void bindSlot(int slot)
{
    glBindTexture(GL_TEXTURE_2D, slot >= 0 && slot < textureSlotCount ? TextureTable[slot] : 0);
}

// What the faces leave behind when they are not sent: the current colour of their last corner.
static void leaveFacesState(const SceneObject& object, const Material& material)
{
    // Faces that are only textured send no colour, so the one drawObject set stays current, as it
    // does when no face is stored.
    if ((material.colour || material.wire) && storedFaceCount(object) > 0)
        glColor3f(material.diffuse[0], material.diffuse[1], material.diffuse[2]);
}

void drawObjectFaces(const SceneObject& object, const Material& material)
{
    // No vertex is sent in this mode, so a list compiled while it is on would hold the state
    // changes but no triangles.
    if (drawingUnseen) {
        leaveFacesState(object, material);
        return;
    }
    // The strip runs on from one face into the next: two faces give six corners and five connected
    // segments.
    glBegin(material.wire ? GL_LINE_STRIP : GL_TRIANGLES);
    const int faceCount = storedFaceCount(object);
    const int textureFaceCount = int(object.textureFaces.size());
    for (int i = 0; i < faceCount; ++i) {
        const Face& face = object.faces[i];
        for (int j = 0; j < 3; ++j) {
            const Point3& p = face.corner[j];
            if (material.colour) {
                glColor3f(material.diffuse[0], material.diffuse[1], material.diffuse[2]);
                glVertex3f(p.x, p.y, p.z);
            }
            if (material.textured) {
                // Face-map coordinates go out as stored. The other branch tiles and scrolls: tileU
                // 2, t.x 0.5 and texScrollU 0.25 give 1.25.
                if (object.hasFaceMap) {
                    glTexCoord2f(face.faceMap[j].x, face.faceMap[j].y);
                } else {
                    // Faces without a texture face of their own (a mesh that had none) take
                    // (0, 0) plus the scroll offsets.
                    Point3 t = i < textureFaceCount ? object.textureFaces[i].corner[j] : Point3{};
                    glTexCoord2f(material.tileU * t.x + texScrollU, material.tileV * t.y + texScrollV);
                }
                glVertex3f(p.x, p.y, p.z);
            }
            if (material.wire) {
                glColor3f(material.diffuse[0], material.diffuse[1], material.diffuse[2]);
                glVertex3f(p.x, p.y, p.z);
            }
        }
    }
    glEnd();
}

// The matrix push and pop keep the object's placement away from the caller. A reflective material
// returns early, so its alpha and additive flag have no effect here.
void drawObject(const SceneObject& object, const Material& material)
{
    glDisable(GL_BLEND);
    glPushMatrix();
    glTranslatef(object.position.x, object.position.y, object.position.z);
    glRotatef(object.angle, object.axis.x, object.axis.y, object.axis.z);
    if (material.reflective) {
        // Base pass: the diffuse texture, opaque.
        glColor4f(1, 1, 1, 1);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        bindSlot(material.textureSlot);
        drawObjectFaces(object, material);
        // Reflection pass: sphere-mapped, added over the base where the depth is equal.
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        // Generated coordinates override the glTexCoord2f values drawObjectFaces still sends. Left
        // enabled, they would sphere-map later textured objects too.
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glDepthMask(GL_FALSE);
        // The second pass sends the same corners under the same matrix, so its fragments arrive at
        // the depth already stored, which GL_LESS would reject.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor3f(1, 1, 1);
        bindSlot(material.reflectionSlot);
        drawObjectFaces(object, material);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glPopMatrix();
        return;
    }
    if (material.alpha != 0) {
        glEnable(GL_BLEND);
        // With a source alpha of 0.25, additive gives 0.25 * source + destination; otherwise the
        // destination is first scaled by 0.75.
        glBlendFunc(GL_SRC_ALPHA, material.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    if (material.textured) {
        glEnable(GL_TEXTURE_2D);
        bindSlot(material.textureSlot);
    }
    if (material.alpha != 0)
        glColor4f(1, 1, 1, material.alpha);
    else
        glColor3f(1, 1, 1);
    drawObjectFaces(object, material);
    glDisable(GL_BLEND);
    glPopMatrix();
}

const Material& objectMaterial(const Scene& scene, const SceneObject& object)
{
    // Static because a reference to it is returned. Its wire, colour and textured flags are all
    // false, so an object that falls back to it sends no vertices.
    static const Material none;
    const int ref = object.materialRef;
    if (ref < 0 || ref >= scene.materialCount || ref >= int(scene.materials.size())) return none;
    return scene.materials[ref];
}

void buildDisplayLists(const Scene& scene)
{
    for (int i = 0; i <= scene.lastObject && i < int(scene.objects.size()); ++i) {
        const SceneObject& object = scene.objects[i];
        // Executed at once, as no list is open yet; the calls after glNewList are recorded without
        // running.
        glDisable(GL_BLEND);
        glNewList(object.displayList, GL_COMPILE);
        drawObject(object, objectMaterial(scene, object));
        glEndList();
    }
}

void drawObjectList(const SceneObject& object)
{
    // The list already contains the position and rotation of compile time. This turn uses the
    // present angle and comes before them, so it also swings the object's position around the
    // current origin.
    glRotatef(object.angle, object.axis.x, object.axis.y, object.axis.z);
    glCallList(object.displayList);
}

void loadSceneTextures(Scene& scene)
{
    for (int i = 0; i < scene.materialCount && i < int(scene.materials.size()); ++i) {
        Material& material = scene.materials[i];
        // A material without a diffuse bitmap is skipped whole, reflection included.
        if (!material.textured) continue;
        material.textureSlot = nextTextureSlot;
        loadTexture(material.textureSlot, material.bitmap);
        if (material.reflective) {
            material.reflectionSlot = nextTextureSlot;
            loadTexture(material.reflectionSlot, material.reflectionBitmap);
        }
    }
}
