/*
 * Implements the two-layer value table. The own layer is a vector kept sorted by name and searched
 * by binary search, and it sits over an optional shared map that is only ever read. Lookups try
 * the own layer first, where an entry holding an empty optional hides the shared value of that
 * name. Writes always make or fill an own entry, erase hides a shared name with an empty entry,
 * and size walks the merged view.
 */
#include "kernel/elements/element_values.h"

#include <algorithm>
#include <stdexcept>

namespace vantrel::elements {

ValueTable::ValueTable(std::initializer_list<Map::value_type> values) {
    for (const auto& [name, value] : values)
        set(name, value);
}

ValueTable ValueTable::over(std::shared_ptr<const Map> shared) {
    ValueTable table;
    table.shared_ = std::move(shared);
    return table;
}

ValueTable::Own::const_iterator ValueTable::own_find(std::string_view name) const {
    // Binary search by name over the sorted own layer; the result is returned only on an exact
    // match.
    const auto it =
        std::lower_bound(own_.begin(), own_.end(), name, [](const auto& entry, std::string_view n) {
            return std::string_view(entry.first) < n;
        });
    return it != own_.end() && it->first == name ? it : own_.end();
}

ValueTable::Own::iterator ValueTable::own_slot(std::string_view name) {
    auto it =
        std::lower_bound(own_.begin(), own_.end(), name, [](const auto& entry, std::string_view n) {
            return std::string_view(entry.first) < n;
        });
    // Inserting at the lower-bound position keeps the vector sorted. The new slot holds an empty
    // optional for the caller to fill, and the insertion may move entries already found.
    if (it == own_.end() || it->first != name)
        it = own_.emplace(it, std::string(name), std::nullopt);
    return it;
}

const std::string* ValueTable::find(std::string_view name) const {
    if (auto it = own_find(name); it != own_.end())
        return it->second ? &*it->second : nullptr;
    if (!shared_)
        return nullptr;
    auto it = shared_->find(name);
    return it == shared_->end() ? nullptr : &it->second;
}

const std::string& ValueTable::at(std::string_view name) const {
    if (const std::string* v = find(name))
        return *v;
    throw std::out_of_range("no value named " + std::string(name));
}

std::string& ValueTable::operator[](std::string_view name) {
    const std::string* current = find(name);
    // Read before the slot is made. A hidden name finds null here, so after erase("fill") a write
    // to "fill" starts from empty text rather than from the shared value.
    std::string seed = current ? *current : std::string();
    auto slot = own_slot(name);
    // An own value that already exists is kept as is.
    if (!slot->second)
        slot->second = std::move(seed);
    return *slot->second;
}

void ValueTable::erase(std::string_view name) {
    // A shared name cannot be removed from the shared map, so it is hidden with an empty own
    // entry. Otherwise the own entry is dropped, and a name found in neither layer is left alone.
    if (shared_ && shared_->contains(name)) {
        own_slot(name)->second.reset();
    } else if (auto it = own_find(name); it != own_.end()) {
        // Converts the const iterator to a mutable one by its offset.
        own_.erase(own_.begin() + (it - own_.cbegin()));
    }
}

std::size_t ValueTable::size() const {
    std::size_t n = 0;
    // Counts the merged view, so hidden shared names are left out; each call walks every entry,
    // and empty() does the same.
    for_each([&](const std::string&, const std::string&) { ++n; });
    return n;
}

} // namespace vantrel::elements
