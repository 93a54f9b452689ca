// Data archive access: member extraction from demo.dat into the run's private directory.
#include "assets/archive.h"

#include "platform/message.h"
#include "rar/rar.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <vector>

std::string archivePassword = "mapletrunk42";
const char* const archiveFileName = "demo.dat";

static std::string memberDirectory; // empty until first use
static bool cleanupRegistered = false;

static void removeAtExit() { removeMemberDirectory(); }

// The private directory of this run, made on first use.
static const std::string& privateDirectory()
{
    if (!memberDirectory.empty()) return memberDirectory;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rovoza-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) { // mkdtemp makes it with mode 0700
        memberDirectory = buffer.data();
        if (!cleanupRegistered) cleanupRegistered = std::atexit(removeAtExit) == 0;
    }
    return memberDirectory;
}

bool isPlainMemberName(const char* name)
{
    if (!name || !*name) return false;
    if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, "..")) return false;
    return std::strcmp(name, ".") != 0;
}

std::string memberPath(const char* memberName)
{
    if (!isPlainMemberName(memberName)) return {};
    const std::string& dir = privateDirectory();
    if (dir.empty()) return {};
    return dir + "/" + memberName;
}

void removeMemberDirectory()
{
    if (memberDirectory.empty()) return;
    if (DIR* d = opendir(memberDirectory.c_str())) {
        while (dirent* e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            unlink((memberDirectory + "/" + e->d_name).c_str());
        }
        closedir(d);
    }
    rmdir(memberDirectory.c_str());
    memberDirectory.clear();
}

int readArchiveMember(unsigned char** block, unsigned int* size, const char* memberName,
                      const char* archiveName, const char* password)
{
    *block = nullptr;
    *size = 0;
    if (!memberName || !archiveName) return 0;
    RarArchive archive;
    if (rarOpenFile(archive, archiveName) != RarStatus::Ok) return 0;
    int index = rarFindMember(archive, memberName);
    if (index < 0) return 0;
    std::vector<unsigned char> bytes;
    if (rarExtract(archive, size_t(index), password, bytes) != RarStatus::Ok) return 0;
    if (bytes.size() > UINT_MAX) return 0;
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!copy) return 0;
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    *block = copy;
    *size = unsigned(bytes.size());
    return 1;
}

void extractMember(const char* memberName)
{
    unsigned char* block = nullptr;
    unsigned int size = 0;
    // Names come from archive data (the timing script's picture names): only plain file names
    // may become files.
    if (!isPlainMemberName(memberName) ||
        !readArchiveMember(&block, &size, memberName, archiveFileName, archivePassword.c_str())) {
        showMessage("rar error!\n");
        return;
    }
    writeMemberFile(memberName, block, size);
    std::free(block);
}

void writeMemberFile(const char* fileName, const unsigned char* block, unsigned int size)
{
    std::string path = memberPath(fileName);
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (f && block) {
        std::printf("  o writing %u bytes to '%s'...", size, fileName);
        bool ok = std::fwrite(block, 1, size, f) == size;
        ok = std::fclose(f) == 0 && ok;
        if (ok) {
            std::printf("OK.\n\n");
            return;
        }
        // A short write is not reported as success: the partial file goes.
        std::remove(path.c_str());
        std::printf("\n");
        f = nullptr;
    }
    std::printf("  o Error creating binary output file!\n\n");
    if (f) std::fclose(f);
}
