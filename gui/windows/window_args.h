#pragma once
// The arguments a window is opened with, after its parent: objects from the GUI, words from
// the console. Each window's factory checks its own and refuses what does not fit with an
// answer (WindowArgumentError) rather than failing later on a wrong type.
#include "kernel/base/errors.h"
#include "kernel/open_args.h"

#include <any>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace vantrel::gui {

// The user's answer when a window cannot be opened with the arguments given.
class WindowArgumentError : public ValueError {
public:
    using ValueError::ValueError;
};

// The positional arguments after the parent (position 0).
inline std::size_t window_arg_count(const OpenArgs& args) {
    return args.positional.empty() ? 0 : args.positional.size() - 1;
}

// The argument at `index` (0 = the first after the parent) as a T, or nothing when absent.
// Present but of another type (a console word where an object is needed) throws
// WindowArgumentError naming the window and what it needs.
template <class T>
std::optional<T> window_arg(const OpenArgs& args, std::size_t index, const char* window,
                            const char* needs) {
    const std::size_t at = index + 1;
    if (at >= args.positional.size())
        return std::nullopt;
    const std::any& value = args.positional[at];
    if (auto* typed = std::any_cast<T>(&value))
        return *typed;
    std::string given = "a value of another kind";
    if (auto* word = std::any_cast<std::string>(&value))
        given = "the word \"" + *word + "\"";
    throw WindowArgumentError(std::string("The window ") + window + " needs " + needs + ", not " +
                              given + ".");
}

// The same for an argument the window cannot open without.
template <class T>
T required_window_arg(const OpenArgs& args, std::size_t index, const char* window,
                      const char* needs) {
    if (auto value = window_arg<T>(args, index, window, needs))
        return *value;
    throw WindowArgumentError(std::string("The window ") + window + " needs " + needs + ".");
}

} // namespace vantrel::gui
