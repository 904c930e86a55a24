#pragma once
// The object a property window is opened on: the tree and the job window pass it as a Value
// holding the object (or the object itself); a console word, or an object of another kind,
// is refused with an answer naming what the window needs.
#include "gui/windows/window_args.h"
#include "kernel/base/value.h"

#include <memory>

namespace vantrel::gui {

template <class T>
std::shared_ptr<T> property_target(const OpenArgs& args, const char* window, const char* needs) {
    const std::size_t at = 1; // after the parent
    std::shared_ptr<T> object;
    if (at < args.positional.size()) {
        const std::any& given = args.positional[at];
        if (const auto* value = std::any_cast<Value>(&given))
            object = value->object_as<T>();
        else if (const auto* typed = std::any_cast<std::shared_ptr<T>>(&given))
            object = *typed;
        else if (const auto* any_object = std::any_cast<ObjectPtr>(&given))
            object = std::dynamic_pointer_cast<T>(*any_object);
        else if (const auto* word = std::any_cast<std::string>(&given))
            throw WindowArgumentError(std::string("The window ") + window + " needs " + needs +
                                      ", not the word \"" + *word + "\".");
    }
    if (!object)
        throw WindowArgumentError(std::string("The window ") + window + " needs " + needs + ".");
    return object;
}

} // namespace vantrel::gui
