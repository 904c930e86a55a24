#include "kernel/store_wx/wx_config_store.h"

#include "kernel/base/errors.h"

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <sys/stat.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/log.h>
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

std::string_view trim(std::string_view s) {
    auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// An "=" that a backslash does not escape.
bool has_assignment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return true;
    }
    return false;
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

// A link is written through: the file it names is the one replaced on every save, and the
// link stays.
std::filesystem::path resolved(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(file, ec))
        return file;
    auto target = std::filesystem::canonical(file, ec);
    return ec ? file : target;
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
    check_lines();
    // wx reports unreadable lines through its log; check_lines has said which ones.
    wxLogNull quiet;
    impl_->config =
        std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, to_wx(resolved(file_).string()),
                                       wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    impl_->config->SetUmask(0077);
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

void WxConfigStore::check_lines() const {
    std::ifstream in(file_);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        auto text = trim(line);
        if (text.empty() || text.front() == ';' || text.front() == '#')
            continue;
        if (text.front() == '[' ? text.find(']') != std::string_view::npos : has_assignment(text))
            continue;
        warn(fmt::format("Warning: settings file '{}', line {}: '{}' is not a setting and is "
                         "ignored (kept in the file).",
                         file_.string(), number, text));
    }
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
}

void WxConfigStore::write_int(std::string_view path, std::int64_t value) {
    if (split_setting_path(path).second.empty())
        return;
    std::lock_guard lock(mutex_);
    impl_->config->Write(wx_path(path), static_cast<wxLongLong_t>(value));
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
        return had;
    }
    std::lock_guard lock(mutex_);
    wxString at = wx_path(group);
    if (!impl_->config->HasGroup(at))
        return false;
    return impl_->config->DeleteGroup(at);
}

void WxConfigStore::delete_all() {
    delete_group("");
}

void WxConfigStore::flush() {
    bool saved;
    {
        std::lock_guard lock(mutex_);
        wxLogNull quiet;
        // The file holds secrets: a file that was readable by others is made owner-only
        // before it is rewritten (the rewrite takes over the old file's mode).
        const auto real = resolved(file_);
        struct stat info {};
        if (::stat(real.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077))
            ::chmod(real.c_str(), info.st_mode & 0700);
        saved = impl_->config->Flush();
    }
    if (!saved)
        warn(fmt::format("Warning: the settings could not be saved to '{}'.", file_.string()));
}

} // namespace vantrel
