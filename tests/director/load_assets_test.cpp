/*
 * Runs the asset stage once, end to end, on input made in memory: scene texts, small grey JPEGs
 * and a timing script are packed into an archive, written as demo.dat to a scratch directory and
 * loaded from there. The results are then read back from the globals the stage fills: scenes,
 * texture table, next free slot and scene change times. Message boxes are recorded instead of
 * shown, so a complaint during the load fails the test with its text. The working directory and
 * the message hook are process-wide, so both are put back before the checks start.
 */
#include "support/message_guard.h"
#include "assets/archive.h"
#include "director/load_assets.h"
#include "assets/textures.h"
#include "platform/message.h"
#include "rar/rar.h"
#include "state/show_state.h"
#include "support/gl_test.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> boxes;
bool recordBox(const char* caption, const char* text, MessageButtons)
{
    boxes.push_back(std::string(caption) + ": " + text);
    return true;
}

// Encodes a flat grey picture, every channel 180, since only its size matters to the checks.
std::string jpegOf(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3, 180);
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // The null buffer and zero size make TurboJPEG allocate the output itself, which is why it is
    // copied into the string and then released with tjFree. A pitch of 0 means tightly packed
    // rows.
    tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_444, 90, 0);
    std::string bytes(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

// One triangle; with bitmaps, one textured material per bitmap.
std::string sceneWith(const std::vector<std::string>& bitmaps)
{
    std::string ase = "*3DSMAX_ASCIIEXPORT\t200\n*MATERIAL_LIST {\n*MATERIAL_COUNT " +
                      std::to_string(bitmaps.size()) + "\n";
    for (size_t i = 0; i < bitmaps.size(); ++i)
        ase += "*MATERIAL " + std::to_string(i) + " {\n*MAP_DIFFUSE {\n*BITMAP \"" + bitmaps[i] + "\"\n}\n}\n";
    ase += "}\n*GEOMOBJECT {\n*NODE_NAME \"tri\"\n*NODE_TM {\n*TM_POS 0.0\t0.0\t0.0\n}\n*MESH {\n"
           "*MESH_NUMVERTEX 3\n*MESH_NUMFACES 1\n*MESH_VERTEX 0\t-1.0\t0.0\t0.0\n*MESH_VERTEX 1\t1.0\t0.0\t0.0\n"
           "*MESH_VERTEX 2\t0.0\t1.0\t0.0\n*MESH_FACE 0:\tA:\t0\tB:\t1\tC:\t2\n}\n*MATERIAL_REF 0\n}\n";
    return ase;
}

} // namespace

TEST(LoadAssets, FillsScenesSlotsAndTimelineInOrderAndLeavesNoFiles)
{
    ASSERT_TRUE(useTestContext(64, 48));
    std::vector<std::pair<std::string, std::string>> members;
    for (const SceneFile& file : sceneFiles) {
        std::string name = file.fileName;
        // Two bitmaps here and one for the tunnel make three scene textures in all, which the
        // checks expect in slots 0, 1 and 2.
        if (name == "krip.bla") members.push_back({name, sceneWith({"bark.jpg", "leaf.jpg"})});
        else if (name == "tunnel.bla") members.push_back({name, sceneWith({"wall.jpg"})});
        else members.push_back({name, sceneWith({})});
    }
    const std::string small = jpegOf(8, 8);
    for (const char* name : {"bark.jpg", "leaf.jpg", "wall.jpg"}) members.push_back({name, small});
    for (const FixedPicture& picture : fixedPictures) members.push_back({picture.memberName, small});
    members.push_back({"title.jpg", jpegOf(512, 256)});
    members.push_back({"timing.txt", "# one picture, two scene changes\n+createobject 1 : title.jpg - 0\n"
                                     "changescene 7 : 0\nchangescene 1 : 24\n"});

    std::vector<RarWriteMember> entries;
    // Bind by reference: each entry keeps a bare pointer into the member's string, so members must
    // stay unchanged until the archive is written.
    for (auto& [name, bytes] : members)
        entries.push_back({name, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                           rarDosTime(2026, 1, 1, 0, 0, 0), 0x20});
    std::vector<unsigned char> archive;
    ASSERT_TRUE(rarWriteArchive(archive, entries, "mapletrunk42"));
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "load-assets";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "demo.dat", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()),
                                                             std::streamsize(archive.size()));
    const std::filesystem::path previous = std::filesystem::current_path();
    // loadAssets is given no path, so the directory holding demo.dat has to be the current one
    // while it runs.
    std::filesystem::current_path(dir);

    // Where the stage's temporary member files go: a private directory, gone when it ends.
    const std::filesystem::path extracted = std::filesystem::path(memberPath("timing.txt")).parent_path();
    // Checked before the load, so that its absence afterwards proves it was removed and not that
    // it never existed.
    ASSERT_TRUE(std::filesystem::is_directory(extracted));
    setMessageHook(recordBox);
    // Static so that the lambda can count without a capture; set to zero separately because a
    // static keeps its value if the test is repeated in one process.
    static int progressCalls;
    progressCalls = 0;
    loadAssets([] { progressCalls++; });
    restoreTestMessageHook();
    std::filesystem::current_path(previous);

    // The streamed text is evaluated only on failure, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(progressCalls, 3) << "the stage reports three steps to the loading bar";
    // Scene textures take slots from 0 in scene order.
    EXPECT_EQ(showScene("krip.bla").materials[0].textureSlot, 0);
    EXPECT_EQ(showScene("krip.bla").materials[1].textureSlot, 1);
    EXPECT_EQ(showScene("tunnel.bla").materials[0].textureSlot, 2);
    for (int slot : {0, 1, 2, 34, 39, 40, 63}) EXPECT_NE(TextureTable[slot], 0u) << "slot " << slot;
    // Samples of the slots that neither a scene texture, a fixed picture nor the script fills; 0
    // means no texture was made.
    for (int slot : {3, 33, 35, 36, 37, 44, 45, 48, 53, 64, 65}) EXPECT_EQ(TextureTable[slot], 0u) << "slot " << slot;
    // The script's 512x256 picture is two tiles in slots 66 and 67.
    EXPECT_NE(TextureTable[66], 0u);
    EXPECT_NE(TextureTable[67], 0u);
    // The two tiles start at 66, so the next free slot is 66 + 2 = 68.
    EXPECT_EQ(nextTextureSlot, 68);
    EXPECT_EQ(sceneChangeCount, 2);
    EXPECT_EQ(sceneChangeTimes[1], 24.0f);
    // Clipping distances as the table gives them; greetz keeps its zeros.
    EXPECT_FLOAT_EQ(showScene("krip.bla").nearPlane, 0.01f);
    EXPECT_FLOAT_EQ(showScene("tunnel.bla").nearPlane, 0.001f);
    EXPECT_FLOAT_EQ(showScene("morph.bla").farPlane, 70.0f);
    EXPECT_EQ(showScene("greetz.bla").nearPlane, 0.0f);
    EXPECT_EQ(showScene("greetz.bla").farPlane, 0.0f);
    EXPECT_NE(showScene("tunnel.bla").objects[0].displayList, 0u);
    // The temporary member files are gone, and with them the directory of this run.
    EXPECT_FALSE(std::filesystem::exists(extracted)) << extracted;
}
