// Model files are outside input, and assimp's forty loaders are not all hardened against damaged
// ones: some take counts from the file and allocate for them before reading the data (a damaged
// OFF file announcing 350 billion vertices, which the system's overcommit grants and the loader
// then fills for minutes), some may crash. So a model is read once in a child process first,
// under a memory bound and a time limit; only when that read comes back does import read it,
// under the same memory bound.
#include "commands.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

constexpr rlim_t importAddressSpace = rlim_t(8) << 30;
constexpr unsigned probeSeconds = 120;

#if defined(__SANITIZE_ADDRESS__)
#define ROVOZA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROVOZA_ASAN 1
#endif
#endif

#ifdef ROVOZA_ASAN
// AddressSanitizer reserves terabytes of address space for itself, so an address-space limit
// cannot work there: its allocator takes a size bound instead (ASAN_OPTIONS may override it).
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=4096"; }
static void limitMemory() {}
#else
static void limitMemory()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > importAddressSpace) {
        limit.rlim_cur = importAddressSpace;
        setrlimit(RLIMIT_AS, &limit);
    }
}
#endif

bool readsInChild(void (*read)(const char* path), const char* path, std::string& why)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        why = "cannot start the trial read";
        return false;
    }
    if (child == 0) {
        // What assimp or the sanitizers say here is said again by the real read, or replaced
        // by the parent's one line.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        limitMemory();
        alarm(probeSeconds);
        read(path);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            why = "cannot wait for the trial read";
            return false;
        }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        limitMemory(); // the real read runs under the same bound
        return true;
    }
    why = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM
              ? "assimp did not finish reading it within " + std::to_string(probeSeconds) + " s"
              : "assimp stopped reading it (it ran out of memory or crashed)";
    return false;
}
