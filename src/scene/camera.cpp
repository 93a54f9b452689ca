#include "scene/camera.h"

#include "scene/mesh_draw.h"

#include <GL/gl.h>
#include <GL/glu.h>

void setSceneProjection(const Scene& scene)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero height would divide by zero; such a window has nothing to show anyway.
    const double aspect = screenHeight != 0 ? double(float(screenWidth) / float(screenHeight)) : 1.0;
    gluPerspective(45.0, aspect, scene.nearPlane, scene.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
}

void lookThroughCamera(const Scene& scene)
{
    const Camera& camera = scene.cameras[0];
    gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.target.x, camera.target.y, camera.target.z,
              camera.up.x, camera.up.y, camera.up.z);
}

void drawScene(const Scene& scene)
{
    glClear(GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    lookThroughCamera(scene);
    glLightfv(GL_LIGHT1, GL_POSITION, light1Position);
    for (int i = 0; i <= scene.lastObject && i < int(scene.objects.size()); ++i) {
        const SceneObject& object = scene.objects[i];
        if (!drawingUnseen) {
            drawObjectList(object);
            continue;
        }
        // The list's state calls without its geometry: it was compiled from drawObject with the
        // object's material, which the recipes drawing whole scenes leave as loaded.
        glRotatef(object.angle, object.axis.x, object.axis.y, object.axis.z);
        drawObject(object, objectMaterial(scene, object));
    }
}
