#pragma once
// What every plug-in module exports: the host's entry point and, for hosts that read it from a
// shared module, the property list. Each plug-in defines `module_main`; the module's name
// comes from VANTREL_PLUGIN_NAME at build time.
#include "plugins/host/abi.h"

namespace vantrel::host {
Err module_main(const char* caller, const char* selector, void* message) noexcept;
}
