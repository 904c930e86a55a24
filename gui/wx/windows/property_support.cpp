/*
 * Gives the property and settings windows two things from their device: a Prompts and the element
 * store. The Prompts is the GUI module's when the device has one; otherwise it is a local object
 * that answers every question as if the user cancelled. That fallback is a single function-local
 * static, so every window without a GUI shares the same one. The store lookup throws a
 * WindowArgumentError naming the window when the kernel has no store, so the window is never built
 * without one.
 */
#include "gui/wx/windows/property_support.h"

#include "gui/windows/window_args.h"
#include "gui/wx/gui_module.h"

namespace vantrel::gui {

namespace {

// The user backing out of every question: no message is shown, confirm is false, save_changes is
// Cancel, and each chooser or entry returns nullopt.
class CancelledPrompts final : public Prompts {
public:
    void message(const std::string&, const std::string&, PromptIcon) override {}
    bool confirm(const std::string&, const std::string&) override { return false; }
    SaveChoice save_changes(const std::string&, const std::string&) override {
        return SaveChoice::Cancel;
    }
    std::optional<std::filesystem::path> open_file(const std::string&,
                                                   const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> save_file(const std::string&,
                                                   const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> text_entry(const std::string&, const std::string&,
                                          const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> password(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<FontChoice> font(const std::optional<FontChoice>&) override {
        return std::nullopt;
    }
    std::optional<std::uint32_t> colour(std::optional<std::uint32_t>) override {
        return std::nullopt;
    }
};

} // namespace

Prompts& prompts_of(const Device& device) {
    // Made on first use and kept until the program ends, so the reference returned below stays
    // valid for any caller.
    static CancelledPrompts cancelled;
    if (auto gui = gui_module(device))
        return gui->prompts();
    return cancelled;
}

elements::Elemental& store_of(const Device& device, const char* window) {
    auto store = elements::elements_of(device);
    // A missing store stops the window's construction here, with the window's name in the message,
    // rather than handing back a reference to nothing.
    if (!store)
        throw WindowArgumentError(std::string("The window ") + window +
                                  " needs the element store, which is not open.");
    // The kernel holds its store for the program's life, longer than any window.
    return *store;
}

} // namespace vantrel::gui
