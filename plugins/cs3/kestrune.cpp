/*
 * Implements the host's plug-in as a PluginBase subclass whose message handlers run through
 * run_plugin. The globals block is allocated from the host at start-up, handed back at unload and
 * taken again at reload. On the application-started notice a floating dialog is created. Its init
 * callback holds the plug-in's own access, acquires every suite again, wires the palette menu and
 * send button, and places the dialog from stored preferences. Its destroy callback stores the
 * placement and gives all of that back. The host's dialog callbacks are plain functions whose
 * bodies run inside guarded.
 */
#include "plugins/cs3/kestrune.h"

#include "plugins/host/module_exports.h"
#include "plugins/host/plugin_base.h"
#include "plugins/host/send_document.h"
#include "plugins/host/suite_table.h"

#include <cstdio>
#include <cstring>

namespace vantrel::kestrune {

using namespace host;

namespace {

// Module statics die at unload; the suites are acquired again before every message, and the
// globals pointer is taken from every message.
KestruneGlobals* globals = nullptr;

// Filled by the suite table and read by every callback and handler below. None of the code below
// calls through the opaque ones; they are held only so they are acquired.
struct Suites {
    const BlocksSuite* blocks;
    const AccessSuite* access;
    const OpaqueSuite* fixed_math;
    const OpaqueSuite* art;
    const UserSuite* user;
    const ContextSuite* context;
    const PreferenceSuite* preferences;
    const OpaqueSuite* as_lib;
    const OpaqueSuite* matching_art;
    const DocumentSuite* document;
    const OpaqueSuite* real_math;
    const OpaqueSuite* transform_art;
    const UnicodeStringSuite* strings;
    const FilePathSuite* paths;
    const MenuSuite* menu;
    const NotifierSuite* notifier;
    const DialogBasicSuite* dialog_basic;
    const DialogSuite* dialog;
    const ItemSuite* item;
    const OpaqueSuite* icon;
    const ListSuite* list;
    const DialogGroupSuite* dialog_group;
    const DialogNotifierSuite* dialog_notifier;
    const EntrySuite* entry;
    const TrackerSuite* tracker;
} s;

SuiteTable& suite_table() {
    // Built once on first use and shared with the Kestrune constructor; each slot binds one member
    // of s, and the opaque slots name their suite and version directly.
    static SuiteTable table({
        slot_for(s.blocks),
        slot_for(s.access),
        opaque_slot("AI Fixed Math Suite", 2, s.fixed_math),
        opaque_slot("AI Art Suite", 13, s.art),
        slot_for(s.user),
        slot_for(s.context),
        slot_for(s.preferences),
        opaque_slot("AS Lib Suite", 1, s.as_lib),
        opaque_slot("AI Matching Art Suite", 5, s.matching_art),
        slot_for(s.document),
        opaque_slot("AI Real Math Suite", 1, s.real_math),
        opaque_slot("AI Transform Art Suite", 1, s.transform_art),
        slot_for(s.strings),
        slot_for(s.paths),
        slot_for(s.menu),
        slot_for(s.notifier),
        slot_for(s.dialog_basic),
        slot_for(s.dialog),
        slot_for(s.item),
        opaque_slot("ADM Icon Suite", 1, s.icon),
        slot_for(s.list),
        slot_for(s.dialog_group),
        slot_for(s.dialog_notifier),
        slot_for(s.entry),
        slot_for(s.tracker),
    });
    return table;
}

// The host's application context, left on every path.
class AppContextGuard {
public:
    // Pushes only when the context suite was acquired, and the destructor pops only when the push
    // left a context in context_.
    explicit AppContextGuard(PluginRef plugin) {
        if (s.context)
            s.context->push_app_context(plugin, &context_);
    }
    ~AppContextGuard() {
        if (s.context && context_)
            s.context->pop_app_context(context_);
    }
    AppContextGuard(const AppContextGuard&) = delete;
    AppContextGuard& operator=(const AppContextGuard&) = delete;

private:
    AppContext context_ = nullptr;
};

// Preference reads over a default: a missing key leaves the default.
std::int32_t read_int(const char* key, std::int32_t fallback) {
    // v starts at the fallback, and a failing read returns the fallback anyway, whatever the call
    // left in v.
    std::int32_t v = fallback;
    return s.preferences->get_int(dialog_section, key, &v) == no_error ? v : fallback;
}
HostPoint read_point(const char* key, HostPoint fallback) {
    HostPoint v = fallback;
    return s.preferences->get_point(dialog_section, key, &v) == no_error ? v : fallback;
}
void read_text(const char* key, const char* fallback, char* out, std::size_t size) {
    // On failure out gets the fallback, cut to size-1 characters and always terminated by
    // snprintf.
    if (s.preferences->get_string(dialog_section, key, out, size) != no_error)
        std::snprintf(out, size, "%s", fallback);
}

void send_document() {
    send_document_through_system(HandoffHost{s.strings, s.paths, s.document->write, s.user},
                                 globals ? globals->basic_suite : nullptr, false);
}

// --- host callbacks: plain C functions, nothing escapes them ---

void send_button_notify(DialogItem item, DialogNotifier notifier) {
    // The button's default handling runs first. Only a user-changed notice on item 1, the picture
    // button set up in send_dialog_init, then sends the document.
    guarded([&] {
        const Dialog dialog = s.item->dialog_of(item);
        AppContextGuard context(s.dialog->plugin_of(dialog));
        s.item->default_notify(item, notifier);
        if (s.dialog_notifier->is_type(notifier, user_changed) && s.item->item_id(item) == 1)
            send_document();
        return no_error;
    });
}

std::int32_t dialog_menu_track(DialogItem item, DialogTracker tracker) {
    std::int32_t answer = 0;
    guarded([&] {
        // On tracker action 2, the palette menu's first two entries are checked to mirror modifier
        // bits 0x80 and 0x40 before default tracking gives the answer; with 0x80 alone the marks
        // are true, false.
        if (s.tracker->action(tracker) == 2) {
            if (DialogList list = s.item->list(item)) {
                const std::int32_t modifiers = s.tracker->modifiers(tracker);
                s.entry->set_checked(s.list->entry(list, 0), (modifiers & 0x80) != 0);
                s.entry->set_checked(s.list->entry(list, 1), (modifiers & 0x40) != 0);
            }
        }
        answer = s.tracker->default_track(tracker);
        return no_error;
    });
    return answer;
}

void dialog_menu_notify(DialogItem item, DialogNotifier notifier) {
    guarded([&] {
        s.item->default_notify(item, notifier);
        if (s.dialog_notifier->is_type(notifier, user_changed))
            if (DialogList list = s.item->list(item))
                (void)s.list->active_entry(list); // the palette menu's choice changes nothing
        return no_error;
    });
}

void send_dialog_destroy(Dialog dialog) {
    guarded([&] {
        char group[128] = "";
        std::int32_t code = 0;
        // group starts empty, so if the call writes nothing an empty string is stored.
        s.dialog_group->get_dock_info(dialog, group, sizeof group, &code);
        HostRect bounds{};
        s.dialog->get_bounds(dialog, &bounds);
        s.preferences->put_string(dialog_section, "kADM_DPDockGroupStr", group);
        s.preferences->put_int(dialog_section, "kADM_DPDockCodeStr", code);
        // The stored location is the top-left corner, and the stored size is the width and height:
        // bounds 100,200,312,310 store 100,200 and 212,110.
        s.preferences->put_point(dialog_section, "kADM_DPLocationStr", {bounds.left, bounds.top});
        s.preferences->put_point(dialog_section, "kADM_DPSizeStr",
                                 {bounds.right - bounds.left, bounds.bottom - bounds.top});
        s.preferences->put_bool(dialog_section, "kADM_DPVisibleStr", s.dialog->is_visible(dialog));
        // Undoes send_dialog_init: the dialog handle is dropped, the access that kept the module
        // loaded is released, and the suites it acquired are given back. This comes after the
        // preference writes above, which use those suites.
        if (globals) {
            globals->send_dialog = nullptr;
            if (globals->plugin_access)
                s.access->release_plugin(globals->plugin_access);
            globals->plugin_access = nullptr;
            suite_table().release_all(globals->basic_suite);
        }
        return no_error;
    });
}

Err send_dialog_init(Dialog dialog) {
    return guarded([&] {
        const PluginRef plugin = s.dialog->plugin_of(dialog);
        AppContextGuard context(plugin);
        // Holding the plug-in's own access keeps the host from unloading the module while the
        // dialog and its callbacks exist.
        check(s.access->acquire_plugin(plugin, &globals->plugin_access));
        // A second acquisition of every suite, balanced by release_all in send_dialog_destroy.
        check(suite_table().acquire_all(globals->basic_suite));
        s.dialog->set_destroy_proc(dialog, send_dialog_destroy);

        // Item -5 is the palette menu and item 1 the picture button that sends; either may be
        // absent and is then left alone.
        if (DialogItem menu = s.dialog->item(dialog, -5)) {
            s.item->set_notify_proc(menu, dialog_menu_notify);
            if (DialogList list = s.item->list(menu))
                s.list->set_menu_id(list, palette_menu_resource);
            s.item->set_track_proc(menu, dialog_menu_track);
        }
        if (DialogItem button = s.dialog->item(dialog, 1)) {
            s.item->set_style(button, 1);
            s.item->set_picture(button, button_icon);
            s.item->set_notify_proc(button, send_button_notify);
        }

        char group[128];
        read_text("kADM_DPDockGroupStr", "SDK Dialogs", group, sizeof group);
        const std::int32_t code = read_int("kADM_DPDockCodeStr", 7168);
        HostRect now{}, area{};
        s.dialog->get_bounds(dialog, &now);
        s.dialog_group->palette_layout_bounds(&area);
        // With no stored location, the default fits the dialog's current size into the palette
        // layout area's bottom-right corner: an area right of 800 and a width of 200 give a left
        // of 600.
        HostPoint at = read_point("kADM_DPLocationStr", {area.right - (now.right - now.left),
                                                         area.bottom - (now.bottom - now.top)});
        // The 6 is taken off any location, stored or default, so a stored top of 200 is placed at
        // 194.
        at.v -= 6;
        const HostPoint size = read_point("kADM_DPSizeStr", {212, 110});
        // Built as left, top, right, bottom from the corner and the size.
        const HostRect bounds{at.h, at.v, at.h + size.h, at.v + size.v};
        s.dialog->set_bounds(dialog, &bounds);
        s.dialog_group->set_dock_info(dialog, group, code);
        return no_error;
    });
}

void about_ok_notify(DialogItem item, DialogNotifier notifier) {
    guarded([&] { return s.item->default_notify(item, notifier); });
}

Err about_dialog_init(Dialog dialog) {
    return guarded([&] {
        if (DialogItem ok = s.dialog->item(dialog, 1))
            s.item->set_notify_proc(ok, about_ok_notify);
        return no_error;
    });
}

// --- messages ---

class Kestrune final : public PluginBase {
public:
    Kestrune()
        : PluginBase(suite_table()) {}

protected:
    Err on_startup(MessageHeader& m) override {
        void* block = nullptr;
        // The globals live in a host block rather than a module static, so they outlast the
        // module's unload. Zeroing leaves every handle null until it is set.
        check(s.blocks->allocate(sizeof(KestruneGlobals), &block));
        std::memset(block, 0, sizeof(KestruneGlobals));
        globals = static_cast<KestruneGlobals*>(block);
        // Handing the block to the host through the message is what lets on_reload get it back.
        m.globals = block;
        globals->basic_suite = m.basic;
        const Err menus = add_plugin_menus(m);
        s.notifier->add(m.self, "notifierName", "AI Application Started Notifier",
                        &globals->app_started_notifier);
        // The menus' result is the answer; the notifier is added whatever that result was.
        return menus;
    }

    Err on_shutdown(MessageHeader& m) override {
        // Destroying the send dialog runs send_dialog_destroy, which stores the placement and
        // releases the access and suites, so it comes before the block is freed.
        if (globals && globals->send_dialog)
            s.dialog->destroy(globals->send_dialog);
        if (globals)
            s.blocks->free(globals);
        globals = nullptr;
        m.globals = nullptr;
        return no_error;
    }

    Err on_about(MessageHeader& m) override {
        std::int32_t result = 0;
        return s.dialog->create_modal(m.self, "About Dialog", about_resource, about_dialog_init,
                                      &result);
    }

    Err on_unload(MessageHeader& m) override {
        // Module statics do not survive the unload, so the pointer returns to the host in the
        // message.
        m.globals = globals;
        return no_error;
    }
    Err on_reload(MessageHeader& m) override {
        globals = static_cast<KestruneGlobals*>(m.globals);
        return no_error;
    }

    Err on_notify(NotifyMessage& m) override {
        // Only the application-started notice creates the dialog; until then send_dialog stays
        // null and the send item does nothing.
        if (!globals || m.notifier != globals->app_started_notifier)
            return no_error;
        return s.dialog->create_floating(m.d.self, "kestruneDialog", dialog_resource, 5,
                                         send_dialog_init, nullptr, 0, &globals->send_dialog);
    }

    Err on_go(MenuMessage& m) override {
        if (m.item == globals->about_menu_item)
            return s.user->alert("About Vantrel\n\nKestrune sends the open document to Vantrel, "
                                 "which prepares it for cutting.");
        // Choosing the send item flips the dialog's visibility.
        if (m.item == globals->send_menu_item && globals->send_dialog)
            return s.dialog->show(globals->send_dialog,
                                  !s.dialog->is_visible(globals->send_dialog));
        return no_error;
    }

    Err on_update(MenuMessage& m) override {
        const bool visible = globals->send_dialog && s.dialog->is_visible(globals->send_dialog);
        // The text names what choosing the item would do next.
        return s.menu->set_text(m.item, visible ? "Hide Vantrel Dialog" : "Show Vantrel Dialog");
    }

private:
    Err add_plugin_menus(MessageHeader& m) {
        check(s.menu->add_item(m.self, "Vantrel...", "SDKAboutPluginsGroupName", "Vantrel...", 0,
                               &globals->about_menu_item));
        std::int32_t count = 0;
        check(s.menu->count_groups(&count));
        // Walks the host's groups from last to first. A group named VantrelGroup keeps the send
        // item out, while the about item above is added either way.
        for (std::int32_t i = count; i-- > 0;) {
            MenuGroup group = nullptr;
            const char* name = nullptr;
            check(s.menu->nth_group(i, &group));
            check(s.menu->group_name(group, &name));
            if (name && std::strcmp(name, "VantrelGroup") == 0)
                return no_error;
        }
        return s.menu->add_item(m.self, "Kestrune Menu Item", "Tool Palettes", "Send to Vantrel",
                                menu_wants_update, &globals->send_menu_item);
    }
};

} // namespace

} // namespace vantrel::kestrune

namespace vantrel::host {

Err module_main(const char* caller, const char* selector, void* message) noexcept {
    // Every host call lands here, and run_plugin is given the globals pointer together with the
    // message.
    return run_plugin<kestrune::Kestrune>(kestrune::globals, caller, selector, message);
}

} // namespace vantrel::host
