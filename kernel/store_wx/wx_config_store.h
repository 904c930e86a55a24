#pragma once
// The program's settings file, $HOME/.Vantrel3: an INI file kept by wxFileConfig (wxBase only,
// no display needed). Groups are [1], [keymap], [operations/0]; entry names with blanks or
// "=" are escaped by wx. Every call names its absolute path and runs under the store's mutex;
// wx's own current path is only moved inside a listing and put back at once.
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
    // Lines that cannot be read are reported to `warning_sink` (standard error when empty).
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
    void flush() override;

    const std::filesystem::path& file() const { return file_; }

private:
    // Warns of lines wx cannot read; wx keeps them and writes them back unchanged.
    void check_lines() const;

    struct Impl;
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::unique_ptr<Impl> impl_;
};

} // namespace vantrel
