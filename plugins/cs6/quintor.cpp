/*
 * Handles the host's messages for the plug-in. At startup it allocates QuintorGlobals in a host
 * block, acquires the suites and builds notifiers, menu items, a flyout menu, the panel and the
 * control bar. Host callbacks and subclassed window procedures then route user events, and the
 * panel's button hands the document off. Unload releases the suites but leaves the globals and the
 * windows in place. Reload takes the suites again and points the callbacks and procedures at the
 * new code. The application-shutdown notification or shutdown tears the windows down before the
 * suites and the block are freed.
 */
#include "plugins/cs6/quintor_suites.h"
#include "plugins/host/module_exports.h"
#include "plugins/host/plugin_base.h"
#include "plugins/host/send_document.h"

#include <cstring>
#include <vector>

namespace vantrel::quintor {

using namespace host;

// Filled in by suite_table().acquire_all and emptied by release_all.
Suites s;
QuintorGlobals* globals = nullptr;
const WindowSuite* windows = nullptr;

// Built once on first call. Each entry binds one member of s, and PluginBase receives the same
// table.
SuiteTable& suite_table() {
    static SuiteTable table({
        opaque_slot("AI Art Suite", 16, s.art),
        opaque_slot("AI Matching Art Suite", 6, s.matching_art),
        slot_as(7, s.strings),
        slot_for(s.blocks),
        slot_for(s.panel),
        slot_as(10, s.menu),
        slot_for(s.flyout),
        slot_for(s.format),
        slot_for(s.control_bar),
        slot_as(13, s.document),
        slot_for(s.access),
        opaque_slot("SP Plug-ins Suite", 4, s.plugins),
        slot_as(3, s.notifier),
        slot_as(6, s.context),
        slot_as(10, s.user),
        slot_as(3, s.paths),
        opaque_slot("AI Folders Suite", 4, s.folders),
    });
    return table;
}

namespace {

// --- panel callbacks: plain C functions, nothing escapes them ---

void on_panel_pre_visibility(Panel) {
    guarded([] { return s.user->alert("pre visiblity"); });
}

void on_flyout_menu_item(Panel, std::int32_t item) {
    guarded([&] {
        // Maps items 1→2, 2→1 and 3→3, the marks build sets at first. Other items, including the
        // disabled item 4, are ignored. The mark toggles: item 1 with mark 2 becomes 0, and a
        // second click brings it back to 2.
        const std::int32_t on = item == 1 ? 2 : item == 2 ? 1 : item == 3 ? 3 : 0;
        if (on == 0 || !globals)
            return no_error;
        std::int32_t mark = 0;
        check(s.flyout->get_mark(globals->flyout_menu, item, &mark));
        return s.flyout->set_mark(globals->flyout_menu, item, mark == 0 ? on : 0);
    });
}

// which 0 updates the panel's menu item and which 1 updates the control bar's. globals may be null
// after shutdown.
void set_menu_check(bool on, int which) {
    if (!globals)
        return;
    if (which == 0)
        s.menu->set_checked(globals->panel_menu_item, on);
    else if (which == 1)
        s.menu->set_checked(globals->control_bar_menu_item, on);
}

void on_panel_visibility(Panel, std::int32_t visible) {
    guarded([&] {
        set_menu_check(visible != 0, 0);
        return no_error;
    });
}

void panel_noop(Panel) {}

void on_panel_state_changed(Panel panel, std::int32_t state) {
    guarded([&] {
        if (state < 1 || state > 3)
            return no_error;
        // Square sizes: state 1 gives 300, state 2 gives 500 and state 3 gives 700.
        const std::int32_t side = 100 + 200 * state;
        return s.panel->set_size(panel, {side, side});
    });
}

void on_panel_closed(Panel) {
    guarded([] { return s.user->alert("Panel Closed"); });
}

void on_control_bar_visibility(ControlBar, std::int32_t visible) {
    guarded([&] {
        set_menu_check(visible != 0, 1);
        return no_error;
    });
}

void control_bar_noop(ControlBar) {}

// The host stores pointers into this module's code, so these are set both at build and after every
// reload.
void set_panel_callbacks() {
    s.panel->set_pre_visibility_proc(globals->panel, on_panel_pre_visibility);
    s.panel->set_flyout_proc(globals->panel, on_flyout_menu_item);
    s.panel->set_visibility_proc(globals->panel, on_panel_visibility);
    s.panel->set_size_proc(globals->panel, panel_noop);
    s.panel->set_state_proc(globals->panel, on_panel_state_changed);
    s.panel->set_closed_proc(globals->panel, on_panel_closed);
}

void set_control_bar_callbacks() {
    s.control_bar->set_visibility_proc(globals->control_bar, on_control_bar_visibility);
    s.control_bar->set_size_proc(globals->control_bar, control_bar_noop);
}

// --- the panel's window ---

NativeWindow panel_window() {
    NativeWindow window = nullptr;
    // Returns null when there is no panel or the host cannot report its window.
    if (!globals->panel || s.panel->window(globals->panel, &window) != no_error)
        return nullptr;
    return window;
}

std::intptr_t VANTREL_WINDOW_CALLBACK panel_window_proc(NativeWindow window, std::uint32_t message,
                                                        std::uintptr_t wparam,
                                                        std::intptr_t lparam) {
    std::intptr_t result = 0;
    guarded([&] {
        // The plugin pointer comes from the window property, not from the module static, and is
        // null once teardown removes the property.
        auto* plugin = static_cast<QuintorGlobals*>(windows->get_prop(window, panel_property));
        if (plugin && message == window_message::command && wparam == send_button) {
            result = send_document_through_system(
                HandoffHost{s.strings, s.paths, s.document->write, s.user}, plugin->basic_suite,
                true);
        } else if (plugin && plugin->old_panel_proc) {
            result = windows->call_proc(plugin->old_panel_proc, window, message, wparam, lparam);
        }
        return no_error;
    });
    return result;
}

// Adds the send button, then the property, then the subclass, keeping the old procedure for
// forwarding and restoring.
void create_panel_controls() {
    NativeWindow window = panel_window();
    if (!window)
        return;
    using namespace window_style;
    windows->create_child(0, "BUTTON", u"Send To Vantrel", child | visible, {10, 10, 170, 30},
                          window, send_button, windows->instance_of(window));
    windows->set_prop(window, panel_property, globals);
    globals->old_panel_proc = windows->set_proc(window, panel_window_proc);
}

// Reads the PNG resource through a data filter in 1024-byte chunks, stopping at a short read or an
// error. Example: 2500 bytes reads 1024, 1024 and 452. With exactly 2048 bytes, a third read
// returns 0 bytes. The icon is set only if some bytes arrived, and the suite is released whenever
// it was acquired.
void set_panel_icon(PluginRef self) {
    const void* suite = nullptr;
    const auto& id = DataFilterSuite::id;
    if (globals->basic_suite->acquire(id.name, id.version, &suite) != no_error)
        return;
    const auto* filter_suite = static_cast<const DataFilterSuite*>(suite);
    DataFilter filter = nullptr;
    if (filter_suite->new_resource_filter(self, "PNGI", "PL_Artboards_N", &filter) == no_error &&
        filter_suite->link(filter) == no_error) {
        std::vector<std::uint8_t> png;
        constexpr std::int32_t chunk = 1024;
        for (;;) {
            std::uint8_t buffer[chunk];
            std::int32_t read = chunk;
            if (filter_suite->read(filter, buffer, &read) != no_error)
                break;
            png.insert(png.end(), buffer, buffer + read);
            if (read < chunk)
                break;
        }
        if (!png.empty())
            s.panel->set_icon(globals->panel, png.data(), png.size());
        filter_suite->unlink(filter);
    }
    globals->basic_suite->release(id.name, id.version);
}

// The windows and host objects point at this module's procedures: taken down before the
// module may go, and pointed at the new code after a reload.
void tear_down_windows() {
    // Each handle is cleared after it is destroyed, so a shutdown that follows the
    // application-shutdown notification finds nothing left to do.
    if (globals->panel) {
        if (NativeWindow window = panel_window()) {
            windows->remove_prop(window, panel_property);
            if (globals->old_panel_proc)
                windows->set_proc(window, globals->old_panel_proc);
            windows->destroy(window);
        }
        globals->old_panel_proc = nullptr;
        s.panel->destroy(globals->panel);
        globals->panel = nullptr;
    }
    if (globals->flyout_menu) {
        s.flyout->destroy(globals->flyout_menu);
        globals->flyout_menu = nullptr;
    }
    tear_down_control_bar();
}

// The flag lives in globals, so holding twice is harmless. It is set only after the window calls
// and the whole table have been acquired.
Err hold_suites() {
    if (globals->holds_suites)
        return no_error;
    windows = acquire_windows(globals->basic_suite);
    if (!windows)
        return bad_parameter;
    check(suite_table().acquire_all(globals->basic_suite));
    globals->holds_suites = 1;
    return no_error;
}

// Releases in the reverse order of hold_suites and clears the window-call pointer.
void let_go_of_suites() {
    if (!globals->holds_suites)
        return;
    suite_table().release_all(globals->basic_suite);
    release_windows(globals->basic_suite);
    windows = nullptr;
    globals->holds_suites = 0;
}

// --- messages ---

class QuintorPlugin final : public PluginBase {
public:
    QuintorPlugin()
        : PluginBase(suite_table()) {}

protected:
    Err on_startup(MessageHeader& m) override {
        void* block = nullptr;
        check(s.blocks->allocate(sizeof(QuintorGlobals), &block));
        // Zeroing the block makes every handle, saved procedure and flag start as null or 0, which
        // the rest of the code tests.
        std::memset(block, 0, sizeof(QuintorGlobals));
        globals = static_cast<QuintorGlobals*>(block);
        // Handed back to the host so that later messages, unload and reload included, carry this
        // block.
        m.globals = block;
        globals->basic_suite = m.basic;
        // The panel's windows call back outside any message: the suites stay with them.
        check(hold_suites());
        return build(m);
    }

    Err on_shutdown(MessageHeader& m) override {
        if (!globals)
            return no_error;
        // Everything that calls back into this module goes before the module may.
        tear_down_windows();
        let_go_of_suites();
        s.blocks->free(globals);
        globals = nullptr;
        m.globals = nullptr;
        return no_error;
    }

    Err on_unload(MessageHeader& m) override {
        // Returns the block to the host for the reload. The panel, the bar and their windows are
        // left alive.
        m.globals = globals;
        if (globals)
            let_go_of_suites();
        return no_error;
    }

    Err on_reload(MessageHeader& m) override {
        // The block saved at unload. It is null if startup never completed.
        globals = static_cast<QuintorGlobals*>(m.globals);
        if (!globals)
            return no_error;
        check(hold_suites());
        if (globals->panel) {
            set_panel_callbacks();
            // The panel is subclassed again only if it was subclassed before, which is what a
            // saved previous procedure shows.
            if (NativeWindow window = panel_window(); window && globals->old_panel_proc)
                windows->set_proc(window, panel_window_proc);
        }
        if (globals->control_bar) {
            set_control_bar_callbacks();
            resubclass_control_bar();
        }
        return no_error;
    }

    Err on_notify(NotifyMessage& m) override {
        // Windows are torn down as soon as the application announces shutdown, while the host
        // still serves them.
        if (globals && m.type && std::strcmp(m.type, app_shutdown) == 0)
            tear_down_windows();
        return no_error;
    }

    Err on_go(MenuMessage& m) override {
        if (!globals)
            return no_error;
        if (m.item == globals->about_menu_item)
            return s.user->alert("About Vantrel\n\nQuintor sends the open document to Vantrel, "
                                 "which prepares it for cutting.");
        // Only the visibility toggles here. The menu check follows through on_panel_visibility.
        if (m.item == globals->panel_menu_item && globals->panel) {
            std::int32_t shown = 0;
            check(s.panel->is_shown(globals->panel, &shown));
            return s.panel->show(globals->panel, !shown);
        }
        return no_error;
    }

private:
    // Each check returns at the first failure and leaves the earlier objects to shutdown. The
    // control bar is made only if the panel window exists.
    Err build(MessageHeader& m) {
        Notifier notifier = nullptr;
        check(s.notifier->add(m.self, "Quintor App Started Notifier",
                              "AI Application Started Notifier", &notifier));
        check(s.notifier->add(m.self, app_shutdown, app_shutdown, &notifier));
        check(s.menu->add_item(m.self, "Vantrel...", "SDKAboutPluginsGroupName", "Vantrel...", 0,
                               &globals->about_menu_item));
        check(s.menu->add_item(m.self, "Vantrel", "Tool Palettes", "Vantrel", 0,
                               &globals->panel_menu_item));

        check(s.flyout->create(&globals->flyout_menu));
        FlyoutMenu f = globals->flyout_menu;
        check(s.flyout->append_item(f, 1, u"First Item"));
        check(s.flyout->append_item(f, 3, u"Third Item"));
        check(s.flyout->insert_item(f, 3, 2, u"Second Item"));
        check(s.flyout->insert_separator(f, 3, 5));
        check(s.flyout->append_item(f, 4, u"Fourth Item"));
        check(s.flyout->enable_item(f, 4, 0));
        // These marks are the "on" values that on_flyout_menu_item toggles back to.
        check(s.flyout->set_mark(f, 1, 2));
        check(s.flyout->set_mark(f, 2, 1));
        check(s.flyout->set_mark(f, 3, 3));

        check(s.panel->create(m.self, u"Vantrel", u"Vantrel", 3, {240, 40}, 1, f, globals,
                              &globals->panel));
        check(s.panel->set_sizes(globals->panel, {50, 50}, {600, 40}, {100, 40}, {240, 40}));
        check(s.panel->show(globals->panel, 1));
        set_panel_callbacks();

        set_panel_icon(m.self);
        create_panel_controls();

        if (!panel_window())
            return no_error;
        // The minimum 50 and maximum 1200 are the values the bar's field presets show.
        check(s.control_bar->create(m.self, {800, 40}, 50, 1200, &globals->control_bar));
        check(s.control_bar->set_user_data(globals->control_bar, globals));
        set_control_bar_callbacks();
        return create_control_bar_controls();
    }
};

} // namespace

} // namespace vantrel::quintor

namespace vantrel::host {

// The host's entry point. run_plugin dispatches on caller and selector, using the module's globals
// pointer.
Err module_main(const char* caller, const char* selector, void* message) noexcept {
    return run_plugin<quintor::QuintorPlugin>(quintor::globals, caller, selector, message);
}

} // namespace vantrel::host
