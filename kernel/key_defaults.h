#pragma once
// The console's default key bindings and aliases, in the order they are offered.
#include <span>
#include <string_view>
#include <utility>

namespace vantrel {

using KeyDefault = std::pair<std::string_view, std::string_view>;

// Key name ("control+shift+o") -> console line.
std::span<const KeyDefault> default_key_bindings();
// Alias name -> console lines separated by ";".
std::span<const KeyDefault> default_aliases();

} // namespace vantrel
