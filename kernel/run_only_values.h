#pragma once
// Values that hold for one run only. A command-line option sets a device's attribute; the
// settings file keeps its own entry, because flush leaves an attribute alone while it still
// holds the value the option gave. A value the user sets later is written as usual. The mark
// is a private attribute beside the setting, so it is never stored itself.
#include "kernel/base/value.h"

#include <string>
#include <string_view>

namespace vantrel {

class Preferences;

void hold_for_run(Preferences& owner, std::string_view key, const Value& value);
// The private attribute that keeps the run's value of `key`.
std::string run_only_attribute(std::string_view key);

} // namespace vantrel
