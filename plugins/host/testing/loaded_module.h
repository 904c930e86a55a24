#pragma once
// A plug-in module loaded into the test host: dlopen on Linux, LoadLibrary on Windows.
#include <string>

namespace vantrel::host::testing {

// The module, or null with the system's reason in `error`.
void* open_module(const std::string& path, std::string& error);
// The exported function of that name, or null.
void* module_function(void* module, const char* name);
void close_module(void* module);

} // namespace vantrel::host::testing
