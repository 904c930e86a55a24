#pragma once
// The GUI as a kernel module ("wxVantrel"); the start-up's `register_gui` registers it with the
// windows. Opening it on the kernel attaches what the GUI offers the rest of the program:
// run_later, the translation, the persistent settings store, the `language` setting, the
// control "Delete Settings" and the crash handler's dialog. The window frames reach it through
// `gui_module(device)`.
#include "gui/prompts.h"
#include "kernel/kernel.h"
#include "kernel/module.h"
#include "kernel/settings_store.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::gui {

struct GuiOptions {
    // The store "Vantrel3" attached at initialisation; null keeps the kernel's.
    std::shared_ptr<SettingsStore> store;
    std::shared_ptr<Prompts> prompts;
    // Catalogue folders searched before the program's own (tests add the build's).
    std::vector<std::filesystem::path> locale_prefixes;
};

class GuiModule final : public Module {
public:
    static constexpr const char* registry_name = "wxVantrel";

    explicit GuiModule(GuiOptions options);

    void initialize(Channel& channel) override;
    void finalize(Channel& channel) override;

    // The language codes with a catalogue of ours installed.
    std::vector<std::string> translate_list() const;
    // An index or a code; the language's name, or "Failed." changing nothing.
    std::string translate_active(std::string_view index_or_code);
    // Switches the catalogue. The warning that texts already shown keep their language comes
    // only when the index differs from the catalogue in force, however the language was
    // chosen. Any thread: the switch itself runs on the GUI thread.
    void update_language(int index);

    // "Delete Settings": empties the store, detaches it and stops the kernel.
    void clear_control();

    Prompts& prompts() const { return *options_.prompts; }
    const std::shared_ptr<Prompts>& prompts_ptr() const { return options_.prompts; }

    // The read of the command line's design, begun before the module opened, kept for the main
    // window's load, which knows what it is; one not taken by then ends with the module.
    void keep_early_read(std::shared_ptr<void> read) { early_read_ = std::move(read); }
    std::shared_ptr<void> take_early_read() { return std::exchange(early_read_, nullptr); }

private:
    Kernel& kernel() const;
    void switch_catalogue(int index);

    GuiOptions options_;
    // The language of the catalogue in force: the texts on screen speak it. GUI thread only.
    int shown_language_ = 0;
    std::shared_ptr<void> early_read_;
};

// The open GUI module of the kernel, or null.
std::shared_ptr<GuiModule> gui_module(const Device& device);

} // namespace vantrel::gui
