/*
 * Implements the typed reads for booleans and colours, and the name table behind every attribute.
 * AttributeBag maps each name to a shared AttributeSlot under the bag's one mutex, while each
 * value sits behind its slot's own lock. Copying, snapshots and listings hold the bag's lock and
 * call load on each slot in turn. Assignment writes into slots that already exist rather than
 * replacing them, so Setting handles taken earlier keep seeing the bag's current values.
 */
#include "kernel/attributes.h"

#include "kernel/settings_store.h"

#include <limits>

namespace vantrel {

template <> std::optional<bool> value_as<bool>(const Value& value) {
    if (auto b = value.get_if<bool>())
        return *b;
    if (auto i = value.get_if<std::int64_t>())
        return *i != 0;
    if (auto text = value.get_if<std::string>())
        return bool_from_text(*text);
    return std::nullopt;
}

template <> std::optional<Color> value_as<Color>(const Value& value) {
    if (auto c = value.get_if<Color>())
        return *c;
    // Only integers from 0 to the 32-bit maximum become a colour: -1 or 4294967296 give nothing,
    // so a Setting reading one falls back to its default.
    if (auto i = value.get_if<std::int64_t>();
        i && *i >= 0 && *i <= std::numeric_limits<std::uint32_t>::max())
        return Color{static_cast<std::uint32_t>(*i)};
    return std::nullopt;
}

// Each value goes into a new slot, so the copy shares no slot, and no handle, with the source bag.
AttributeBag::AttributeBag(const AttributeBag& other) {
    for (auto& [name, value] : other.snapshot())
        slots_.emplace(name, std::make_shared<AttributeSlot>(std::move(value)));
}

AttributeBag& AttributeBag::operator=(const AttributeBag& other) {
    if (this == &other)
        return *this;
    // The source's snapshot is taken before this bag's lock, so the two bags' mutexes are never
    // held at once.
    auto values = other.snapshot();
    std::lock_guard lock(mutex_);
    // Existing slots keep their identity, so handles taken on this bag see the new values.
    for (auto& [name, value] : values) {
        // Names this bag has and the source lacks keep their slots and values, since slots are
        // never removed.
        if (auto it = slots_.find(name); it != slots_.end())
            it->second->store(std::move(value));
        else
            slots_.emplace(name, std::make_shared<AttributeSlot>(std::move(value)));
    }
    return *this;
}

bool AttributeBag::contains(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return slots_.find(name) != slots_.end();
}

std::optional<Value> AttributeBag::get(std::string_view name) const {
    auto slot = find_slot(name);
    if (!slot)
        return std::nullopt;
    return slot->load();
}

void AttributeBag::set(std::string_view name, Value value) {
    slot(name)->store(std::move(value));
}

std::shared_ptr<AttributeSlot> AttributeBag::slot(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto it = slots_.find(name); it != slots_.end())
        return it->second;
    // A missing name gets a slot holding nothing, so a handle can be taken before any value is
    // set.
    return slots_.emplace(std::string(name), std::make_shared<AttributeSlot>()).first->second;
}

// Unlike slot(), this never adds a name, so get() on an unknown name leaves the table unchanged.
std::shared_ptr<AttributeSlot> AttributeBag::find_slot(std::string_view name) const {
    std::lock_guard lock(mutex_);
    if (auto it = slots_.find(name); it != slots_.end())
        return it->second;
    return nullptr;
}

std::vector<std::string> AttributeBag::names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    result.reserve(slots_.size());
    for (const auto& [name, slot] : slots_)
        result.push_back(name);
    return result;
}

// The std::map keeps names in order, so the pairs come out sorted by name.
std::vector<std::pair<std::string, Value>> AttributeBag::snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, Value>> result;
    result.reserve(slots_.size());
    for (const auto& [name, slot] : slots_)
        result.emplace_back(name, slot->load());
    return result;
}

std::size_t AttributeBag::size() const {
    std::lock_guard lock(mutex_);
    return slots_.size();
}

} // namespace vantrel
