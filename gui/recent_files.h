#pragma once
// The rules of the files the main frame remembers: the recent list (settings file0..file9 of
// the frame's device, newest first), which loaded file becomes the one Save writes back, and
// the name Save As writes. Paths are absolute before they enter the list, so a later `cd` or a
// later run never opens or overwrites another file of the same name.
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {
class Preferences;
}

namespace vantrel::gui {

inline constexpr std::size_t recent_capacity = 10;

// The list after opening `path`: it moves to the head, no entry twice, the oldest beyond ten
// dropped. Empty entries are gaps left by "Clear Recent" and are not kept.
std::vector<std::string> with_recent(std::vector<std::string> list, const std::string& path);

// file0..file9 of the settings; registers them on first use.
std::vector<std::string> read_recent(Preferences& settings);
void write_recent(Preferences& settings, const std::vector<std::string>& list);
void save_recent(Preferences& settings, const std::filesystem::path& path);
void clear_recent(Preferences& settings);

// "The file is SVG" as loading decides it: its path, lower-cased, ends with "svg".
bool is_svg_path(const std::filesystem::path& path);

// Whether Save may write the loaded file back without asking: our own SVG (its elements carry
// our namespace), or any SVG when `uniform_svg` is on. Other formats would lose what they hold.
bool becomes_working_file(const std::filesystem::path& path, bool uniform_svg, bool own_svg);

// The chosen name with ".svg" added unless it ends so in any case.
std::filesystem::path svg_save_name(const std::filesystem::path& chosen);

// Absolute and without "." or ".." parts; never throws.
std::filesystem::path absolute_path(const std::filesystem::path& path);

} // namespace vantrel::gui
