/*
 * Exports the module's two symbols: an unmangled PluginMain that hands every host message to the
 * plug-in's module_main, and the property list, built at compile time from the module's name.
 */
#include "plugins/host/module_exports.h"

#include "plugins/host/pipl.h"

#if defined(_WIN32)
#define VANTREL_EXPORT __declspec(dllexport)
#else
#define VANTREL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
VANTREL_EXPORT vantrel::host::Err PluginMain(const char* caller, const char* selector,
                                             void* message) {
    return vantrel::host::module_main(caller, selector, message);
}

#if !defined(_WIN32)
// Outside Windows the list is exported as well, so a test host can read it from the shared module.
VANTREL_EXPORT
#endif
extern const vantrel::host::Pipl vantrel_pipl;
const vantrel::host::Pipl vantrel_pipl = vantrel::host::make_pipl(VANTREL_PLUGIN_NAME);
}
