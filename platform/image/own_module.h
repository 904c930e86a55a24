#pragma once
// The program's own shared modules, which hold the parts of OpenCV that load many system
// libraries (the codecs pull in GDAL, poppler, HDF5, ...; the capture pulls in the media
// frameworks): a run opens one only when it first needs it, so a run that needs none starts
// without them. A module is looked for beside the running program, then where the build put it.
#include <string>

namespace vantrel::image {

struct OwnModule {
    // dlopen's handle, null when the module could not be opened; never closed, since code of
    // the module may be running on other threads until the process ends.
    void* handle = nullptr;
    // Why it could not be opened (the loader's words for every place tried).
    std::string error;
};

// file_name: the module's file ("libvantrel_image_codecs.so"); built_at: its full path in the
// build tree. Thread-safe; a module opened once is not opened again.
OwnModule open_own_module(const std::string& file_name, const std::string& built_at);

// The address of a C-linkage function of the module, or null.
void* own_module_symbol(const OwnModule& module, const char* name);

} // namespace vantrel::image
