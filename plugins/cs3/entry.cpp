// The one export the host calls.
#include "plugins/cs3/kestrune.h"

extern "C" {
#if defined(_WIN32)
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
    vantrel::host::Err PluginMain(const char* caller, const char* selector, void* message) {
    // Passes caller, selector and message straight through and returns the answer unchanged; the
    // attribute above makes this function the module's visible export.
    return vantrel::kestrune::plugin_main(caller, selector, message);
}
}
