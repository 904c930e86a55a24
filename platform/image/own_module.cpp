#include "platform/image/own_module.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vantrel::image {

namespace {

std::filesystem::path program_folder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

} // namespace

OwnModule open_own_module(const std::string& file_name, const std::string& built_at) {
    OwnModule module;
    std::vector<std::filesystem::path> places;
    if (const std::filesystem::path folder = program_folder(); !folder.empty())
        places.push_back(folder / file_name);
    if (!built_at.empty())
        places.emplace_back(built_at);
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(place, error))
            continue;
        // Full paths only: the loader's search (the working folder, LD_LIBRARY_PATH) is never
        // asked, so nothing beside the user's files is taken for the program's own module.
        // dlopen is thread-safe and returns the same handle for a module already open.
        module.handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module.handle)
            return module;
        if (const char* why = dlerror())
            module.error += std::string(module.error.empty() ? "" : "; ") + why;
    }
    if (module.error.empty())
        module.error = file_name + " is not installed beside the program";
    return module;
}

void* own_module_symbol(const OwnModule& module, const char* name) {
    return module.handle ? dlsym(module.handle, name) : nullptr;
}

} // namespace vantrel::image
