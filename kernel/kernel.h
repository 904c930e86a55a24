#pragma once
// The kernel: the root device (uid 0), of which there is one. It holds what every device
// shares: the registry of classes, the signal hub, the settings store, the element store, the
// translation and run_later hooks the GUI installs, and the console's key bindings and aliases.
#include "kernel/base/ordered_map.h"
#include "kernel/device.h"
#include "kernel/signaler.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

using Translation = std::function<std::string(std::string_view)>;

// The interface languages, which the GUI installs: the codes that have a catalogue, and the
// switch that takes an index or a code and answers the language's name or "Failed.".
struct LanguageFunctions {
    std::function<std::vector<std::string>()> translate_list;
    std::function<std::string(std::string_view)> translate_active;
    explicit operator bool() const { return translate_list && translate_active; }
};
using KeyTable = OrderedMap<std::string, std::string>;

// Signalled by the kernel whenever its key bindings change (a binding set or removed, the
// defaults put back, the table read from the store), so every window that shows them follows.
inline constexpr const char* KEYMAP_SIGNAL = "keymap";

// A settings group that names a stored device: ASCII digits only and a uid of 1 or more. A
// stray "0", "-1" or " 1" would otherwise boot a second device that writes over the kernel's
// own settings at the store's root.
std::optional<int> device_group_uid(std::string_view group);

// Key and alias names as entry names of the store: "/" separates the store's groups, so
// "control+/" is kept as "control+%2F" ("%" itself as "%25") and read back as it was.
std::string stored_key_name(std::string_view key);
std::string key_from_stored_name(std::string_view name);

class Kernel : public Device {
public:
    // The device type every stored device boots as.
    static constexpr std::string_view device_type = "halvorn";

    // Registers the modules "Signaler" and "Spooler" (the element store's "Elemental" is
    // registered by the start-up, which sits above the kernel); installs the store when given.
    explicit Kernel(std::shared_ptr<SettingsStore> store = nullptr);
    // The kernel must be owned by a shared_ptr: its threads hold it alive.
    static std::shared_ptr<Kernel> create(std::shared_ptr<SettingsStore> store = nullptr);
    ~Kernel() override;

    std::string translate(std::string_view text) const override;
    void set_translation(Translation translation);
    void set_language_functions(LanguageFunctions functions);
    LanguageFunctions language_functions() const;

    // Runs the function on the delivery thread; by default at once on the caller's thread.
    // After the GUI is torn down it installs a run_later that drops calls.
    void run_later(std::function<void()> fn) const;
    void set_run_later(RunLater run_later);
    RunLater run_later_function() const;

    // The signal hub, once "Signaler" is open on the kernel.
    std::shared_ptr<Signaler> signaler() const;

    // The element store, set when it is opened on the kernel; the kernel only carries it.
    std::shared_ptr<Object> elements() const;
    void set_elements(std::shared_ptr<Object> elements);

    // --- key bindings and aliases (one lock: the console edits them while the GUI reads) ---
    KeyTable keymap() const;
    KeyTable alias() const;
    std::optional<std::string> binding(std::string_view key) const;
    std::optional<std::string> alias_lines(std::string_view name) const;
    // An empty line removes the entry.
    void set_binding(std::string_view key, std::string line);
    void set_alias(std::string_view name, std::string lines);
    void clear_keymap();
    void clear_alias();
    // Put the default entries into the current tables; entries of other names stay.
    void default_keymap();
    void default_alias();
    // Fill the tables from the store's "keymap" and "alias" groups, in the order they were
    // saved in, the defaults when a group gives none.
    void boot_keymap();
    void boot_alias();
    // Rewrites the "keymap" and "alias" groups with every entry whose name is not empty, and
    // beside each its order ("keymap_order", "alias_order": position = name).
    void save_keymap_alias();

    // --- devices ---
    // The device boot, then the key bindings, the aliases and the stored devices.
    void boot() override;
    // Opens and boots a device of type "halvorn" for every stored device group with autoboot,
    // in the store's order, but only the max_booted_devices lowest-numbered of them; the groups
    // left are named in one line on standard error.
    void device_boot();
    static constexpr std::size_t max_booted_devices = 16;
    // Stores "device_name" = type and "autoboot" = true in the uid's group.
    void device_add(std::string_view type, int uid);
    // The uids of the stored device groups, in the store's order.
    std::vector<int> stored_device_uids() const;

    // Saves bindings and aliases, runs the device shutdown, then flushes the kernel settings.
    void shutdown(Channel& channel) override;

    // Ends the run before its jobs are done (the window closed after the user agreed, Ctrl+C on
    // a headless run): every device is stopped, and a device whose job is still running cuts it
    // short as its shutdown begins, at an instruction boundary with the knife up, saying how
    // much of it was not sent, `why` naming the cause ("stopped by Ctrl+C"); the run's exit
    // status becomes 1 when bytes were left unsent. With no device the kernel itself stops.
    // Safe from any thread; returns at once. The first reason given is the one said.
    void stop_run(std::string why);
    // The reason stop_run was given, if it was called.
    std::optional<std::string> stop_reason() const;

    // Put a class into the "load" or "save" registry without running its registration hook;
    // the kind must exist already.
    void register_loader(std::string_view name, ClassEntry entry);
    void register_saver(std::string_view name, ClassEntry entry);

    // The program's exit status once every thread has ended: 0 unless some part of the run
    // failed in a way a batch caller must see (a job that could not reach its device).
    int exit_status() const { return exit_status_.load(); }
    void set_exit_status(int status) { exit_status_.store(status); }

    std::string repr() const override { return "Kernel()"; }

private:
    void boot_table(KeyTable& table, std::string_view group, bool bindings);
    void keymap_changed();

    mutable std::mutex hooks_mutex_;
    Translation translation_;
    LanguageFunctions languages_;
    RunLater run_later_;
    std::shared_ptr<Object> elements_;

    mutable std::mutex keys_mutex_;
    KeyTable keymap_;
    KeyTable alias_;
    std::atomic<int> exit_status_{0};
    mutable std::mutex stop_mutex_;
    std::optional<std::string> stop_reason_;
};

// Makes the program end with exit status 1 when `device` belongs to a Kernel: a save, a load
// or a job the run was asked to do failed. The run itself goes on.
void mark_run_failed(Device& device);

} // namespace vantrel
