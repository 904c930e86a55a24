#pragma once
// Typed settings that live as attributes of their owner and persist in one settings store.
// Every Device is a Preferences. A module registers a setting once with `setting` and from then
// on reads and writes the attribute (by name, or through a typed handle on hot paths); the owner
// writes its public values back with `flush`.
//
// Only the root (the kernel) is given the store; every other object finds it through its root
// on first use and keeps it. Without a store every setting takes its default and nothing is
// written.
//
// Encodings: texts as text; whole numbers and booleans as integers (true 1, false 0); reals as
// floating point; colours as their packed integer.
#include "kernel/attributes.h"
#include "kernel/base/ordered_map.h"
#include "kernel/base/value.h"
#include "kernel/settings_store.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class Preferences : public Reflectable {
public:
    // `path` is the object's group in the store: nothing for the store's root, else such as
    // "1" (a device) or "operations/0". `root` may be null: the object is its own root. The
    // root must outlive the objects that name it.
    explicit Preferences(std::shared_ptr<SettingsStore> store = nullptr,
                         std::optional<std::string> path = std::nullopt,
                         Preferences* root = nullptr);
    // Copies share the store and root and hold copies of the attribute values.
    Preferences(const Preferences& other);
    Preferences& operator=(const Preferences& other);
    ~Preferences() override;

    // Installs the store; a null store is ignored.
    void set_config(std::shared_ptr<SettingsStore> store);
    // Forgets this object's store ("Delete Settings"); objects that took it keep theirs.
    void detach_config();
    // The store: this object's, else the root's (kept once found), else null.
    std::shared_ptr<SettingsStore> store() const;
    const std::optional<std::string>& settings_path() const { return path_; }
    // The root; this object when it was given none.
    Preferences& root();
    const Preferences& root() const;

    // Registers the setting `key` and returns its value:
    // 1. an attribute `key` that already holds something is returned unchanged (neither the
    //    store nor `dflt` is consulted);
    // 2. otherwise a key beginning with "_" takes `dflt`, any other reads the store with
    //    `read_persistent(type, key, dflt)`;
    // 3. the result becomes the attribute's value.
    // Virtual so that an owner can trace it; an override hides the typed overloads below, so
    // the owner adds `using Preferences::setting;`.
    virtual Value setting(ValueType type, std::string_view key, Value dflt = {});
    // The same, returning a typed handle. get() gives `dflt` while the attribute holds
    // something that does not convert to T.
    template <class T> Setting<T> setting(std::string_view key, T dflt) {
        setting(value_type_of<T>(), key, Value(dflt));
        return Setting<T>(attributes_.slot(key), std::move(dflt));
    }
    Setting<std::string> setting(std::string_view key, const char* dflt) {
        return setting<std::string>(key, std::string(dflt));
    }
    // A handle to an attribute that need not be a registered setting.
    template <class T> Setting<T> handle(std::string_view key, T fallback = T{}) {
        return Setting<T>(attributes_.slot(key), std::move(fallback));
    }

    // The stored entry `key` of this object's group read as `type`. Without a store: `dflt`.
    // A missing or unreadable entry gives `dflt`, or the type's zero when `dflt` is nothing.
    Value read_persistent(ValueType type, std::string_view key, Value dflt = {}) const;
    // The entry as text ("" when missing); nothing without a store.
    std::optional<std::string> read_item_persistent(std::string_view key) const;
    // Writes by the value's type: text; integer (a bool as 1 or 0); real; colour as its packed
    // integer. Other types, and any value without a store, are not written.
    virtual void write_persistent(std::string_view key, const Value& value);
    // Writes every attribute that `persists`, whose name does not begin with "_" and whose value
    // is an integer, bool, text, real or colour, into the store. The file behind the store is
    // written at the kernel's shutdown and where a window's OK or the console asks for it
    // (`SettingsStore::flush`), not at every owner's flush.
    virtual void flush();

    // A new object at this object's path + "/" + subpath (the subpath alone at the root),
    // sharing the store and the root. Its attributes start empty.
    Preferences derive(std::string_view subpath) const;
    // The names of the groups and of the entries directly below this object's path, in the
    // store's order; nothing without a store.
    std::vector<std::string> derivable() const;
    std::vector<std::string> keylist() const;
    // Deletes this object's whole group, entries and sub-groups.
    void clear_persistent();
    void delete_persistent(std::string_view key);

    // For every public attribute of `object` holding an integer, real, text, bool or colour:
    // reads the stored entry of that name with the current value's type and no default (a
    // missing entry gives the type's zero) and sets it on `object` and on this object. Without
    // a store nothing changes: the fields keep their values rather than becoming nothing.
    void load_persistent_object(Reflectable& object);
    // Every entry of keylist() as text, added to `dict` (replacing keys it already has).
    OrderedMap<std::string, std::string>
    load_persistent_string_dict(OrderedMap<std::string, std::string> dict = {}) const;
    // Adds every stored entry this object lacks as an attribute, holding nothing.
    void set_attrib_keys();

    // Attributes by name. set_attr creates the attribute when it is absent.
    std::vector<std::string> attribute_names() const override;
    std::optional<Value> get_attr(std::string_view name) const override;
    SetResult set_attr(std::string_view name, Value value) override;

    AttributeBag& attributes() { return attributes_; }
    const AttributeBag& attributes() const { return attributes_; }

protected:
    // Whether `flush` writes the public attribute `name`; owners exclude fields such as a
    // device's run state.
    virtual bool persists(std::string_view /*name*/) const { return true; }
    void set_settings_path(std::optional<std::string> path) { path_ = std::move(path); }
    // For owners whose root is known only after construction (a child device's attach).
    void set_root(Preferences* root) { root_ = root; }

private:
    std::string entry_path(std::string_view key) const;
    std::string group_path() const;

    mutable std::mutex store_mutex_;
    mutable std::shared_ptr<SettingsStore> store_;
    std::optional<std::string> path_;
    Preferences* root_ = nullptr; // null: this object is its own root
    AttributeBag attributes_;
};

} // namespace vantrel
