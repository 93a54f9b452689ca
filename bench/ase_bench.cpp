// ASE reading speed: the show's reader against assimp on the same large generated scene.
//
// Makes a scene of 130 grid meshes (about 23 MB, laid out like exporter output: vertex and face
// lists, texture vertices and faces, normals, node transforms), then times
//   - readAseScene in this process,
//   - `rovoza-tool scene FILE` as a process, and
//   - `assimp info -r FILE` as a process (raw import, no post-processing),
// each best of 5, in CPU time (the machine is shared) with wall time alongside. Both programs
// also read a one-box scene; the difference is their reading time without start-up, and the
// ratio of those is the figure that counts (target: assimp / rovoza >= 3).
#include "scene/ase_reader.h"
#include "scene/scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr int objectCount = 130;
constexpr int grid = 16; // (grid + 1)^2 vertices, 2 grid^2 faces per object

void writeScene(const char* path)
{
    FILE* f = std::fopen(path, "w");
    if (!f) {
        std::perror(path);
        std::exit(1);
    }
    std::fprintf(f, "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"AsciiExport Version  2,00\"\n"
                    "*SCENE {\n\t*SCENE_FILENAME \"bench.max\"\n}\n"
                    "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n"
                    "\t\t*MATERIAL_NAME \"Grid\"\n\t\t*MATERIAL_DIFFUSE 0.5882\t0.5882\t0.5882\n"
                    "\t\t*MATERIAL_TRANSPARENCY 0.0000\n\t\t*MAP_DIFFUSE {\n\t\t\t*MAP_CLASS \"Bitmap\"\n"
                    "\t\t\t*BITMAP \"grid.jpg\"\n\t\t\t*UVW_U_TILING 1.0000\n\t\t\t*UVW_V_TILING 1.0000\n"
                    "\t\t}\n\t}\n}\n");
    const int side = grid + 1;
    for (int o = 0; o < objectCount; ++o) {
        const float ox = float(o % 13) * 40.0f, oy = float(o / 13) * 40.0f;
        std::fprintf(f, "*GEOMOBJECT {\n\t*NODE_NAME \"Grid%03d\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"Grid%03d\"\n"
                        "\t\t*TM_ROW0 1.0000\t0.0000\t0.0000\n\t\t*TM_ROW1 0.0000\t1.0000\t0.0000\n"
                        "\t\t*TM_ROW2 0.0000\t0.0000\t1.0000\n\t\t*TM_ROW3 %.4f\t%.4f\t0.0000\n"
                        "\t\t*TM_POS %.4f\t%.4f\t0.0000\n\t}\n\t*MESH {\n\t\t*TIMEVALUE 0\n"
                        "\t\t*MESH_NUMVERTEX %d\n\t\t*MESH_NUMFACES %d\n\t\t*MESH_VERTEX_LIST {\n",
                     o, o, ox, oy, ox, oy, side * side, 2 * grid * grid);
        for (int v = 0; v < side * side; ++v)
            std::fprintf(f, "\t\t\t*MESH_VERTEX %4d\t%.4f\t%.4f\t%.4f\n", v, ox + float(v % side) * 2.0f,
                         oy + float(v / side) * 2.0f, float((v * 7919) % 100) * 0.05f);
        std::fprintf(f, "\t\t}\n\t\t*MESH_FACE_LIST {\n");
        int face = 0;
        for (int y = 0; y < grid; ++y)
            for (int x = 0; x < grid; ++x) {
                const int a = y * side + x, b = a + 1, c = a + side, d = c + 1;
                std::fprintf(f, "\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t "
                                "*MESH_SMOOTHING 1 \t*MESH_MTLID 0\n", face++, a, b, d);
                std::fprintf(f, "\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t "
                                "*MESH_SMOOTHING 1 \t*MESH_MTLID 0\n", face++, d, c, a);
            }
        std::fprintf(f, "\t\t}\n\t\t*MESH_NUMTVERTEX %d\n\t\t*MESH_TVERTLIST {\n", side * side);
        for (int v = 0; v < side * side; ++v)
            std::fprintf(f, "\t\t\t*MESH_TVERT %d\t%.4f\t%.4f\t0.0000\n", v, float(v % side) / grid,
                         float(v / side) / grid);
        std::fprintf(f, "\t\t}\n\t\t*MESH_NUMTVFACES %d\n\t\t*MESH_TFACELIST {\n", 2 * grid * grid);
        face = 0;
        for (int y = 0; y < grid; ++y)
            for (int x = 0; x < grid; ++x) {
                const int a = y * side + x, b = a + 1, c = a + side, d = c + 1;
                std::fprintf(f, "\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n", face++, a, b, d);
                std::fprintf(f, "\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n", face++, d, c, a);
            }
        std::fprintf(f, "\t\t}\n\t\t*MESH_NORMALS {\n");
        for (int n = 0; n < 2 * grid * grid; ++n) {
            std::fprintf(f, "\t\t\t*MESH_FACENORMAL %d\t0.0000\t0.0000\t1.0000\n", n);
            for (int k = 0; k < 3; ++k) std::fprintf(f, "\t\t\t\t*MESH_VERTEXNORMAL %d\t0.0000\t0.0000\t1.0000\n", n);
        }
        std::fprintf(f, "\t\t}\n\t}\n\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n\t*PROP_RECVSHADOW 1\n"
                        "\t*MATERIAL_REF 0\n}\n");
    }
    std::fclose(f);
}

// CPU seconds (user + system) of this process, or of its finished children. The machine is
// shared, so wall-clock times swing with other work; CPU time is what the reading costs.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wall = 1e9;
    double cpu = 1e9;
};

// Best of 5 runs, by CPU time and by wall time.
template <typename F> Timing bestOf5(int who, F run)
{
    Timing best;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds(who);
        if (!run()) return {-1, -1};
        best.cpu = std::min(best.cpu, cpuSeconds(who) - cpuStart);
        best.wall = std::min(best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write") { // just the scene, for profiling
        writeScene(argv[2]);
        return 0;
    }
    const char* dir = std::getenv("TMPDIR");
    const std::string path = std::string(dir ? dir : "/tmp") + "/rovoza_ase_bench.ase";
    writeScene(path.c_str());
    struct stat st {};
    stat(path.c_str(), &st);
    std::printf("scene file: %s, %.1f MB, %d objects of %d faces\n", path.c_str(), double(st.st_size) / 1e6,
                objectCount, 2 * grid * grid);

    int faces = 0;
    const Timing inProcess = bestOf5(RUSAGE_SELF, [&] {
        auto scene = std::make_unique<Scene>();
        FILE* f = std::fopen(path.c_str(), "r");
        if (!f) return false;
        readAseScene(*scene, f);
        std::fclose(f);
        faces = 0;
        for (int i = 0; i <= scene->lastObject; ++i) faces += scene->objects[i].faceCount;
        return true;
    });
    // Each program once on the big scene and once on a one-box scene: the difference is the
    // reading, without the program's start-up.
    const std::string tiny = ROVOZA_FIXTURES "/ase/RotatingCube.ASE";
    auto command = [](const std::string& program, const std::string& file) {
        return [cmd = program + file + (program.rfind("assimp", 0) == 0 ? " -r" : "") + " > /dev/null 2>&1"] {
            return std::system(cmd.c_str()) == 0;
        };
    };
    const std::string ours = ROVOZA_BIN_DIR "/rovoza-tool scene ", theirs = "assimp info ";
    const Timing oursBig = bestOf5(RUSAGE_CHILDREN, command(ours, path));
    const Timing oursTiny = bestOf5(RUSAGE_CHILDREN, command(ours, tiny));
    const Timing assimpBig = bestOf5(RUSAGE_CHILDREN, command(theirs, path));
    const Timing assimpTiny = bestOf5(RUSAGE_CHILDREN, command(theirs, tiny));
    std::remove(path.c_str());

    std::printf("best of 5; CPU seconds (wall seconds)\n");
    std::printf("readAseScene in process:        %.3f (%.3f), %d faces\n", inProcess.cpu, inProcess.wall, faces);
    std::printf("rovoza-tool scene, big / tiny:  %.3f (%.3f) / %.3f (%.3f)\n", oursBig.cpu, oursBig.wall, oursTiny.cpu,
                oursTiny.wall);
    if (assimpBig.cpu < 0) {
        std::printf("assimp info -r: not available (install assimp-utils)\n");
        return 1;
    }
    std::printf("assimp info -r, big / tiny:     %.3f (%.3f) / %.3f (%.3f)\n", assimpBig.cpu, assimpBig.wall,
                assimpTiny.cpu, assimpTiny.wall);
    const double oursReading = std::max(oursBig.cpu - oursTiny.cpu, 1e-3);
    const double assimpReading = std::max(assimpBig.cpu - assimpTiny.cpu, 1e-3);
    std::printf("reading only (big - tiny): rovoza %.3f, assimp %.3f CPU s\n", oursReading, assimpReading);
    std::printf("ratio assimp / rovoza, reading only:  %.2fx (target >= 3x)\n", assimpReading / oursReading);
    std::printf("ratio assimp / rovoza, whole process: %.2fx\n", assimpBig.cpu / oursBig.cpu);
    return 0;
}
