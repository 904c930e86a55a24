/*
 * Keeps the recent list in the settings keys file0 to file9, newest first. save_recent reads the
 * list, makes the path absolute, moves it to the head, and writes all ten keys back. Empty keys
 * are skipped on reading and written past the end of a shorter list.
 */
#include "gui/recent_files.h"

#include "kernel/preferences.h"
#include "platform/geom/ascii_case.h"

#include <algorithm>

namespace vantrel::gui {
namespace {

std::string recent_key(std::size_t i) { return "file" + std::to_string(i); }

} // namespace

std::vector<std::string> with_recent(std::vector<std::string> list, const std::string& path) {
    // The path is removed wherever it sits before it is put first, so it appears once; matching is
    // exact text, which is why save_recent makes paths absolute first.
    std::erase_if(list, [&](const std::string& entry) { return entry.empty() || entry == path; });
    list.insert(list.begin(), path);
    if (list.size() > recent_capacity)
        list.resize(recent_capacity);
    return list;
}

std::vector<std::string> read_recent(Preferences& settings) {
    std::vector<std::string> list;
    for (std::size_t i = 0; i < recent_capacity; ++i) {
        // Asking for the setting with "" as default also registers the key; empty slots are
        // skipped, so gaps never enter the list.
        auto entry = settings.setting<std::string>(recent_key(i), "").get();
        if (!entry.empty())
            list.push_back(std::move(entry));
    }
    return list;
}

void write_recent(Preferences& settings, const std::vector<std::string>& list) {
    for (std::size_t i = 0; i < recent_capacity; ++i) {
        // Every slot is written, blank past the list's end, so a shorter list clears the old tail;
        // clear_recent relies on this.
        settings.setting<std::string>(recent_key(i), "");
        settings.set_attr(recent_key(i), Value(i < list.size() ? list[i] : std::string()));
    }
}

void save_recent(Preferences& settings, const std::filesystem::path& path) {
    write_recent(settings, with_recent(read_recent(settings), absolute_path(path).string()));
}

void clear_recent(Preferences& settings) { write_recent(settings, {}); }

bool is_svg_path(const std::filesystem::path& path) {
    // Only the suffix is tested, with no dot required, and in any case: "a.SVG" counts.
    return geom::ascii_lower(path.string()).ends_with("svg");
}

bool becomes_working_file(const std::filesystem::path& path, bool uniform_svg, bool own_svg) {
    return (uniform_svg && is_svg_path(path)) || own_svg;
}

std::filesystem::path svg_save_name(const std::filesystem::path& chosen) {
    std::string text = chosen.string();
    // The length check keeps substr in range for names shorter than four characters.
    if (text.size() >= 4 && geom::ascii_lower(text.substr(text.size() - 4)) == ".svg")
        return chosen;
    return std::filesystem::path(text + ".svg");
}

std::filesystem::path absolute_path(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code form keeps this from throwing; on failure the path comes back unchanged and
    // not normalised.
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    return absolute.lexically_normal();
}

} // namespace vantrel::gui
