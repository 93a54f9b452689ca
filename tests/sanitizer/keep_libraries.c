/* Linked into sanitizer builds only. GL and window-system drivers are loaded with dlopen and
 * unloaded again at exit; LeakSanitizer then sees their never-freed allocations with no module
 * to name or suppress. Keeping every library loaded makes those reports attributable, so the
 * suppression file can name the drivers and our own leaks still fail the tests. */
#include <stddef.h>

int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
