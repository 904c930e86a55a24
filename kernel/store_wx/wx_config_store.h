#pragma once
// The program's settings file, $HOME/.Vantrel3: an INI file kept by wxFileConfig (wxBase only,
// no display needed). Groups are [1], [keymap], [operations/0]; entry names with blanks or
// "=" are escaped by wx. Every call names its absolute path and runs under the store's mutex;
// wx's own current path is only moved inside a listing and put back at once. wx only parses
// and prints the text: what is read is bounded (settings_file_text.h), and a save replaces the
// file whole (file_replace.h).
#include "kernel/settings_store.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace vantrel {

class WxConfigStore final : public SettingsStore {
public:
    // Reads `file` when it exists; writes reach it at flush() and when the store is destroyed.
    // The file is created readable by its owner only, since settings may hold a password.
    // Lines that cannot be read, and a file that is not read, are reported to `warning_sink`
    // (standard error when empty).
    explicit WxConfigStore(std::filesystem::path file,
                           std::function<void(std::string_view)> warning_sink = {});
    ~WxConfigStore() override;

    // "$HOME/.Vantrel3".
    static std::filesystem::path default_file();

    std::optional<std::string> read_text(std::string_view path) const override;
    void write_text(std::string_view path, std::string_view text) override;
    // wx's 64-bit overload: a packed colour above 2^31 does not pass through a 32-bit long.
    void write_int(std::string_view path, std::int64_t value) override;
    bool has_entry(std::string_view path) const override;
    bool has_group(std::string_view group) const override;
    // In wx's order, which is by name.
    std::vector<std::string> groups(std::string_view group) const override;
    std::vector<std::string> entries(std::string_view group) const override;
    bool delete_entry(std::string_view path) override;
    bool delete_group(std::string_view group) override;
    void delete_all() override;
    // Writes the file when something changed since it was read or last written: to a
    // temporary file beside it, synced, then renamed over it. A failure is said on the warning
    // sink; the next change tries again.
    void flush() override;

    const std::filesystem::path& file() const { return file_; }

private:
    struct Impl;
    std::filesystem::path file_;
    // Why the file found at the start is never replaced; empty when it may be.
    std::string kept_because_;
    // Held for a whole save, before mutex_.
    std::mutex save_mutex_;
    mutable std::mutex mutex_;
    bool dirty_ = false; // under mutex_
    std::unique_ptr<Impl> impl_;
};

} // namespace vantrel
