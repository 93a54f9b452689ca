// rovoza-tool scene FILE: reads an ASE scene with the show's own reader and prints what it
// holds as JSON, so a demo maker can check what an exported scene gives. With --as NAME it
// checks the scene instead against what the running order's recipes need of the scene file NAME.
#include "commands.h"
#include "file_io.h"

#include "check/scene_check.h"
#include "director/running_order.h"

#include "scene/ase_reader.h"
#include "scene/scene.h"
#include "state/show_files.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

// Names are bytes from the file: quotes, backslashes, control characters and bytes above 127
// are escaped (the latter read as Latin-1), so the output is always valid JSON.
static void printString(const char* text)
{
    std::putchar('"');
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '"' || *p == '\\')
            std::printf("\\%c", *p);
        else if (*p < 0x20 || *p >= 0x7f)
            std::printf("\\u%04x", *p);
        else
            std::putchar(*p);
    }
    std::putchar('"');
}

static void printNumber(float value)
{
    if (std::isfinite(value))
        std::printf("%.9g", double(value));
    else
        std::printf("null");
}

static void printPoint(const Point3& p)
{
    std::putchar('[');
    printNumber(p.x);
    std::putchar(',');
    printNumber(p.y);
    std::putchar(',');
    printNumber(p.z);
    std::putchar(']');
}

static void printScene(const Scene& scene, float maxCoord)
{
    std::printf("{\"objects\":[");
    for (int i = 0; i <= scene.lastObject; ++i) {
        const SceneObject& o = scene.objects[i];
        std::printf("%s{\"name\":", i ? "," : "");
        printString(o.name);
        std::printf(",\"faces\":%d,\"announcedFaces\":%d,\"materialRef\":%d,\"position\":", storedFaceCount(o),
                    o.faceLimit, o.materialRef);
        printPoint(o.position);
        std::printf(",\"displayList\":%u}", o.displayList);
    }
    std::printf("],\"materials\":[");
    for (int i = 0; i < scene.materialCount; ++i) {
        const Material& m = scene.materials[i];
        std::printf("%s{\"bitmap\":", i ? "," : "");
        printString(m.bitmap);
        std::printf(",\"reflectionBitmap\":");
        printString(m.reflectionBitmap);
        std::printf(",\"textured\":%s,\"reflective\":%s,\"wire\":%s,\"colour\":%s,\"alpha\":",
                    m.textured ? "true" : "false", m.reflective ? "true" : "false", m.wire ? "true" : "false",
                    m.colour ? "true" : "false");
        printNumber(m.alpha);
        std::printf(",\"tileU\":");
        printNumber(m.tileU);
        std::printf(",\"tileV\":");
        printNumber(m.tileV);
        std::putchar('}');
    }
    std::printf("],\"shapes\":[");
    for (int i = 0; i <= scene.lastShape; ++i) {
        const Shape& s = scene.shapes[i];
        std::printf("%s{\"vertices\":%d,\"position\":", i ? "," : "", s.vertexCount);
        printPoint(s.position);
        std::putchar('}');
    }
    std::printf("],\"cameras\":[");
    for (int i = 0; i <= scene.lastCamera; ++i) {
        const Camera& c = scene.cameras[i];
        std::printf("%s{\"eye\":", i ? "," : "");
        printPoint(c.eye);
        std::printf(",\"target\":");
        printPoint(c.target);
        std::putchar('}');
    }
    std::printf("],\"lights\":%d,\"maxCoord\":", scene.lastLight + 1);
    printNumber(maxCoord);
    std::printf("}\n");
}

// Prints the check's lines (the file read as the show reads it, and what the recipes need of
// it); 0 when it has everything, 1 when there is a finding, 2 for a NAME the running order lacks.
static int printCheck(const char* path, const std::vector<unsigned char>& bytes, const char* asName)
{
    if (!findSceneFile(asName)) {
        std::fprintf(stderr, "rovoza-tool scene: the show has no scene file %s; its scene files are: %s\n", asName,
                     sceneFileNames().c_str());
        return 2;
    }
    const std::string folder = folderOf(path);
    SceneCheckContext context;
    context.textureExists = [&](const std::string& name) {
        struct stat st{};
        return ::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    context.textureSource = folder + " beside it";
    Findings findings;
    checkSceneFile(path, bytes.data(), bytes.size(), asName, context, findings);
    for (const Finding& f : findings) std::printf("%s\n", formatFinding(f).c_str());
    if (findings.empty()) std::printf("%s has what the show needs of %s\n", path, asName);
    return findings.empty() ? 0 : 1;
}

// Exit codes: 0 done, 1 the file cannot be opened or read or the output cannot be written (or,
// with --as, the scene lacks something), 2 usage or a FILE that is not a regular file (a
// directory, /dev/zero, a FIFO) or is larger than the show reads a member (memberSizeLimit).
int sceneCommand(int argc, char** argv)
{
    const char* asName = nullptr;
    if (argc == 4 && !std::strcmp(argv[2], "--as")) {
        asName = argv[3];
        argc = 2;
    }
    const char* path = toolFileArgument(argc, argv);
    if (!path) {
        std::fprintf(stderr, "usage: rovoza-tool scene FILE [--as NAME]\n");
        return 2;
    }
    InputFile in;
    std::vector<unsigned char> bytes;
    const InputStatus status = readInput(path, memberSizeLimit, bytes, in);
    if (status != InputStatus::Ok) {
        std::fprintf(stderr, "rovoza-tool scene: cannot read %s: %s\n", path,
                     in.why.c_str());
        return status == InputStatus::NotRegular || status == InputStatus::TooLarge ? 2 : 1;
    }
    auto scene = std::make_unique<Scene>();
    const float maxCoord = asName ? 0 : readAseSceneFromMemory(*scene, reinterpret_cast<const char*>(bytes.data()),
                                                              bytes.size());
    int code = 0;
    if (asName)
        code = printCheck(path, bytes, asName);
    else
        printScene(*scene, maxCoord);
    std::string why;
    if (!flushStdout(why)) {
        std::fprintf(stderr, "rovoza-tool scene: cannot write standard output: %s\n", why.c_str());
        return 1;
    }
    return code;
}
