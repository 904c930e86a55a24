#pragma once
// How many loads have brought a drawable design into the store, kept on the store's device as a
// private attribute (never stored). A job reads it when it starts, so that a plotter sees that a
// new design has come and places its vertical origin by it.
#include "kernel/device.h"

#include <cstdint>

namespace vantrel::elements {

inline constexpr const char* design_loads_attribute = "_design_loads";

inline std::uint64_t design_loads(const Device& owner) {
    const auto value = owner.get_attr(design_loads_attribute);
    return value && value->is_int() ? static_cast<std::uint64_t>(value->as_int()) : 0;
}

// Called with the model lock held, by the store's load only.
inline void count_design_load(Device& owner) {
    owner.set_attr(design_loads_attribute,
                   Value(static_cast<std::int64_t>(design_loads(owner) + 1)));
}

} // namespace vantrel::elements
