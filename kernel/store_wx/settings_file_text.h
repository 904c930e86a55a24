#pragma once
// Reading the settings file so that nothing in its place can stall or swamp the start: only a
// regular file below a size limit is read (a pipe or a device never, and opening never
// blocks), a larger one is set aside under another name, and over-long lines are dropped. Each
// case is said on the warning sink and the store starts from what was kept. No wx here.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

// A settings file holds a few hundred lines (3 KB as made); this is hundreds of times that, and
// small enough that the toolkit's parse, which grows faster than the file, ends within a
// second or so even on a hostile file just below it.
inline constexpr std::size_t settings_file_size_limit = 1u << 20;
// A stored line is a key and a short value; only junk is longer.
inline constexpr std::size_t settings_line_length_limit = 64u << 10;

struct SettingsFileText {
    // The lines to parse, each ending in "\n"; empty when the defaults are used.
    std::string text;
    // Empty when a save may replace the file; else why the file that is there stays as it is
    // (it could not be read, so a save would lose it).
    std::string kept_because;
};

// `warn` gets one line per case; lines that are not settings are kept in the text (the parse
// ignores them and a save writes them back), named a few times, then counted.
SettingsFileText read_settings_file(const std::filesystem::path& file,
                                    const std::function<void(std::string_view)>& warn);

} // namespace vantrel
