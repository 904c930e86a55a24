#pragma once
// Every modal question the GUI asks goes through Prompts, so tests script the answers and a
// window never blocks a test run on a dialog nobody sees.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::gui {

enum class PromptIcon { Information, Warning, Error };

class Prompts {
public:
    virtual ~Prompts() = default;
    // A message with one OK button.
    virtual void message(const std::string& title, const std::string& text, PromptIcon icon) = 0;
    // Yes or no; false when the question is dismissed.
    virtual bool confirm(const std::string& title, const std::string& text) = 0;
    // `wildcard` is in the toolkit's "Label|*.svg;*.SVG|..." form. Nothing when cancelled.
    virtual std::optional<std::filesystem::path> open_file(const std::string& title,
                                                           const std::string& wildcard) = 0;
    // The dialog itself asks before it names an existing file.
    virtual std::optional<std::filesystem::path> save_file(const std::string& title,
                                                           const std::string& wildcard) = 0;
    // One line of text, starting empty; nothing when cancelled.
    virtual std::optional<std::string> text_entry(const std::string& title,
                                                  const std::string& message) = 0;
    // A colour (0xRRGGBB) preset to `initial`; nothing when cancelled.
    virtual std::optional<std::uint32_t> colour(std::optional<std::uint32_t> initial) = 0;
};

} // namespace vantrel::gui
