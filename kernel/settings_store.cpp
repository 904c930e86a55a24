/*
 * Builds the typed reads and writes of every SettingsStore on top of the text that implementations
 * keep through read_text and write_text, plus the path and boolean helpers the stores share. Each
 * typed read fetches text, parses it strictly with std::from_chars so the locale never applies,
 * and on a bad value calls warn before returning nothing. warn copies the sink under its mutex and
 * calls it after releasing the lock, so a sink may itself call set_warning_sink without
 * deadlocking.
 */
#include "kernel/settings_store.h"

#include "kernel/base/output.h"
#include "kernel/base/textform.h"

#include <charconv>
#include <fmt/format.h>

namespace vantrel {
namespace {

// The whole text must be the number: "12abc" is not 12.
template <class T> std::optional<T> parse_number(std::string_view text) {
    // from_chars rejects a leading '+', so it is dropped first: "+5" reads as 5, while "+" alone
    // leaves an empty text that fails below.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // end must reach the last character, so "12abc" stops at 'a' and fails; the empty check
    // catches "" and a lone "+".
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> SettingsStore::read_int(std::string_view path) const {
    auto text = read_text(path);
    if (!text)
        return std::nullopt;
    // "1e3" fails here because integer parsing stops at 'e', so the caller's default applies and a
    // warning is written.
    auto value = parse_number<std::int64_t>(*text);
    if (!value)
        warn(fmt::format("Warning: setting '{}' holds '{}', which is not a whole number; its "
                         "default is used.",
                         path, *text));
    return value;
}

std::optional<double> SettingsStore::read_real(std::string_view path) const {
    auto text = read_text(path);
    if (!text)
        return std::nullopt;
    auto value = parse_number<double>(*text);
    if (!value)
        warn(fmt::format("Warning: setting '{}' holds '{}', which is not a number; its default "
                         "is used.",
                         path, *text));
    return value;
}

std::optional<bool> SettingsStore::read_bool(std::string_view path) const {
    auto text = read_text(path);
    if (!text)
        return std::nullopt;
    // bool_from_text already maps "" to false, so an empty entry reads as false without a warning.
    if (auto b = bool_from_text(*text))
        return b;
    warn(fmt::format("Warning: setting '{}' holds '{}', which is not a boolean; its default is "
                     "used.",
                     path, *text));
    return std::nullopt;
}

void SettingsStore::write_int(std::string_view path, std::int64_t value) {
    write_text(path, fmt::format("{}", value));
}

void SettingsStore::write_real(std::string_view path, double value) {
    write_text(path, real_repr(value));
}

void SettingsStore::set_warning_sink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(warning_mutex_);
    warning_sink_ = std::move(sink);
}

void SettingsStore::warn(std::string_view line) const {
    std::function<void(std::string_view)> sink;
    {
        std::lock_guard lock(warning_mutex_);
        sink = warning_sink_;
    }
    if (sink)
        sink(line);
    else
        print_error_line(line);
}

std::string join_setting_path(std::string_view group, std::string_view name) {
    // An empty side is dropped so no doubled or dangling slash appears: ("a", "") gives "a".
    if (group.empty())
        return std::string(name);
    if (name.empty())
        return std::string(group);
    std::string path;
    path.reserve(group.size() + 1 + name.size());
    path.append(group).append("/").append(name);
    return path;
}

std::pair<std::string_view, std::string_view> split_setting_path(std::string_view path) {
    // "a/" must not name the root: that would turn a group delete into a delete of everything.
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    // "/a/b/" trims to "a/b" and splits at the last slash into "a" and "b"; "a/" trims to "a",
    // giving group "" and name "a".
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {std::string_view(), path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<bool> bool_from_text(std::string_view text) {
    if (text == "True" || text == "true")
        return true;
    if (text == "False" || text == "false" || text.empty())
        return false;
    // Any other whole number counts, so "2" and "-1" read true; "1.5" parses as neither and gives
    // nothing.
    if (auto i = parse_number<std::int64_t>(text))
        return *i != 0;
    return std::nullopt;
}

bool text_is_true(std::string_view text) {
    // Unlike bool_from_text, nothing is rejected here: "2", "yes" or any other unparsed text is
    // simply true.
    return !(text.empty() || text == "False" || text == "false" || text == "0");
}

} // namespace vantrel
