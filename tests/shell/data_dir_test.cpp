/*
 * Checks how the data folder is chosen: dataDirCandidates lists the places to look, and
 * findDataDir takes the first that holds both the archive and the soundtrack or explains what is
 * lacking. The tests that touch the disk build a Tree of scratch folders and fill it step by step,
 * so the order of the fills matters within a test.
 */
#include "shell/data_dir.h"

#include "state/show_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch tree: prefix/games (the program's folder), prefix/share/games/rovoza (the installed
// data) and a separate folder named by --data or ROVOZA_DATA.
struct Tree {
    // The process id keeps test runs going on at the same time apart. root is declared first
    // because the members below are initialised from it in order.
    fs::path root = fs::temp_directory_path() / ("rovoza-data-dir-" + std::to_string(::getpid()));
    fs::path program = root / "prefix/games";
    fs::path installed = root / "prefix/share/games/rovoza";
    fs::path chosen = root / "chosen";
    Tree()
    {
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(root);
        for (const fs::path& dir : {program, installed, chosen}) fs::create_directories(dir);
    }
    ~Tree() { fs::remove_all(root); }
    // Adds files and removes none: false leaves a file that is already there in place.
    static void fill(const fs::path& dir, bool archive = true, bool soundtrack = true)
    {
        if (archive) std::ofstream(dir / archiveFileName) << "archive";
        if (soundtrack) std::ofstream(dir / soundtrackFileName) << "music";
    }
};

} // namespace

TEST(DataDir, LooksInTheOrderGivenAndTakesAnOptionOrTheEnvironmentAsItIs)
{
    // Built from the same constant as the code under test. For /opt/x/games it comes to
    // /opt/x/share/games/rovoza, with the parent steps resolved by lexically_normal.
    const std::string installed = (fs::path("/opt/x/games") / dataDirFromProgram).lexically_normal().string();
    const struct {
        const char* option;
        const char* environment;
        const char* program;
        std::vector<std::string> places;
    } cases[] = {
        {"mine", "theirs", "/opt/x/games", {"mine"}},
        {"", "theirs", "/opt/x/games", {"theirs"}},
        {"", "", "/opt/x/games", {installed, "."}},
        {"", nullptr, "/opt/x/games", {installed, "."}},
        {"", nullptr, "", {"."}}, // the program's folder unknown
    };
    // An empty option or variable counts as not given, just like a null variable, which is what
    // getenv returns for one that is unset.
    for (const auto& c : cases)
        EXPECT_EQ(dataDirCandidates(c.option, c.environment, c.program), c.places)
            << "option '" << c.option << "', program '" << c.program << "'";
}

TEST(DataDir, TakesTheFirstPlaceHoldingBothFiles)
{
    Tree tree;
    std::vector<std::string> places = dataDirCandidates("", nullptr, tree.program.string());
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(fs::path(places[0]), tree.installed.lexically_normal());

    std::string dir, why;
    Tree::fill(tree.installed, true, false); // the soundtrack missing: not the show's data
    EXPECT_FALSE(findDataDir(places, &dir, &why));
    // A failed search still sets dir, to the last place tried.
    EXPECT_EQ(dir, ".");
    EXPECT_NE(why.find(std::string(soundtrackFileName) + " not found in " + tree.installed.string() + "; " +
                       archiveFileName + " and " + soundtrackFileName + " not found in the current directory"),
              std::string::npos)
        << why;

    Tree::fill(tree.installed);
    // Emptied so that the check below shows a successful search adds no text.
    why.clear();
    EXPECT_TRUE(findDataDir(places, &dir, &why));
    EXPECT_EQ(fs::path(dir), tree.installed);
    EXPECT_TRUE(why.empty());

    // A place given by --data is used as given, even when it lacks the data.
    EXPECT_FALSE(findDataDir(dataDirCandidates(tree.chosen.string(), nullptr, tree.program.string()), &dir, &why));
    // The installed folder is complete by now, so this result also shows that an explicit choice
    // does not fall back to it.
    EXPECT_EQ(dir, tree.chosen.string());
    EXPECT_NE(why.find("not found in " + tree.chosen.string()), std::string::npos) << why;
    Tree::fill(tree.chosen);
    EXPECT_TRUE(findDataDir(dataDirCandidates("", tree.chosen.c_str(), tree.program.string()), &dir, &why));
    EXPECT_EQ(dir, tree.chosen.string());
}

// Neighbouring places lacking the same files share one clause joined by "nor in"; places lacking
// different files get clauses of their own, separated by a semicolon.
TEST(DataDir, NotFoundNamesWhatEachPlaceLacks)
{
    Tree tree;
    const std::string archive = archiveFileName, music = soundtrackFileName, both = archive + " and " + music;
    const std::string a = tree.installed.string(), b = tree.chosen.string();
    const struct {
        bool archiveInA, musicInA, archiveInB, musicInB;
        std::string why;
    } cases[] = {
        {false, false, false, false, both + " not found in " + a + " nor in " + b},
        {true, false, false, false, music + " not found in " + a + "; " + both + " not found in " + b},
        {true, false, true, false, music + " not found in " + a + " nor in " + b},
        {false, true, true, false, archive + " not found in " + a + "; " + music + " not found in " + b},
    };
    for (const auto& c : cases) {
        // The tree is shared by the cases, so the files of the previous one go first. Removing a
        // file that does not exist is no error.
        for (const fs::path& dir : {tree.installed, tree.chosen})
            for (const char* name : {archiveFileName, soundtrackFileName}) fs::remove(dir / name);
        Tree::fill(tree.installed, c.archiveInA, c.musicInA);
        Tree::fill(tree.chosen, c.archiveInB, c.musicInB);
        std::string dir, why;
        EXPECT_FALSE(findDataDir({a, b}, &dir, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(dir, b);
    }
    // One place, one file missing: only that file is named.
    std::string dir, why;
    EXPECT_FALSE(findDataDir({b}, &dir, &why));
    EXPECT_EQ(why, music + " not found in " + b);
}

TEST(DataDir, DirectoriesInPlaceOfTheFilesDoNotCount)
{
    Tree tree;
    // Both names exist after this, so a test for mere existence would accept the folder;
    // holdsShowData has to ask for files.
    fs::create_directories(tree.installed / archiveFileName);
    fs::create_directories(tree.installed / soundtrackFileName);
    EXPECT_FALSE(holdsShowData(tree.installed.string()));
    EXPECT_FALSE(holdsShowData((tree.root / "missing").string()));
}
