// rovoza-tool check DIR|ARCHIVE: one check of a whole show (its timing script, scene files,
// pictures and soundtrack), the same the rehearsal and pack run. One line per finding in the
// compilers' form, then a summary; --json prints the findings for programs instead.
#include "commands.h"
#include "file_io.h"

#include "check/show_check.h"
#include "rar/rar.h"
#include "state/show_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

static const char* const usageLine =
    "usage: rovoza-tool check DIR|ARCHIVE [--strict] [--json] [--password PW | --show-password]\n";

static int usage()
{
    std::fputs(usageLine, stderr);
    return 2;
}

static int help()
{
    std::fputs(usageLine, stdout);
    std::fputs("Checks a whole show: a folder (its files, then a demo.dat in it) or an archive, with the soundtrack\n"
               "beside it: the timing script line by line, every scene file the show loads and every picture.\n"
               "One line a finding, FILE:LINE: error|warning: TEXT, then a summary.\n"
               "  --strict          warnings alone exit with 1\n"
               "  --json            print the findings as JSON (file, line, level, text, seconds)\n"
               "  --password PW     the password of the archive's members\n"
               "  --show-password   the show's own password (the default)\n"
               "Exit status: 0 no errors, 1 warnings with --strict, 2 errors or nothing to check.\n",
               stdout);
    return 0;
}

// Exit codes: 0 clean or warnings only, 1 warnings with --strict, 2 errors (or usage, or a
// DIR|ARCHIVE that cannot be read).
int checkCommand(int argc, char** argv)
{
    bool strict = false, json = false, options = true;
    const char* target = nullptr;
    std::string password = defaultArchivePassword;
    for (int i = 1; i < argc; ++i) {
        if (options && (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))) {
            return help();
        } else if (options && !std::strcmp(argv[i], "--")) {
            options = false;
        } else if (options && !std::strcmp(argv[i], "--strict")) {
            strict = true;
        } else if (options && !std::strcmp(argv[i], "--json")) {
            json = true;
        } else if (options && !std::strcmp(argv[i], "--password") && i + 1 < argc) {
            password = argv[++i];
        } else if (options && !std::strcmp(argv[i], "--show-password")) {
            password = defaultArchivePassword;
        } else if ((options && argv[i][0] == '-' && argv[i][1]) || target) {
            return usage();
        } else {
            target = argv[i];
        }
    }
    if (!target) return usage();
    struct stat st{};
    if (::stat(target, &st) != 0) {
        std::fprintf(stderr, "rovoza-tool check: cannot read %s: %s\n", target, std::strerror(errno));
        return 2;
    }
    ShowFiles files;
    if (S_ISDIR(st.st_mode)) {
        files = showFolder(target, password);
    } else if (S_ISREG(st.st_mode)) {
        // Opened once, here: the check reads its members from it, and a file that is no archive at
        // all (one file of a show, given by mistake) is told apart from a damaged archive.
        auto archive = std::make_shared<RarArchive>();
        const RarStatus status = rarOpenFile(*archive, target);
        if (status == RarStatus::NotArchive) {
            std::fprintf(stderr,
                         "rovoza-tool check: %s is not an archive: check takes a show's folder (rovoza-tool check "
                         "DIR checks every file in it) or an archive such as demo.dat\n",
                         target);
            return 2;
        }
        files = showArchive(target, password);
        if (status == RarStatus::Ok) files.opened = archive;
    } else {
        std::fprintf(stderr, "rovoza-tool check: cannot read %s: not a folder or an archive\n", target);
        return 2;
    }
    Findings findings;
    checkShow(files, findings);
    if (json) {
        std::fputs(findingsJson(findings).c_str(), stdout);
    } else {
        for (const Finding& f : findings) std::printf("%s\n", formatFinding(f).c_str());
        std::printf("%s\n", findingSummary(findings).c_str());
    }
    std::string why;
    if (!flushStdout(why)) {
        std::fprintf(stderr, "rovoza-tool check: cannot write standard output: %s\n", why.c_str());
        return 2;
    }
    if (countFindings(findings, FindingLevel::error)) return 2;
    return strict && countFindings(findings, FindingLevel::warning) ? 1 : 0;
}
