#pragma once
// The key binding window's rules over the kernel's bindings, which it never copies: the list in
// the table's own order, a captured key press that picks its row, "Add Hotkey" with its two
// warnings, and the row menu's remove and reset.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {
class Kernel;
}

namespace vantrel::gui {

class Prompts;

class KeymapView {
public:
    virtual ~KeymapView() = default;
    // Key name and console line per row, in the table's order.
    virtual void show_rows(const std::vector<std::pair<std::string, std::string>>& rows) = 0;
    // Selects and focuses that row alone; nothing unselects every row.
    virtual void select_row(std::optional<std::size_t> row) = 0;
    virtual void show_key(const std::string& key) = 0;
    virtual void show_command(const std::string& command) = 0;
    virtual void focus_key() = 0;
    virtual void focus_command() = 0;
};

class KeymapPresenter {
public:
    KeymapPresenter(KeymapView& view, Kernel& kernel, Prompts& prompts);

    void refill();
    void row_selected(std::size_t row);
    // A press in the key field, as key_name names it (nothing for a press with no name).
    void key_pressed(const std::optional<std::string>& key);
    void add(const std::string& key, const std::string& command);
    void remove(const std::string& key);
    void reset_defaults();

private:
    KeymapView& view_;
    Kernel& kernel_;
    Prompts& prompts_;
    std::vector<std::pair<std::string, std::string>> rows_;
};

// "Remove " and the first 16 characters of the key name.
std::string remove_binding_label(const std::string& key);

} // namespace vantrel::gui
