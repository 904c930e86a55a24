#pragma once
// The arguments of an open: positional values and ordered keywords, held as std::any so the
// kernel never needs to know a window's parent type or an element's class.
#include "kernel/base/ordered_map.h"

#include <any>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct OpenArgs {
    std::vector<std::any> positional;
    OrderedMap<std::string, std::any> keywords;

    // The positional argument at i when it holds a T.
    template <class T> std::optional<T> arg(std::size_t i) const {
        if (i >= positional.size())
            return std::nullopt;
        if (auto* p = std::any_cast<T>(&positional[i]))
            return *p;
        return std::nullopt;
    }
    // The keyword argument when present and holding a T.
    template <class T> std::optional<T> kw(std::string_view name) const {
        if (auto* a = keywords.find(name))
            if (auto* p = std::any_cast<T>(a))
                return *p;
        return std::nullopt;
    }
};

// The instance name of a device's main window. A window opened by a console line floats on it:
// the line passes it as the window's parent, the first positional argument.
inline constexpr const char* MAIN_WINDOW = "Vantrel";

// The keywords that open itself consumes: the instance name ("name" when not given, the
// registry name) and the sub name, appended as "name:sub".
struct OpenOptions {
    std::optional<std::string> instance_name;
    std::optional<std::string> sub;
};

} // namespace vantrel
