#pragma once
// How many loads have brought a drawable design into the store, and how many times it was
// emptied, kept on the store's device as private attributes (never stored). A job reads them
// when it starts, so that a plotter sees that a new design has come and places its vertical
// origin by it, or that the scene was emptied and takes its whole origin afresh.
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

// How many times the store has been emptied of its elements (New, Clear All, every element
// deleted): a plotter takes its origin afresh for what comes into the emptied scene.
inline constexpr const char* scene_emptyings_attribute = "_scene_emptyings";

inline std::uint64_t scene_emptyings(const Device& owner) {
    const auto value = owner.get_attr(scene_emptyings_attribute);
    return value && value->is_int() ? static_cast<std::uint64_t>(value->as_int()) : 0;
}

// Called with the model lock held, by the store when a removal leaves it without elements.
inline void count_scene_emptying(Device& owner) {
    owner.set_attr(scene_emptyings_attribute,
                   Value(static_cast<std::int64_t>(scene_emptyings(owner) + 1)));
}

} // namespace vantrel::elements
