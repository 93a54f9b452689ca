// Fuzz target for the ASE scene reader: any bytes, read as a scene file. After reading, the
// animation operations run over whatever the file produced, since they index the arrays the
// reader sized (shape vertices, faces of morphed and scaled objects).
#include "platform/message.h"
#include "scene/animation.h"
#include "scene/ase_reader.h"
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>
#include <memory>

static bool quietBox(const char*, const char*, MessageButtons) { return true; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setMessageHook(quietBox);
    auto scene = std::make_unique<Scene>();
    readAseSceneFromMemory(*scene, reinterpret_cast<const char*>(data), size);

    for (int step = 0; step < 4; ++step) {
        demoTime = 1.0f + 1.5f * float(step);
        for (int s = 0; s <= scene->lastShape; ++s) {
            moveCameraEye(scene->cameras[0], scene->shapes[s], 1.0f);
            moveCameraTarget(scene->cameras[0], scene->shapes[s], 1.0f);
        }
        morphObjects(*scene, 0, 1, 2, 2.0f);
        scaleObject(*scene, scene->lastObject, 0.5f);
    }
    findObject(*scene, "Box01");
    return 0;
}
