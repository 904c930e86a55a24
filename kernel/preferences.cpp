/*
 * Moves setting values between an object's attribute bag and the store group named by its path,
 * finding the store lazily through the root. `setting` fills an attribute once: from the store,
 * unless its key starts with "_". Later reads and writes then go to the attribute. `flush` walks
 * the attributes and writes back each public one with a storable type, skipping any whose value
 * equals its run-only hold. Only the store pointer is guarded by this object's mutex. Objects made
 * by derive share the root, so a store installed on the root later still reaches them.
 */
#include "kernel/preferences.h"

#include "kernel/run_only_values.h"

#include <cstdint>
#include <fmt/format.h>

namespace vantrel {
namespace {

// A leading underscore marks an attribute that never reads from or writes to the store; the empty
// name is public.
bool is_private(std::string_view name) {
    return !name.empty() && name.front() == '_';
}

} // namespace

// A root given as this object itself is stored as null, so root() and store() never recurse into
// the same object.
Preferences::Preferences(std::shared_ptr<SettingsStore> store, std::optional<std::string> path,
                         Preferences* root)
    : store_(std::move(store))
    , path_(std::move(path))
    , root_(root == this ? nullptr : root) {}

// Takes the store through other.store(), which both locks other's mutex and resolves the root's
// store, rather than copying the raw member.
Preferences::Preferences(const Preferences& other)
    : store_(other.store())
    , path_(other.path_)
    , root_(other.root_)
    , attributes_(other.attributes_) {}

Preferences& Preferences::operator=(const Preferences& other) {
    if (this == &other)
        return *this;
    auto store = other.store();
    {
        std::lock_guard lock(store_mutex_);
        store_ = std::move(store);
    }
    path_ = other.path_;
    // Assigning from an object whose root is this one would otherwise make this object its own
    // root and send store() into itself.
    root_ = other.root_ == this ? nullptr : other.root_;
    attributes_ = other.attributes_;
    return *this;
}

Preferences::~Preferences() = default;

void Preferences::set_config(std::shared_ptr<SettingsStore> store) {
    if (!store)
        return;
    std::lock_guard lock(store_mutex_);
    store_ = std::move(store);
}

void Preferences::detach_config() {
    std::lock_guard lock(store_mutex_);
    store_.reset();
}

// The first lookup that finds a store on the root caches it here, so a later detach_config on the
// root leaves this object's store in place. A null result is not cached, so a store installed
// afterwards is still found.
std::shared_ptr<SettingsStore> Preferences::store() const {
    {
        std::lock_guard lock(store_mutex_);
        if (store_ || !root_)
            return store_;
    }
    // The root's lock is taken with ours released: roots form a chain upward, never a cycle,
    // but holding both would order locks for no gain.
    auto found = root_->store();
    if (found) {
        std::lock_guard lock(store_mutex_);
        // Another thread may have cached a store between the two locks; the first one cached is
        // kept and returned.
        if (!store_)
            store_ = found;
        return store_;
    }
    return nullptr;
}

Preferences& Preferences::root() {
    return root_ ? *root_ : *this;
}
const Preferences& Preferences::root() const {
    return root_ ? *root_ : *this;
}

std::string Preferences::group_path() const {
    return path_.value_or(std::string());
}

std::string Preferences::entry_path(std::string_view key) const {
    return join_setting_path(group_path(), key);
}

// The slot is taken before the load, so a typed handle made afterwards shares the same attribute.
// A slot holding nothing (as set_attrib_keys leaves it) counts as unset and still reads the store.
Value Preferences::setting(ValueType type, std::string_view key, Value dflt) {
    auto slot = attributes_.slot(key);
    Value current = slot->load();
    if (!current.is_none())
        return current;
    Value value = is_private(key) ? std::move(dflt) : read_persistent(type, key, std::move(dflt));
    // Another thread may have set the attribute meanwhile; its value wins, as an existing one
    // would have.
    return slot->store_if_none(std::move(value));
}

// Dispatches on the requested type, not on the stored text, so an entry "280" reads as Int 280, or
// as Real 280.0 when Real is asked. A type that fails to parse leaves read empty and falls through
// to the default.
Value Preferences::read_persistent(ValueType type, std::string_view key, Value dflt) const {
    auto s = store();
    if (!s)
        return dflt;
    std::string path = entry_path(key);
    std::optional<Value> read;
    switch (type) {
    case ValueType::Text:
        if (auto text = s->read_text(path))
            read = Value(std::move(*text));
        break;
    case ValueType::Int:
        if (auto i = s->read_int(path))
            read = Value(*i);
        break;
    case ValueType::Real:
        if (auto r = s->read_real(path))
            read = Value(*r);
        break;
    case ValueType::Bool:
        if (auto b = s->read_bool(path))
            read = Value(*b);
        break;
    case ValueType::Color:
        // A colour is its packed integer; a negative one was written as a signed 32-bit value.
        if (auto i = s->read_int(path)) {
            // Accepts the whole signed and unsigned 32-bit range; the cast wraps negatives, so -1
            // becomes 0xFFFFFFFF and 4279312947 stays 0xFF112233. Anything wider warns and falls
            // through to the default.
            if (*i >= INT32_MIN && *i <= UINT32_MAX)
                read = Value(Color{static_cast<std::uint32_t>(*i)});
            else
                s->warn(fmt::format("Warning: setting '{}' holds {}, which is not a colour; its "
                                    "default is used.",
                                    path, *i));
        }
        break;
    }
    if (read)
        return std::move(*read);
    // With no default, a missing or unreadable entry gives the type's zero (0, 0.0, "", false or
    // colour 0) instead of nothing.
    return dflt.is_none() ? zero_of(type) : std::move(dflt);
}

std::optional<std::string> Preferences::read_item_persistent(std::string_view key) const {
    auto s = store();
    if (!s)
        return std::nullopt;
    // A missing entry gives "" while a missing store gives nothing, so callers can tell the two
    // apart.
    return s->read_text(entry_path(key)).value_or(std::string());
}

void Preferences::write_persistent(std::string_view key, const Value& value) {
    auto s = store();
    if (!s)
        return;
    std::string path = entry_path(key);
    // Text is tested first; a bool goes with integers through to_int and is stored as 1 or 0. Any
    // other type, such as a list, falls through every branch unwritten.
    if (auto text = value.get_if<std::string>())
        s->write_text(path, *text);
    else if (value.is_int() || value.is_bool())
        s->write_int(path, *value.to_int());
    else if (auto real = value.get_if<double>())
        s->write_real(path, *real);
    else if (auto color = value.get_if<Color>())
        s->write_int(path, static_cast<std::int64_t>(color->argb));
}

// Run-only holds are themselves named with a leading "_", so this loop never writes a hold, only
// compares against it.
void Preferences::flush() {
    auto s = store();
    if (!s)
        return;
    for (const auto& name : attribute_names()) {
        if (is_private(name) || !persists(name))
            continue;
        auto value = get_attr(name);
        if (!value || !setting_type_of(*value))
            continue;
        // A value still equal to its hold was set for this run only and is skipped, keeping the
        // stored entry (or its absence). Once the owner changes the value, it differs and is
        // written.
        if (auto held = get_attr(run_only_attribute(name)); held && *held == *value)
            continue;
        write_persistent(name, *value);
    }
}

void hold_for_run(Preferences& owner, std::string_view key, const Value& value) {
    owner.set_attr(run_only_attribute(key), value);
}

std::string run_only_attribute(std::string_view key) {
    return "_run_only " + std::string(key);
}

// At the store's root the subpath alone becomes the path, so deriving "operations" from the kernel
// gives "operations", not "/operations".
Preferences Preferences::derive(std::string_view subpath) const {
    std::string path = path_ ? join_setting_path(*path_, subpath) : std::string(subpath);
    // The child is handed the store resolved now (possibly null) and this object's root, so
    // grandchildren point to the same root rather than forming a longer chain.
    Preferences derived(store(), std::move(path), const_cast<Preferences*>(&root()));
    return derived;
}

std::vector<std::string> Preferences::derivable() const {
    auto s = store();
    return s ? s->groups(group_path()) : std::vector<std::string>{};
}

std::vector<std::string> Preferences::keylist() const {
    auto s = store();
    return s ? s->entries(group_path()) : std::vector<std::string>{};
}

void Preferences::clear_persistent() {
    if (auto s = store())
        s->delete_group(group_path());
}

void Preferences::delete_persistent(std::string_view key) {
    if (auto s = store())
        s->delete_entry(entry_path(key));
}

// Reads with no default, so a field missing from the group becomes its type's zero, not its
// current value. The early return keeps every field when there is no store.
void Preferences::load_persistent_object(Reflectable& object) {
    if (!store())
        return;
    for (const auto& name : object.attribute_names()) {
        if (is_private(name))
            continue;
        auto current = object.get_attr(name);
        if (!current)
            continue;
        auto type = setting_type_of(*current);
        if (!type)
            continue;
        Value value = read_persistent(*type, name);
        object.set_attr(name, value);
        // The value read is also mirrored into this object's own attributes, next to the object's
        // field.
        set_attr(name, std::move(value));
    }
}

OrderedMap<std::string, std::string>
Preferences::load_persistent_string_dict(OrderedMap<std::string, std::string> dict) const {
    for (const auto& name : keylist())
        dict.set(name, read_item_persistent(name).value_or(std::string()));
    return dict;
}

// An entry whose attribute already holds something is left alone; the others are added holding
// nothing, which setting later treats as unset.
void Preferences::set_attrib_keys() {
    for (const auto& name : keylist())
        if (!get_attr(name))
            attributes_.set(name, Value());
}

std::vector<std::string> Preferences::attribute_names() const {
    return attributes_.names();
}

std::optional<Value> Preferences::get_attr(std::string_view name) const {
    return attributes_.get(name);
}

// Every name is accepted and created on first write, so this always reports Ok.
SetResult Preferences::set_attr(std::string_view name, Value value) {
    attributes_.set(name, std::move(value));
    return SetResult::Ok;
}

} // namespace vantrel
