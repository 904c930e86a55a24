/*
 * Keeps settings in memory as a tree of groups, each with ordered text entries and ordered child
 * groups owned by unique_ptr. A path is split into a group and an entry name. find_group walks the
 * tree without changing it, and make_group creates each missing level on the way down. Every
 * public method takes the one mutex before it walks the tree.
 */
#include "kernel/memory_store.h"

namespace vantrel {
namespace {

// Calls f on each non-empty "/"-separated part, so "/a//b" names the same group as "a/b".
template <class F> void for_each_part(std::string_view path, F&& f) {
    // "/a//b" gives "a" then "b"; a trailing slash leaves an empty rest, which ends the loop.
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (!part.empty())
            f(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
}

} // namespace

MemoryStore::MemoryStore() = default;
MemoryStore::~MemoryStore() = default;

// An empty path, or one made only of slashes, gives the root. Once a part is not found, at stays
// null and the remaining parts are skipped.
const MemoryStore::Group* MemoryStore::find_group(std::string_view group) const {
    const Group* at = &root_;
    for_each_part(group, [&](std::string_view part) {
        if (!at)
            return;
        auto* child = at->groups.find(part);
        at = child ? child->get() : nullptr;
    });
    return at;
}

// Never returns null. The caller must hold mutex_, because this changes the tree.
MemoryStore::Group& MemoryStore::make_group(std::string_view group) {
    Group* at = &root_;
    for_each_part(group, [&](std::string_view part) {
        auto* child = at->groups.find(part);
        if (!child)
            child = &at->groups.set(std::string(part), std::make_unique<Group>());
        at = child->get();
    });
    return *at;
}

std::optional<std::string> MemoryStore::read_text(std::string_view path) const {
    auto [group, name] = split_setting_path(path);
    std::lock_guard lock(mutex_);
    const Group* g = find_group(group);
    if (!g)
        return std::nullopt;
    if (auto* text = g->entries.find(name))
        return *text;
    return std::nullopt;
}

void MemoryStore::write_text(std::string_view path, std::string_view text) {
    auto [group, name] = split_setting_path(path);
    // An empty entry name stores nothing, and no group is created for it.
    if (name.empty())
        return;
    std::lock_guard lock(mutex_);
    make_group(group).entries.set(std::string(name), std::string(text));
}

bool MemoryStore::has_entry(std::string_view path) const {
    return read_text(path).has_value();
}

bool MemoryStore::has_group(std::string_view group) const {
    std::lock_guard lock(mutex_);
    return find_group(group) != nullptr;
}

std::vector<std::string> MemoryStore::groups(std::string_view group) const {
    std::lock_guard lock(mutex_);
    const Group* g = find_group(group);
    return g ? g->groups.keys() : std::vector<std::string>{};
}

std::vector<std::string> MemoryStore::entries(std::string_view group) const {
    std::lock_guard lock(mutex_);
    const Group* g = find_group(group);
    return g ? g->entries.keys() : std::vector<std::string>{};
}

bool MemoryStore::delete_entry(std::string_view path) {
    auto [group, name] = split_setting_path(path);
    std::lock_guard lock(mutex_);
    // The walk in find_group is const; the cast lets it be reused here to reach a group that is
    // then changed.
    Group* g = const_cast<Group*>(find_group(group));
    return g && g->entries.erase(name);
}

bool MemoryStore::delete_group(std::string_view group) {
    auto [parent, name] = split_setting_path(group);
    std::lock_guard lock(mutex_);
    // An empty name means the root itself: everything is cleared, and the result says whether
    // anything was there.
    if (name.empty()) {
        bool had = !root_.entries.empty() || !root_.groups.empty();
        root_.entries.clear();
        root_.groups.clear();
        return had;
    }
    Group* g = const_cast<Group*>(find_group(parent));
    // Erasing the child releases its unique_ptr, which takes its whole subtree with it.
    return g && g->groups.erase(name);
}

void MemoryStore::delete_all() {
    std::lock_guard lock(mutex_);
    root_.entries.clear();
    root_.groups.clear();
}

} // namespace vantrel
