// The CS3 plug-in, loaded as a shared module, through its whole life in the host's order:
// start-up, unload and reload, the application's start, the menu, the send button, shut-down.
#include "plugins/cs3/kestrune.h"
#include "plugins/host/pipl.h"
#include "plugins/host/testing/plugin_life.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace vantrel::host {
namespace {

using testing::FakeDialog;
using testing::FakeHost;
using namespace kestrune;

// Opens the built module before each test; start, entry, item and host come from PluginLife.
class KestruneLife : public testing::PluginLife {
protected:
    void SetUp() override { open(KESTRUNE_MODULE); }
    FakeDialog* app_started() {
        // The notifier handle sent is the fake host's notifier count, which is one after start-up.
        // on_notify acts only when it matches the handle stored for the one notifier registered
        // there.
        EXPECT_EQ(host.send_notify(reinterpret_cast<Notifier>(host.notifiers.size()),
                                   "AI Application Started Notifier"),
                  no_error);
        return testing::find_dialog(host, "kestruneDialog");
    }
};

// Start-up alone adds both menu items and the one notifier, uses one host block for the globals,
// and leaves nothing held.
TEST_F(KestruneLife, StartupAddsTheMenuItemsAndTheNotifier) {
    ASSERT_EQ(start(), no_error);
    ASSERT_NE(entry("Kestrune Menu Item"), nullptr);
    EXPECT_EQ(entry("Kestrune Menu Item")->group, "Tool Palettes");
    EXPECT_EQ(entry("Kestrune Menu Item")->text, "Send to Vantrel");
    EXPECT_EQ(entry("Kestrune Menu Item")->options, menu_wants_update);
    ASSERT_NE(entry("Vantrel..."), nullptr);
    EXPECT_EQ(entry("Vantrel...")->group, "SDKAboutPluginsGroupName");
    ASSERT_EQ(host.notifiers.size(), 1u);
    EXPECT_EQ(host.notifiers[0].second, "AI Application Started Notifier");
    EXPECT_EQ(host.blocks.size(), 1u) << "the globals live in the host's block";
    EXPECT_TRUE(host.held.empty());
}

// A group named VantrelGroup that already exists suppresses only the send item.
TEST_F(KestruneLife, AnotherPluginsVantrelGroupKeepsTheSendItemOut) {
    host.menu_groups.push_back("VantrelGroup");
    ASSERT_EQ(start(), no_error);
    EXPECT_EQ(entry("Kestrune Menu Item"), nullptr);
    EXPECT_NE(entry("Vantrel..."), nullptr);
}

TEST_F(KestruneLife, ARefusedSuiteIsToldAndAnswered) {
    // The fake host refuses version 7 of one suite, so start-up fails. The alert carries the same
    // error code start returned, and nothing acquired before the refusal stays held.
    host.refused.insert("ADM Item Suite/7");
    const Err answered = start();
    EXPECT_NE(answered, no_error);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0],
              "Error: " + std::to_string(answered) + ", suite: ADM Item Suite, version: 7!");
    EXPECT_TRUE(host.held.empty());
}

TEST_F(KestruneLife, TheWholeLifeWithUnloadReloadAndTheSendButton) {
    ASSERT_EQ(start(), no_error);
    void* globals = host.globals();
    ASSERT_NE(globals, nullptr);

    // Unload and reload for real: the module's statics are gone, the globals come back.
    EXPECT_EQ(host.send(caller::access, selector::unload), no_error);
    EXPECT_EQ(host.globals(), globals);
    ASSERT_TRUE(host.unload());
    ASSERT_TRUE(host.load(KESTRUNE_MODULE));
    EXPECT_EQ(host.send(caller::access, selector::reload), no_error);
    EXPECT_EQ(host.globals(), globals);

    // The menu item before any dialog: choosing it does nothing, the text says "Show".
    EXPECT_EQ(host.send_menu(selector::go, item("Kestrune Menu Item")), no_error);
    EXPECT_EQ(host.send_menu(selector::update, item("Kestrune Menu Item")), no_error);
    EXPECT_EQ(entry("Kestrune Menu Item")->text, "Show Vantrel Dialog");

    // The application starts: the dialog is placed from no stored preferences.
    FakeDialog* dialog = app_started();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->resource, dialog_resource);
    EXPECT_EQ(dialog->style, 5);
    // The default placement fits the created size into the palette area's bottom-right corner, 6
    // higher, and the size becomes the default 212 by 110.
    const int w0 = host.created_size.right, h0 = host.created_size.bottom;
    EXPECT_EQ(dialog->bounds.left, host.palette_area.right - w0);
    EXPECT_EQ(dialog->bounds.top, host.palette_area.bottom - h0 - 6);
    EXPECT_EQ(dialog->bounds.right - dialog->bounds.left, 212);
    EXPECT_EQ(dialog->bounds.bottom - dialog->bounds.top, 110);
    EXPECT_EQ(dialog->dock_group, "SDK Dialogs");
    EXPECT_EQ(dialog->dock_code, 7168);
    EXPECT_EQ(dialog->items[1].picture, button_icon);
    EXPECT_EQ(dialog->items[-5].menu_resource, palette_menu_resource);
    // send_dialog_init holds the plug-in's access once, and the host takes that as reason to
    // refuse the unload.
    EXPECT_EQ(host.access_held, 1);
    EXPECT_FALSE(host.unload()) << "the host keeps a plug-in loaded while it holds itself";

    // The menu toggles the dialog and its text follows.
    EXPECT_EQ(host.send_menu(selector::go, item("Kestrune Menu Item")), no_error);
    EXPECT_TRUE(dialog->visible);
    host.send_menu(selector::update, item("Kestrune Menu Item"));
    EXPECT_EQ(entry("Kestrune Menu Item")->text, "Hide Vantrel Dialog");

    // The palette menu's choices change nothing; its marks follow the modifiers.
    host.track_item(*dialog, -5, 2, 0x80);
    EXPECT_EQ(dialog->items[-5].entry_checked, (std::vector<bool>{true, false}));
    host.notify_item(*dialog, -5, "ADM User Changed Notifier");
    EXPECT_TRUE(host.starts.empty());

    // Another item or notifier type sends nothing; the button's user change sends once.
    host.notify_item(*dialog, 1, "ADM Notify Other");
    host.notify_item(*dialog, 9, "ADM User Changed Notifier");
    EXPECT_TRUE(host.written.empty());
    host.notify_item(*dialog, 1, "ADM User Changed Notifier");
    ASSERT_EQ(host.written.size(), 1u);
    EXPECT_EQ(host.written[0].path, "C:\\X\\Tmp.SVG");
    ASSERT_EQ(host.starts.size(), 1u);
    EXPECT_EQ(host.starts[0].verb, u"open");
    EXPECT_EQ(host.starts[0].file, u"C:\\P\\Vantrel.exe");
    EXPECT_EQ(host.starts[0].params, u"Tmp.SVG");
    EXPECT_EQ(host.starts[0].folder, u"C:\\X\\");
    EXPECT_EQ(host.starts[0].show, 3);
    ASSERT_EQ(host.current_folders.size(), 1u);
    EXPECT_EQ(host.current_folders[0], u"C:\\X\\");

    // Shut-down: the dialog stores its place, everything is given back.
    dialog->bounds = {100, 200, 312, 310};
    EXPECT_EQ(host.send(caller::interface, selector::shutdown), no_error);
    EXPECT_TRUE(dialog->destroyed);
    EXPECT_EQ(host.preferences["KestruneDialog/kADM_DPLocationStr"], "100,200");
    EXPECT_EQ(host.preferences["KestruneDialog/kADM_DPSizeStr"], "212,110");
    EXPECT_EQ(host.preferences["KestruneDialog/kADM_DPDockGroupStr"], "SDK Dialogs");
    EXPECT_EQ(host.preferences["KestruneDialog/kADM_DPDockCodeStr"], "7168");
    EXPECT_EQ(host.preferences["KestruneDialog/kADM_DPVisibleStr"], "1");
    // The access and every suite are released and the host block is freed, so the globals pointer
    // is back to null.
    EXPECT_EQ(host.access_held, 0);
    EXPECT_TRUE(host.blocks.empty());
    EXPECT_TRUE(host.held.empty());
    EXPECT_EQ(host.globals(), nullptr);

    // A second life places the dialog 6 units above its stored corner.
    ASSERT_EQ(start(), no_error);
    FakeDialog* again = app_started();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->bounds.left, 100);
    // The stored top of 200, less 6.
    EXPECT_EQ(again->bounds.top, 194);
    host.send(caller::interface, selector::shutdown);
}

TEST_F(KestruneLife, AboutShowsItsModalDialog) {
    ASSERT_EQ(start(), no_error);
    // The about selector opens the modal dialog, while the about menu item shows an alert instead.
    EXPECT_EQ(host.send(caller::interface, selector::about), no_error);
    EXPECT_EQ(host.modal_dialogs, (std::vector<std::string>{"About Dialog"}));
    EXPECT_EQ(host.send_menu(selector::go, item("Vantrel...")), no_error);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0].rfind("About Vantrel", 0), 0u);
    host.send(caller::interface, selector::shutdown);
}

TEST(KestruneModule, ExportsOnlyTheEntryAndItsPropertyList) {
    void* module = dlopen(KESTRUNE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "PluginMain"), nullptr);
    // The property list's bytes must equal those make_pipl builds at compile time from the
    // plug-in's name.
    const auto* pipl = static_cast<const Pipl*>(dlsym(module, "vantrel_pipl"));
    ASSERT_NE(pipl, nullptr);
    constexpr Pipl expected = make_pipl("Kestrune");
    EXPECT_EQ(pipl->size, expected.size);
    EXPECT_EQ(pipl->bytes, expected.bytes);
    // This is the mangled name of host::module_main(const char*, const char*, void*), which must
    // stay hidden, leaving PluginMain and the property list as the exports.
    EXPECT_EQ(dlsym(module, "_ZN7vantrel4host11module_mainEPKcS2_Pv"), nullptr);
    dlclose(module);
}

} // namespace
} // namespace vantrel::host
