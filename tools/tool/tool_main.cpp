// rovoza-tool: the demo maker's commands, dispatched by the first argument.
#include "commands.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/message.h"

struct ToolCommand {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv); // argv[0] is the command name
};

static const ToolCommand commands[] = {
    {"list", "list ARCHIVE [--password PW | --show-password]", runArchiveList},
    {"extract", "extract ARCHIVE MEMBER [--password PW | --show-password] [-o FILE]", runArchiveExtract},
    {"pack", "pack ARCHIVE FILE... [--password PW | --show-password] [--no-check]", runArchivePack},
    {"unpack", "unpack ARCHIVE DIR [--password PW | --show-password] [--force]", runArchiveUnpack},
    {"check", "check DIR|ARCHIVE [--strict] [--json] [--password PW | --show-password]", checkCommand},
    {"timing", "timing FILE", timingCommand},
    {"scene", "scene FILE [--as NAME]", sceneCommand},
    {"manifest", "manifest  (the show's running order as JSON)", manifestCommand},
    {"import", "import MODEL OUT.bla [--scale S] [--up y|z] [--object NEW=OLD]... [--path N=NODE]... [--path-rate R] "
               "[--focus D] [--force] | import --list MODEL", importCommand},
    {"picture", "picture IN OUT.jpg [--quality Q] [--no-mask]", pictureCommand},
    {nullptr, nullptr, nullptr},
};

static void printUsage(FILE* out)
{
    std::fprintf(out, "usage: rovoza-tool COMMAND ...\ncommands:\n");
    for (const ToolCommand& c : commands)
        if (c.name) std::fprintf(out, "  %s\n", c.usage);
    std::fprintf(out, "After --, arguments are names even when they start with '-'.\n");
    std::fprintf(out, "rovoza-tool --help | --version\n");
}

const char* toolFileArgument(int argc, char** argv)
{
    if (argc == 3 && !std::strcmp(argv[1], "--")) return argv[2];
    if (argc == 2 && !(argv[1][0] == '-' && argv[1][1])) return argv[1];
    return nullptr;
}

int main(int argc, char** argv)
{
    setBatchMode(true); // a command-line tool reports on standard error, never in a window
    // Under a file-size limit (ulimit -f) a write past it then fails with EFBIG, and the command
    // removes its temporary files and says why, instead of being killed with them left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        printUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("rovoza-tool %s\n", ROVOZA_VERSION);
        return 0;
    }
    for (const ToolCommand& c : commands)
        if (c.name && !std::strcmp(c.name, argv[1])) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "rovoza-tool: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return 2;
}
