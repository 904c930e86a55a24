/*
 * Gets the window suite from the basic suite by its id name and version, and gives it back through
 * release.
 */
#include "plugins/host/windows.h"

namespace vantrel::host {

const WindowSuite* acquire_windows(const BasicSuite* basic) {
    const void* suite = nullptr;
    // A null basic suite, or any acquire result other than no_error, yields null.
    if (!basic || basic->acquire(WindowSuite::id.name, WindowSuite::id.version, &suite) != no_error)
        return nullptr;
    return static_cast<const WindowSuite*>(suite);
}

void release_windows(const BasicSuite* basic) {
    if (basic)
        basic->release(WindowSuite::id.name, WindowSuite::id.version);
}

} // namespace vantrel::host
