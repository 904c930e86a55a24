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

// The answer to changes about to be lost.
enum class SaveChoice { Save, Discard, Cancel };

// A font as the element store keeps it, with the colour the font dialog shows.
struct FontChoice {
    std::string family;
    // Points.
    double size = 12.0;
    // "normal" or "bold"; "normal" or "italic".
    std::string weight = "normal";
    std::string style = "normal";
    // 0xRRGGBB, or nothing for the dialog's own.
    std::optional<std::uint32_t> colour;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // A message with one OK button.
    virtual void message(const std::string& title, const std::string& text, PromptIcon icon) = 0;
    // Yes or no; false when the question is dismissed.
    virtual bool confirm(const std::string& title, const std::string& text) = 0;
    // Save, discard or cancel; Cancel when the question is dismissed.
    virtual SaveChoice save_changes(const std::string& title, const std::string& text) = 0;
    // `wildcard` is in the toolkit's "Label|*.svg;*.SVG|..." form. Nothing when cancelled.
    virtual std::optional<std::filesystem::path> open_file(const std::string& title,
                                                           const std::string& wildcard) = 0;
    // The dialog itself asks before it names an existing file.
    virtual std::optional<std::filesystem::path> save_file(const std::string& title,
                                                           const std::string& wildcard) = 0;
    // One line of text, starting with `preset`; nothing when cancelled (an empty answer is "").
    virtual std::optional<std::string> text_entry(const std::string& title,
                                                  const std::string& message,
                                                  const std::string& preset = {}) = 0;
    // A secret typed into a masked field; nothing when cancelled (never "" for a cancel).
    virtual std::optional<std::string> password(const std::string& title,
                                                const std::string& message) = 0;
    // A font, preset to `initial`; nothing when cancelled.
    virtual std::optional<FontChoice> font(const std::optional<FontChoice>& initial) = 0;
    // A colour (0xRRGGBB) preset to `initial`; nothing when cancelled.
    virtual std::optional<std::uint32_t> colour(std::optional<std::uint32_t> initial) = 0;
};

} // namespace vantrel::gui
