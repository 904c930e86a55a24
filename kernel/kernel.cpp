/*
 * Sets up the root device that owns the settings store, module registrations, callback hooks and
 * the key binding and alias tables, and boots the devices recorded in the store. Hooks and tables
 * sit behind separate mutexes and are handed out as copies. Boot passes the run-later hook to the
 * signaler, runs the base boot, loads both tables from the store (with defaults when they are
 * empty) and then starts the stored device groups. Shutdown writes the tables back before the base
 * shutdown and flushes the store at the end. Table names are escaped for store paths, and their
 * order is kept in a parallel group.
 */
#include "kernel/kernel.h"

#include "kernel/base/errors.h"
#include "kernel/base/output.h"
#include "kernel/group_settings.h"
#include "kernel/key_defaults.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "kernel/state.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace vantrel {

// Accepts only 1 to 9 ASCII digits, which always fit an int, and a value of at least 1. "42" and
// "042" give 42, while "0", "4a" and "" give nothing.
std::optional<int> device_group_uid(std::string_view group) {
    if (group.empty() || group.size() > 9 ||
        !std::all_of(group.begin(), group.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int uid = 0;
    std::from_chars(group.data(), group.data() + group.size(), uid);
    if (uid < 1)
        return std::nullopt;
    return uid;
}

// Escapes '%' as well as '/', so a key that already contains "%2F" is stored as "%252F" and
// decodes back to "%2F" rather than to "/". "a/b%" becomes "a%2Fb%25".
std::string stored_key_name(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else
            out += c;
    }
    return out;
}

// Decodes only the exact uppercase forms and skips the two characters after a match. "%2f" or a
// lone '%' passes through unchanged.
std::string key_from_stored_name(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && name.substr(i, 3) == "%2F") {
            out += '/';
            i += 2;
        } else if (name[i] == '%' && name.substr(i, 3) == "%25") {
            out += '%';
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

Kernel::Kernel(std::shared_ptr<SettingsStore> store) : Device(nullptr, 0, nullptr) {
    set_device_name("Vantrel");
    set_device_version("3.0");
    register_module("Signaler", class_entry<Signaler>("Signaler"));
    register_module("Spooler", class_entry<Spooler>("Spooler"));
    if (store)
        set_config(std::move(store));
}

std::shared_ptr<Kernel> Kernel::create(std::shared_ptr<SettingsStore> store) {
    return std::make_shared<Kernel>(std::move(store));
}

Kernel::~Kernel() = default;

std::string Kernel::translate(std::string_view text) const {
    Translation translation;
    {
        std::lock_guard lock(hooks_mutex_);
        // The hook is copied under the lock and called after the lock is released, so a slow or
        // reentrant translation does not hold hooks_mutex_. With no hook set, the text comes back
        // unchanged.
        translation = translation_;
    }
    return translation ? translation(text) : std::string(text);
}

void Kernel::set_translation(Translation translation) {
    std::lock_guard lock(hooks_mutex_);
    translation_ = std::move(translation);
}

void Kernel::run_later(std::function<void()> fn) const {
    RunLater hook = run_later_function();
    // With no hook installed, the function runs at once on the calling thread.
    if (hook)
        hook(std::move(fn));
    else
        fn();
}

void Kernel::set_language_functions(LanguageFunctions functions) {
    std::lock_guard lock(hooks_mutex_);
    languages_ = std::move(functions);
}

LanguageFunctions Kernel::language_functions() const {
    std::lock_guard lock(hooks_mutex_);
    return languages_;
}

void Kernel::set_run_later(RunLater run_later) {
    {
        std::lock_guard lock(hooks_mutex_);
        run_later_ = run_later;
    }
    // The hook is also handed to the signaler module when one is found; boot hands it over again
    // before the base boot.
    if (auto hub = signaler())
        hub->set_run_later(std::move(run_later));
}

RunLater Kernel::run_later_function() const {
    std::lock_guard lock(hooks_mutex_);
    return run_later_;
}

std::shared_ptr<Signaler> Kernel::signaler() const { return find_as<Signaler>("module", "Signaler"); }

std::shared_ptr<Object> Kernel::elements() const {
    std::lock_guard lock(hooks_mutex_);
    return elements_;
}

void Kernel::set_elements(std::shared_ptr<Object> elements) {
    std::lock_guard lock(hooks_mutex_);
    elements_ = std::move(elements);
}

KeyTable Kernel::keymap() const {
    std::lock_guard lock(keys_mutex_);
    return keymap_;
}

KeyTable Kernel::alias() const {
    std::lock_guard lock(keys_mutex_);
    return alias_;
}

std::optional<std::string> Kernel::binding(std::string_view key) const {
    std::lock_guard lock(keys_mutex_);
    if (auto* line = keymap_.find(key))
        return *line;
    return std::nullopt;
}

std::optional<std::string> Kernel::alias_lines(std::string_view name) const {
    std::lock_guard lock(keys_mutex_);
    if (auto* lines = alias_.find(name))
        return *lines;
    return std::nullopt;
}

void Kernel::set_binding(std::string_view key, std::string line) {
    {
        // An empty line removes the binding instead of storing it. The signal is raised after the
        // lock is released, so listeners may read the keymap.
        std::lock_guard lock(keys_mutex_);
        if (line.empty())
            keymap_.erase(key);
        else
            keymap_.set(std::string(key), std::move(line));
    }
    keymap_changed();
}

void Kernel::set_alias(std::string_view name, std::string lines) {
    std::lock_guard lock(keys_mutex_);
    if (lines.empty())
        alias_.erase(name);
    else
        alias_.set(std::string(name), std::move(lines));
}

void Kernel::clear_keymap() {
    {
        std::lock_guard lock(keys_mutex_);
        keymap_.clear();
    }
    keymap_changed();
}

void Kernel::clear_alias() {
    std::lock_guard lock(keys_mutex_);
    alias_.clear();
}

void Kernel::default_keymap() {
    {
        std::lock_guard lock(keys_mutex_);
        // Merges the defaults over the current table: keys that have a default are overwritten,
        // and the others are kept.
        for (auto [key, line] : default_key_bindings())
            keymap_.set(std::string(key), std::string(line));
    }
    keymap_changed();
}

void Kernel::default_alias() {
    std::lock_guard lock(keys_mutex_);
    for (auto [name, lines] : default_aliases())
        alias_.set(std::string(name), std::string(lines));
}

namespace {

// The group that keeps the order of a table's entries: a file store lists a group's entries
// sorted by name, which would turn the table's own order into the keys' alphabet.
std::string order_group(std::string_view group) {
    return std::string(group) + "_order";
}

// The names the order group lists, by their whole-number position; entries that are not
// numbered are passed over.
std::vector<std::string> stored_order(const SettingsStore& settings, std::string_view group) {
    // Only entry names that parse in full as integers count: "3" and "-1" do, while "3a" and ""
    // are passed over. Sorting the pairs orders them by position, and by name where two positions
    // are equal.
    std::vector<std::pair<long long, std::string>> numbered;
    const std::string order = order_group(group);
    for (const auto& entry : settings.entries(order)) {
        long long position = 0;
        auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), position);
        if (error != std::errc() || end != entry.data() + entry.size())
            continue;
        if (auto name = settings.read_text(join_setting_path(order, entry)))
            numbered.emplace_back(position, *name);
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> names;
    for (auto& [position, name] : numbered)
        names.push_back(std::move(name));
    return names;
}

} // namespace

void Kernel::boot_table(KeyTable& table, std::string_view group, bool bindings) {
    KeyTable stored;
    if (auto settings = store()) {
        for (const auto& name : settings->entries(group)) {
            auto text = settings->read_text(join_setting_path(group, name));
            // An unreadable entry is reported and skipped. An entry with an empty name or empty
            // text is dropped without a message.
            if (!text) {
                print_error_line("Skipping the stored " + std::string(group) + " entry '" + name +
                                 "': it cannot be read.");
                continue;
            }
            if (!name.empty() && !text->empty())
                stored.set(key_from_stored_name(name), *text);
        }
        // The order the table was saved in; entries it does not name (added to the file by
        // hand) follow in the store's order.
        KeyTable loaded;
        // Order values are raw keys, the ones save_keymap_alias writes, and they are matched
        // against the decoded names. A listed name that is not stored, or is listed twice, adds
        // nothing.
        for (const auto& name : stored_order(*settings, group))
            if (const std::string* text = stored.find(name); text && !loaded.contains(name))
                loaded.set(name, *text);
        for (const auto& [name, text] : stored)
            if (!loaded.contains(name))
                loaded.set(name, text);
        stored = std::move(loaded);
    }
    {
        std::lock_guard lock(keys_mutex_);
        table = std::move(stored);
        // Defaults fill in only when nothing usable was loaded, which includes the case where
        // there is no store.
        if (table.empty())
            for (auto [name, line] : bindings ? default_key_bindings() : default_aliases())
                table.set(std::string(name), std::string(line));
    }
    if (bindings)
        keymap_changed();
}

void Kernel::keymap_changed() {
    signal(KEYMAP_SIGNAL);
}

void Kernel::boot_keymap() { boot_table(keymap_, "keymap", true); }
void Kernel::boot_alias() { boot_table(alias_, "alias", false); }

void Kernel::save_keymap_alias() {
    auto settings = store();
    if (!settings)
        return;
    // Both tables are copied under keys_mutex_ and written without it, so store writes do not
    // block readers of the tables.
    auto [keys, aliases] = [this] {
        std::lock_guard lock(keys_mutex_);
        return std::pair(keymap_, alias_);
    }();
    auto write_table = [&settings](const KeyTable& table, std::string_view group) {
        const std::string order = order_group(group);
        // Both groups are deleted before writing, so entries removed from the table do not survive
        // in the store.
        settings->delete_group(group);
        settings->delete_group(order);
        std::size_t position = 0;
        // Positions count only the entries that are written. For entries "", "a/b" and "c", the
        // store gets a%2Fb and c, with order entries 0 = "a/b" and 1 = "c".
        for (const auto& [name, text] : table) {
            if (name.empty())
                continue;
            settings->write_text(join_setting_path(group, stored_key_name(name)), text);
            settings->write_text(join_setting_path(order, std::to_string(position++)), name);
        }
    };
    write_table(keys, "keymap");
    write_table(aliases, "alias");
}

void Kernel::boot() {
    // The hook reaches the signaler before the base boot, then the tables load, and the stored
    // devices start last.
    if (auto hub = signaler())
        hub->set_run_later(run_later_function());
    Device::boot();
    boot_keymap();
    boot_alias();
    device_boot();
}

std::vector<int> Kernel::stored_device_uids() const {
    std::vector<int> uids;
    // Only top-level groups whose names pass device_group_uid count; all other groups are ignored.
    if (auto settings = store())
        for (const auto& group : settings->groups(""))
            if (auto uid = device_group_uid(group))
                uids.push_back(*uid);
    return uids;
}

namespace {

// "17-2000", "3, 5, 9-12": the uids (ascending), a run of consecutive ones as its ends; past a
// few runs, the count of the others.
std::string uid_runs_text(const std::vector<int>& uids) {
    constexpr std::size_t shown_runs = 8;
    std::vector<std::string> runs;
    std::size_t unshown = 0;
    // Each run extends while the next uid is one more, so 3, 5, 9, 10, 11, 12 gives "3, 5, 9-12".
    // After eight runs, each further run adds its number of uids, not one per run, to the "more"
    // total.
    for (std::size_t i = 0; i < uids.size();) {
        std::size_t end = i + 1;
        while (end < uids.size() && uids[end] == uids[end - 1] + 1)
            ++end;
        if (runs.size() < shown_runs)
            runs.push_back(end - i == 1 ? std::to_string(uids[i])
                                        : fmt::format("{}-{}", uids[i], uids[end - 1]));
        else
            unshown += end - i;
        i = end;
    }
    std::string text = fmt::format("{}", fmt::join(runs, ", "));
    if (unshown > 0)
        text += fmt::format(" and {} more", unshown);
    return text;
}

} // namespace

void Kernel::device_boot() {
    std::vector<int> wanted;
    for (int uid : stored_device_uids()) {
        auto group = derive(std::to_string(uid));
        // The stored type is informational: every stored device boots as the plotter type.
        group.setting(ValueType::Text, "device_name", Value(std::string(device_type)));
        Value autoboot = group.setting(ValueType::Bool, settings::autoboot.key,
                                       Value(settings::autoboot.fallback));
        if (autoboot.truthy())
            wanted.push_back(uid);
    }
    // Each device runs threads of its own: a settings file with thousands of groups must not
    // start thousands of them. The lowest numbers start, whatever order the store keeps.
    std::vector<int> left = wanted;
    std::sort(left.begin(), left.end());
    // The cut-off is the highest uid among the lowest max_booted_devices wanted ones, and left
    // keeps the rest. With a limit of 2 and wanted 7, 3, 5 in store order, the cut-off is 5 and
    // left is {7}.
    const int highest_booted =
        left.empty() ? 0 : left[std::min(left.size(), max_booted_devices) - 1];
    left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(
                                                std::min(left.size(), max_booted_devices)));
    // Iterates in store order, so the example starts 3 and then 5. A device that cannot be opened
    // is not booted and is not reported here.
    for (int uid : wanted) {
        if (uid > highest_booted)
            continue;
        OpenArgs args;
        args.keywords.set("uid", std::any(uid));
        args.keywords.set("config", std::any(store()));
        auto device = device_instance_open(device_type, std::to_string(uid), std::move(args));
        if (device)
            device->boot();
    }
    // With left {7}, the message ends "the 1 device group 7 was left as stored."
    if (!left.empty())
        print_error_line(fmt::format("At most {} devices start: the {} device group{} {} {} left "
                                     "as stored.",
                                     max_booted_devices, left.size(), left.size() == 1 ? "" : "s",
                                     uid_runs_text(left), left.size() == 1 ? "was" : "were"));
}

void Kernel::device_add(std::string_view type, int uid) {
    // Records both the type and the autoboot flag on the group, as settings and as attributes,
    // before flushing it.
    auto group = derive(std::to_string(uid));
    group.setting(ValueType::Text, "device_name", Value(std::string(type)));
    settings::autoboot.on(group);
    group.set_attr("device_name", Value(std::string(type)));
    group.set_attr(settings::autoboot.key, Value(true));
    group.flush();
}

void Kernel::shutdown(Channel& channel) {
    // The tables go into the store before the base shutdown and the kernel's own flush, so the
    // single store flush below includes them.
    save_keymap_alias();
    Device::shutdown(channel);
    flush();
    // The one write of the file in a run: every device and module has put its values into
    // the store by now.
    if (auto settings = store())
        settings->flush();
}

void Kernel::stop_run(std::string why) {
    {
        // Only the first reason is kept; later calls still stop the devices.
        std::lock_guard lock(stop_mutex_);
        if (!stop_reason_)
            stop_reason_ = std::move(why);
    }
    bool stopped = false;
    for (const auto& name : instance_names("device"))
        if (auto device = find_as<Device>("device", name)) {
            device->stop();
            stopped = true;
        }
    // The last device to end stops the kernel.
    if (!stopped)
        stop();
}

std::optional<std::string> Kernel::stop_reason() const {
    std::lock_guard lock(stop_mutex_);
    return stop_reason_;
}

// Throws LookupError rather than creating the "load" kind, so loaders can only be added once that
// kind exists in the registry.
void Kernel::register_loader(std::string_view name, ClassEntry entry) {
    if (!registry().has_kind("load"))
        throw LookupError("No loaders are registered yet.");
    registry().add("load", name, std::move(entry));
}

void Kernel::register_saver(std::string_view name, ClassEntry entry) {
    if (!registry().has_kind("save"))
        throw LookupError("No savers are registered yet.");
    registry().add("save", name, std::move(entry));
}

void mark_run_failed(Device& device) {
    // Sets the exit status only when the device's root is a Kernel; otherwise nothing happens.
    if (auto* kernel = dynamic_cast<Kernel*>(&device.device_root()))
        kernel->set_exit_status(1);
}

} // namespace vantrel
