#pragma once
// The registry of classes: kind -> name -> class entry, in registration order. Registering a
// name again replaces its entry in place and keeps its position, so loader order and the
// numbered listings stay stable. Classes live on the kernel; devices only hold instances.
#include "kernel/base/ordered_map.h"
#include "kernel/base/value.h"
#include "kernel/open_args.h"

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

class Device;

// Builds an instance for `opener` (the device that opens it) from the open arguments.
using Factory = std::function<std::shared_ptr<Object>(Device& opener, const OpenArgs& args)>;

struct ClassEntry {
    std::string class_name;
    Factory factory;
    // Runs once, when the class is registered, with the registering device.
    std::function<void(Device&)> sub_register;
    // What a kind carries besides a factory: a loader or saver object, a raster script.
    std::any payload;
};

class Registry {
public:
    void add(std::string_view kind, std::string_view name, ClassEntry entry);
    std::optional<ClassEntry> find(std::string_view kind, std::string_view name) const;
    bool has_kind(std::string_view kind) const;
    std::vector<std::string> kinds() const;
    // The names of a kind in registration order; empty for an unknown kind.
    std::vector<std::string> names(std::string_view kind) const;
    std::vector<std::pair<std::string, ClassEntry>> entries(std::string_view kind) const;

private:
    mutable std::mutex mutex_;
    OrderedMap<std::string, OrderedMap<std::string, ClassEntry>> kinds_;
};

// The entry of a C++ class T: constructed from (Device&, const OpenArgs&), (Device&) or (),
// whichever T offers, with T::sub_register(Device&) as its registration hook when T has one.
template <class T> ClassEntry class_entry(std::string class_name) {
    ClassEntry entry;
    entry.class_name = std::move(class_name);
    entry.factory = [](Device& opener, const OpenArgs& args) -> std::shared_ptr<Object> {
        if constexpr (std::constructible_from<T, Device&, const OpenArgs&>)
            return std::make_shared<T>(opener, args);
        else if constexpr (std::constructible_from<T, Device&>)
            return std::make_shared<T>(opener);
        else
            return std::make_shared<T>();
    };
    if constexpr (requires(Device & d) { T::sub_register(d); })
        entry.sub_register = [](Device& d) { T::sub_register(d); };
    return entry;
}

} // namespace vantrel
