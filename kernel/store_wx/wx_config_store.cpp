#include "kernel/store_wx/wx_config_store.h"

#include "kernel/base/errors.h"
#include "kernel/file_replace.h"
#include "kernel/store_wx/settings_file_text.h"

#include <cstdlib>
#include <fmt/format.h>
#include <ostream>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

namespace vantrel {
namespace {

wxString to_wx(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}

std::string from_wx(const wxString& text) {
    return text.utf8_string();
}

// wx paths are absolute from "/"; ours have no leading "/".
wxString wx_path(std::string_view path) {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    return to_wx(fmt::format("/{}", path));
}

// The names of one kind (groups or entries) directly below a group, walked with the config's
// first and next calls of that kind; none for a missing group.
using NameWalk = bool (wxConfigBase::*)(wxString&, long&) const;
std::vector<std::string> names_below(wxConfigBase& config, std::string_view group, NameWalk first,
                                     NameWalk next) {
    std::vector<std::string> names;
    wxString at = wx_path(group);
    // SetPath would create a missing group.
    if (at != "/" && !config.HasGroup(at))
        return names;
    config.SetPath(at);
    wxString name;
    long cookie = 0;
    for (bool more = (config.*first)(name, cookie); more; more = (config.*next)(name, cookie))
        names.push_back(from_wx(name));
    config.SetPath("/");
    return names;
}

} // namespace

struct WxConfigStore::Impl {
    // wx needs its library set up (an app object) before the file store can be made; in the
    // GUI the app exists already and this only counts a reference.
    wxInitializer initializer;
    std::unique_ptr<wxFileConfig> config;
};

WxConfigStore::WxConfigStore(std::filesystem::path file,
                             std::function<void(std::string_view)> warning_sink)
    : file_(std::move(file))
    , impl_(std::make_unique<Impl>()) {
    set_warning_sink(std::move(warning_sink));
    if (!impl_->initializer.IsOk())
        throw Error("The settings file cannot be used: wxWidgets failed to start.");
    SettingsFileText read =
        read_settings_file(file_, [this](std::string_view line) { warn(line); });
    kept_because_ = std::move(read.kept_because);
    // wx reports unreadable lines through its log; the reading has said which ones.
    wxLogNull quiet;
    wxMemoryInputStream in(read.text.data(), read.text.size());
    impl_->config = std::make_unique<wxFileConfig>(in);
    impl_->config->DisableAutoSave();
    // A text holding "$HOME" or "${x}" must come back as it was written.
    impl_->config->SetExpandEnvVars(false);
}

WxConfigStore::~WxConfigStore() {
    flush();
    std::lock_guard lock(mutex_);
    impl_->config.reset();
}

std::filesystem::path WxConfigStore::default_file() {
    const char* home = std::getenv("HOME");
    std::filesystem::path folder = home && *home ? std::filesystem::path(home)
                                                 : std::filesystem::path(from_wx(wxGetHomeDir()));
    return folder / ".Vantrel3";
}

std::optional<std::string> WxConfigStore::read_text(std::string_view path) const {
    std::lock_guard lock(mutex_);
    wxString value;
    if (!impl_->config->Read(wx_path(path), &value))
        return std::nullopt;
    return from_wx(value);
}

void WxConfigStore::write_text(std::string_view path, std::string_view text) {
    if (split_setting_path(path).second.empty())
        return;
    std::lock_guard lock(mutex_);
    impl_->config->Write(wx_path(path), to_wx(text));
    dirty_ = true;
}

void WxConfigStore::write_int(std::string_view path, std::int64_t value) {
    if (split_setting_path(path).second.empty())
        return;
    std::lock_guard lock(mutex_);
    impl_->config->Write(wx_path(path), static_cast<wxLongLong_t>(value));
    dirty_ = true;
}

bool WxConfigStore::has_entry(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return impl_->config->HasEntry(wx_path(path));
}

bool WxConfigStore::has_group(std::string_view group) const {
    std::lock_guard lock(mutex_);
    wxString at = wx_path(group);
    return at == "/" || impl_->config->HasGroup(at);
}

std::vector<std::string> WxConfigStore::groups(std::string_view group) const {
    std::lock_guard lock(mutex_);
    return names_below(*impl_->config, group, &wxConfigBase::GetFirstGroup,
                       &wxConfigBase::GetNextGroup);
}

std::vector<std::string> WxConfigStore::entries(std::string_view group) const {
    std::lock_guard lock(mutex_);
    return names_below(*impl_->config, group, &wxConfigBase::GetFirstEntry,
                       &wxConfigBase::GetNextEntry);
}

bool WxConfigStore::delete_entry(std::string_view path) {
    std::lock_guard lock(mutex_);
    wxString at = wx_path(path);
    if (!impl_->config->HasEntry(at))
        return false;
    dirty_ = true;
    return impl_->config->DeleteEntry(at, false);
}

bool WxConfigStore::delete_group(std::string_view group) {
    auto [parent, name] = split_setting_path(group);
    if (name.empty()) {
        std::lock_guard lock(mutex_);
        auto& config = *impl_->config;
        bool had = config.GetNumberOfEntries() > 0 || config.GetNumberOfGroups() > 0;
        wxLogNull quiet;
        config.DeleteAll();
        dirty_ = true;
        return had;
    }
    std::lock_guard lock(mutex_);
    wxString at = wx_path(group);
    if (!impl_->config->HasGroup(at))
        return false;
    dirty_ = true;
    return impl_->config->DeleteGroup(at);
}

void WxConfigStore::delete_all() {
    delete_group("");
}

void WxConfigStore::flush() {
    // One save at a time, each from the state it was asked at: a later state never loses to
    // an earlier one that is written after it.
    std::lock_guard saving(save_mutex_);
    std::string text;
    {
        std::lock_guard lock(mutex_);
        if (!dirty_)
            return;
        wxMemoryOutputStream out;
        wxLogNull quiet;
        if (!impl_->config->Save(out)) {
            warn(fmt::format("Warning: the settings could not be saved to '{}'.", file_.string()));
            return;
        }
        text.resize(out.GetSize());
        out.CopyTo(text.data(), text.size());
        dirty_ = false;
    }
    if (!kept_because_.empty()) {
        warn(fmt::format("Warning: the settings are not saved to '{}': {}, so it is kept as it is.",
                         file_.string(), kept_because_));
        return;
    }
    // The file holds secrets: it is owner-only whatever mode it had.
    ReplaceRules rules;
    rules.new_mode = 0600;
    rules.kept_mode_bits = 0700;
    rules.sync = true;
    try {
        replace_file(
            file_, [&text](std::ostream& out) { out.write(text.data(), text.size()); }, rules);
    } catch (const ReplaceError& failure) {
        // Said once: the next change tries again, with everything changed so far.
        warn(fmt::format("Warning: the settings could not be saved to '{}': {}.", file_.string(),
                         failure.what()));
    }
}

} // namespace vantrel
