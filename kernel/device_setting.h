#pragma once
// A setting declared once with its key, its type and its default. Every room takes its handles
// and reads from such a declaration, so a default is never written out twice.
#include "kernel/attributes.h"
#include "kernel/preferences.h"

#include <cstdint>

namespace vantrel {

template <class T> struct DeviceSetting {
    const char* key;
    T fallback;

    // Registers the setting on the device (an attribute it already holds is kept) and gives
    // the handle.
    Setting<T> on(Preferences& device) const { return device.setting<T>(key, fallback); }
    // The live value, without registering anything: the default when the device holds
    // nothing of that type under the key.
    T get(const Preferences& device) const {
        const auto value = device.get_attr(key);
        if (!value || value->is_none())
            return fallback;
        return value_as<T>(*value).value_or(fallback);
    }
    // The stored value, read afresh: a change made in the device manager counts from the next
    // read. The default when nothing (or nothing of that type) is stored.
    T stored(const Preferences& device) const {
        const Value value = device.read_persistent(value_type_of<T>(), key, Value(fallback));
        return value_as<T>(value).value_or(fallback);
    }
};

namespace settings {

// The bed in mm, shared by the plotter, the loaders and saver, the scene and the windows.
inline const DeviceSetting<std::int64_t> bed_width{"bed_width", 310};
inline const DeviceSetting<std::int64_t> bed_height{"bed_height", 210};

} // namespace settings
} // namespace vantrel
