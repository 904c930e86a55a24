#pragma once
// The persistent settings store: a tree of groups and entries addressed by absolute
// "/"-separated paths ("1/bed_width", "keymap/control+a", "operations/0/speed"; "" is the root
// group). Every call names its whole path, so no current path is shared between callers, and
// each implementation holds its own mutex.
//
// Entries are kept as text, as the INI file on disk keeps them; the typed reads parse that text
// here, in one place and without the locale. A stored text that does not parse as the type asked
// for reads as missing (the caller's default applies) and a warning line names the entry.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The entry's text, nothing when there is no such entry.
    virtual std::optional<std::string> read_text(std::string_view path) const = 0;
    // Whole numbers are decimal integers (a packed colour may pass 2^31).
    std::optional<std::int64_t> read_int(std::string_view path) const;
    std::optional<double> read_real(std::string_view path) const;
    // Booleans are stored as 1 and 0; "True"/"true" and any other integer are also read, and
    // "False", "false", "0" and "" are false.
    std::optional<bool> read_bool(std::string_view path) const;

    // Writing creates the groups on the way.
    virtual void write_text(std::string_view path, std::string_view text) = 0;
    virtual void write_int(std::string_view path, std::int64_t value);
    // The shortest text that reads back to the same double.
    virtual void write_real(std::string_view path, double value);

    virtual bool has_entry(std::string_view path) const = 0;
    virtual bool has_group(std::string_view group) const = 0;
    // Names directly below the group, in the store's order.
    virtual std::vector<std::string> groups(std::string_view group) const = 0;
    virtual std::vector<std::string> entries(std::string_view group) const = 0;
    // Return whether something was there to delete.
    virtual bool delete_entry(std::string_view path) = 0;
    // The group with its entries and sub-groups; "" empties the whole store.
    virtual bool delete_group(std::string_view group) = 0;
    virtual void delete_all() = 0;
    // Makes the writes so far durable; a memory store has nothing to do.
    virtual void flush() = 0;

    // Where warnings about unreadable entries go; standard error by default. Tests capture them.
    void set_warning_sink(std::function<void(std::string_view)> sink);
    // Readers that find an entry they cannot use (a colour beyond 32 bits) say so here too.
    void warn(std::string_view line) const;

private:
    mutable std::mutex warning_mutex_;
    std::function<void(std::string_view)> warning_sink_;
};

// Path helpers shared by the stores and Preferences: "a" + "b" = "a/b", "" + "b" = "b".
std::string join_setting_path(std::string_view group, std::string_view name);
// Splits "a/b/c" into group "a/b" and name "c"; a name alone has group "". Leading and
// trailing "/" are ignored.
std::pair<std::string_view, std::string_view> split_setting_path(std::string_view path);

// A boolean as a settings file holds it: 1 and 0 (any other whole number is true), "True" and
// "true", "False", "false" and "" (false). Nothing for any other text. Stored booleans and
// booleans held as text or numbers in memory read by this one rule.
std::optional<bool> bool_from_text(std::string_view text);

// Booleans from text, as `set` and `-s` read them: "False", "false", "0" and "" are false,
// every other text is true.
bool text_is_true(std::string_view text);

} // namespace vantrel
