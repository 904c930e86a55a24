/*
 * Keeps class entries in a two-level table, first by kind and then by name. Every public call
 * holds the one mutex, so registration and queries from different threads do not interleave.
 * Queries return copies (an optional entry, vectors of names or pairs) rather than pointers into
 * the tables, so results stay usable after the lock is released.
 */
#include "kernel/registry.h"

namespace vantrel {

void Registry::add(std::string_view kind, std::string_view name, ClassEntry entry) {
    std::lock_guard lock(mutex_);
    auto* table = kinds_.find(kind);
    // A kind's inner table is created on its first registration, so has_kind turns true only once
    // some name of that kind has been added.
    if (!table)
        table = &kinds_.set(std::string(kind), {});
    table->set(std::string(name), std::move(entry));
}

// A missing kind and a missing name both give nullopt; has_kind tells the two apart.
std::optional<ClassEntry> Registry::find(std::string_view kind, std::string_view name) const {
    std::lock_guard lock(mutex_);
    if (auto* table = kinds_.find(kind))
        if (auto* entry = table->find(name))
            return *entry;
    return std::nullopt;
}

bool Registry::has_kind(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    return kinds_.contains(kind);
}

std::vector<std::string> Registry::kinds() const {
    std::lock_guard lock(mutex_);
    return kinds_.keys();
}

std::vector<std::string> Registry::names(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    if (auto* table = kinds_.find(kind))
        return table->keys();
    return {};
}

std::vector<std::pair<std::string, ClassEntry>> Registry::entries(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    // Each name and entry pair is copied under the lock, so the caller can use the entries without
    // holding the registry's mutex.
    std::vector<std::pair<std::string, ClassEntry>> result;
    if (auto* table = kinds_.find(kind))
        for (const auto& item : *table)
            result.push_back(item);
    return result;
}

} // namespace vantrel
