#include "platform/exit.h"

#include <cstdlib>

static ExitCleanup registeredCleanup = nullptr;
static ExitCleanup registeredShutdown = nullptr;

void setExitCleanup(ExitCleanup cleanup) { registeredCleanup = cleanup; }
void setExitShutdown(ExitCleanup shutdown) { registeredShutdown = shutdown; }

void exitProcess(int code)
{
    // Taken off before it runs: a cleanup step that ends the process itself does not loop.
    if (ExitCleanup cleanup = registeredCleanup) {
        registeredCleanup = nullptr;
        cleanup();
    }
    if (ExitCleanup shutdown = registeredShutdown) {
        registeredShutdown = nullptr;
        shutdown();
    }
    std::exit(code);
}
