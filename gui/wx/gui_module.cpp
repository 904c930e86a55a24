/*
 * Attaches the GUI's services to the kernel when the module opens and takes some of them away when
 * it closes. initialize sets the catalogue search paths and run_later behind the application's
 * gate. It also sets the translation, the settings store, the language and report_url settings,
 * the language functions, the "Delete Settings" control and the crash handler, then restores a
 * stored language. A language change runs translate_active, then update_language, which stores the
 * index and queues switch_catalogue on the GUI thread. switch_catalogue installs a fresh catalogue
 * and signals "language" with the index, code, name and toolkit language.
 */
#include "gui/wx/gui_module.h"

#include "gui/languages.h"
#include "gui/windows/unlock_password.h"
#include "gui/wx/app.h"
#include "gui/wx/crash_handler.h"
#include "gui/wx/text.h"
#include "kernel/registry.h"

#include <cstdlib>
#include <wx/stdpaths.h>
#include <wx/translation.h>

namespace vantrel::gui {
namespace {

// The catalogue domain: the name of the message files searched for under each prefix.
constexpr const char* domain = "vantrel";

// The program's own catalogues: beside the program and under the install prefix, then the
// folder RESOURCEPATH names. Never the working folder: the plug-ins start the program in the
// shared temporary folder, where anyone could plant a catalogue.
std::vector<std::filesystem::path> program_locale_prefixes() {
    std::vector<std::filesystem::path> prefixes;
    std::filesystem::path program(utf8(wxStandardPaths::Get().GetExecutablePath()));
    prefixes.push_back(program.parent_path() / "locale");
    // A program at prefix/bin/vantrel looks in prefix/share/vantrel/locale.
    prefixes.push_back(program.parent_path().parent_path() / "share" / "vantrel" / "locale");
    // Added only when the variable is set; it comes last among the program's own prefixes.
    if (const char* resources = std::getenv("RESOURCEPATH"))
        prefixes.push_back(std::filesystem::path(resources) / "locale");
    return prefixes;
}

// Creates a translations object only when none is installed, so callers always get one;
// switch_catalogue later replaces it.
wxTranslations& translations() {
    if (!wxTranslations::Get())
        wxTranslations::Set(new wxTranslations());
    return *wxTranslations::Get();
}

} // namespace

GuiModule::GuiModule(GuiOptions options)
    : Module("wxVantrel")
    , options_(std::move(options)) {}

Kernel& GuiModule::kernel() const {
    return static_cast<Kernel&>(device()->device_root());
}

void GuiModule::initialize(Channel&) {
    Kernel& root = kernel();
    // The caller's prefixes come first and so are searched before the program's own.
    std::vector<std::filesystem::path> prefixes = options_.locale_prefixes;
    for (auto& prefix : program_locale_prefixes())
        prefixes.push_back(std::move(prefix));
    for (const auto& prefix : prefixes) {
        std::error_code ec;
        // The error_code overload makes a missing or unreadable prefix count as "not a folder", so
        // it is skipped instead of throwing.
        if (std::filesystem::is_directory(prefix, ec))
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wx_text(prefix.string()));
    }
    translations();

    if (auto* app = vantrel_app()) {
        // The gate is held weakly: once the application drops it, queued jobs are discarded rather
        // than run. Without an application the kernel keeps its own run_later.
        std::weak_ptr<RunLaterGate> gate = app->gate();
        root.set_run_later([gate](std::function<void()> fn) {
            if (auto open = gate.lock())
                open->run(std::move(fn));
        });
    }
    root.set_translation([](std::string_view text) { return tr_utf8(text); });
    if (options_.store)
        root.set_config(options_.store);

    root.setting(ValueType::Int, "language");
    // report_url defaults to empty text; the crash handler reads it at crash time.
    root.setting(ValueType::Text, "report_url", Value(std::string()));
    declare_unlock_password(root);
    // The console's `language` reaches the switch through the kernel.
    std::weak_ptr<Module> self = weak_from_this();
    root.set_language_functions(
        {[self] {
             auto module = std::dynamic_pointer_cast<GuiModule>(self.lock());
             return module ? module->translate_list() : std::vector<std::string>{};
         },
         [self](std::string_view word) {
             auto module = std::dynamic_pointer_cast<GuiModule>(self.lock());
             return module ? module->translate_active(word) : std::string("Failed.");
         }});
    root.control_instance_add("Delete Settings",
                              [this](std::span<const Value>) { clear_control(); });

    CrashHandlerSettings crash;
    // Read anew at each crash, so a changed setting applies; a missing or non-text value gives an
    // empty string.
    crash.report_url = [&root] {
        auto url = root.get_attr("report_url");
        return url && url->is_text() ? url->as_text() : std::string();
    };
    crash.run_later = [&root](std::function<void()> fn) { root.run_later(std::move(fn)); };
    crash.prompts = options_.prompts;
    install_crash_handler(std::move(crash));

    // Index 0 means no stored choice and keeps the catalogue already installed. switch_catalogue
    // is called directly, so no warning is shown and the setting is not rewritten.
    auto stored = root.get_attr("language");
    if (stored && stored->is_int() && stored->as_int() != 0)
        switch_catalogue(static_cast<int>(stored->as_int()));
}

void GuiModule::finalize(Channel&) {
    // An early read that the main window never took ends here.
    early_read_.reset();
    kernel().set_language_functions({});
    // The crash dialog needs the application; what crashes from here on is printed and logged.
    CrashHandlerSettings crash;
    // Default settings: no report URL, no run_later and no prompts for the handler to use.
    install_crash_handler(std::move(crash));
}

std::vector<std::string> GuiModule::translate_list() const {
    std::vector<std::string> codes;
    // The codes for which the lookup paths hold a catalogue of this domain.
    for (const auto& code : translations().GetAvailableTranslations(domain))
        codes.push_back(utf8(code));
    return codes;
}

std::string GuiModule::translate_active(std::string_view index_or_code) {
    // An unknown index or code returns "Failed." before anything is stored or switched.
    auto language = find_language(index_or_code);
    if (!language)
        return "Failed.";
    update_language(language->index);
    return language->name;
}

void GuiModule::update_language(int index) {
    auto language = language_at(index);
    if (!language)
        return;
    Kernel& root = kernel();
    // The setting is written at once on the calling thread; only the catalogue switch waits for
    // the GUI thread.
    root.set_attr("language", Value(static_cast<std::int64_t>(index)));
    std::weak_ptr<Module> self = weak_from_this();
    root.run_later([self, index] {
        auto module = std::dynamic_pointer_cast<GuiModule>(self.lock());
        if (!module)
            return;
        // Against the catalogue in force, not `language`: whoever chose wrote that already
        // (the Settings window's row does before it asks for the switch). Decided on the GUI
        // thread, in the order the switches were asked for.
        if (index != module->shown_language_)
            module->prompts().message(tr_utf8("Warning"), tr_utf8("Please reset the software"),
                                      PromptIcon::Warning);
        module->switch_catalogue(index);
    });
}

void GuiModule::switch_catalogue(int index) {
    auto language = language_at(index);
    if (!language)
        return;
    // wxTranslations::Set deletes the object it replaces, so each switch starts from a clean
    // catalogue set.
    auto* fresh = new wxTranslations();
    fresh->SetLanguage(wx_text(language->code));
    fresh->AddCatalog(domain);
    wxTranslations::Set(fresh);
    shown_language_ = index;
    // The toolkit language in the signal is Chinese for index 1 and English for every other index.
    int toolkit = index == 1 ? wxLANGUAGE_CHINESE : wxLANGUAGE_ENGLISH;
    kernel().signal("language",
                    {Value(static_cast<std::int64_t>(index)), Value(std::string(language->code)),
                     Value(std::string(language->name)),
                     Value(static_cast<std::int64_t>(toolkit))});
}

void GuiModule::clear_control() {
    Kernel& root = kernel();
    auto store = root.store();
    // Without a store nothing is deleted and the kernel keeps running.
    if (!store)
        return;
    // Emptied first, then detached so nothing is written back into it, then the kernel is stopped.
    store->delete_all();
    root.detach_config();
    root.stop();
}

std::shared_ptr<GuiModule> gui_module(const Device& device) {
    // Looks up the module among the kernel's "module" entries by its registry name; null when it
    // is not open.
    return device.device_root().find_as<GuiModule>("module", GuiModule::registry_name);
}

} // namespace vantrel::gui
