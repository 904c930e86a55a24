/*
 * Opens a plug-in module, finds its exported functions and closes it, with one implementation
 * chosen per platform at compile time: LoadLibrary, GetProcAddress and FreeLibrary on Windows,
 * dlopen, dlsym and dlclose elsewhere.
 */
#include "plugins/host/testing/loaded_module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vantrel::host::testing {

#if defined(_WIN32)

void* open_module(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        error = path + ": LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* module_function(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void close_module(void* module) {
    FreeLibrary(static_cast<HMODULE>(module));
}

#else

void* open_module(const std::string& path, std::string& error) {
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here with dlerror's
    // reason instead of at its first call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        error = dlerror();
    return module;
}

void* module_function(void* module, const char* name) {
    return dlsym(module, name);
}

void close_module(void* module) {
    dlclose(module);
}

#endif

} // namespace vantrel::host::testing
