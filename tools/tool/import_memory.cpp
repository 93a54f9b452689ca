// A memory bound for model import. assimp's loaders take counts from the file and allocate for
// them before reading the data (a damaged OFF file announcing 350 billion vertices), and with
// the system's overcommit such an allocation succeeds and is then filled for minutes. Under the
// bound it fails at once, assimp catches the std::bad_alloc, and import reports its message.
#include "commands.h"

#include <sys/resource.h>

constexpr rlim_t importAddressSpace = rlim_t(8) << 30;
constexpr const char* sanitizerAllocationBound = "allocator_may_return_null=1:max_allocation_size_mb=4096";

#if defined(__SANITIZE_ADDRESS__)
#define ROVOZA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROVOZA_ASAN 1
#endif
#endif

#ifdef ROVOZA_ASAN
// AddressSanitizer reserves terabytes of address space for itself, so an address-space limit
// cannot work there: its allocator takes the same bound instead (ASAN_OPTIONS still override).
extern "C" const char* __asan_default_options() { return sanitizerAllocationBound; }
void limitImportMemory() {}
#else
void limitImportMemory()
{
    (void)sanitizerAllocationBound;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > importAddressSpace) {
        limit.rlim_cur = importAddressSpace;
        setrlimit(RLIMIT_AS, &limit);
    }
}
#endif
