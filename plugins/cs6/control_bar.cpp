// The control bar: fields that set the bar's minimum, maximum and current width and move it,
// and a button that shows the three widths.
#include "plugins/cs6/quintor_suites.h"
#include "plugins/host/plugin_base.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace vantrel::quintor {

using namespace host;

namespace {

// "CustomEdit" is registered once per process; the module forgets that at unload, the
// globals keep the system procedure behind it.
bool edit_class_registered = false;
// The system "EDIT" procedure returned when "CustomEdit" was registered. After a reload,
// resubclass_control_bar copies it back from globals->edit_proc, because module statics start
// over.
WindowProc system_edit_proc = nullptr;

// Tab moves focus to the next tab stop among the parent's children, backwards while Shift is down,
// and the key is swallowed. Every other message goes to the saved system edit procedure. If no
// procedure is saved, or globals is null, the message is dropped and 0 is returned.
std::intptr_t VANTREL_WINDOW_CALLBACK custom_edit_window_proc(NativeWindow window,
                                                              std::uint32_t message,
                                                              std::uintptr_t wparam,
                                                              std::intptr_t lparam) {
    if (message == window_message::key_down && wparam == tab_key) {
        windows->focus_next_tab_stop(windows->parent(window), window, windows->shift_down());
        return 0;
    }
    if (!globals || !globals->edit_proc)
        return 0;
    return windows->call_proc(globals->edit_proc, window, message, wparam, lparam);
}

// Registers "CustomEdit" as a copy of "EDIT" on first use only. If registration fails, the flag
// stays false and the next call tries again. The procedure is stored in globals on every call, so
// it survives an unload, and then the child is created with the copied class.
NativeWindow create_custom_edit(std::uint32_t ex_style, const char16_t* text, std::uint32_t style,
                                HostRect at, NativeWindow parent, std::int32_t id, void* instance) {
    if (!edit_class_registered) {
        system_edit_proc =
            windows->register_class_copy("EDIT", edit_class, custom_edit_window_proc, instance);
        edit_class_registered = system_edit_proc != nullptr;
    }
    globals->edit_proc = system_edit_proc;
    return windows->create_child(ex_style, edit_class, text, style, at, parent, id, instance);
}

// A whole number in the field, or nothing.
bool read_item_number(NativeWindow window, std::int32_t id, std::uint32_t& value) {
    // A missing field leaves the buffer empty, so the function returns false. At most 31
    // characters are read, which leaves the terminator in place.
    char16_t text[32] = {};
    if (NativeWindow field = windows->child(window, id))
        windows->get_text(field, text, 32);
    char ascii[32] = {};
    int n = 0;
    for (; n < 31 && text[n]; ++n) {
        // from_chars works on char, so any non-ASCII character makes the whole field invalid.
        if (text[n] > 0x7f)
            return false;
        ascii[n] = static_cast<char>(text[n]);
    }
    if (n == 0)
        return false;
    // The field counts only if all of the text is consumed. "50" gives 50. "5x" stops at 'x' and
    // fails. "-5" and values above UINT32_MAX also fail, because the target is unsigned.
    const auto [end, error] = std::from_chars(ascii, ascii + n, value);
    return error == std::errc() && end == ascii + n;
}

// Ties a commit button to its field, to the setter it calls and to the text of the message box
// shown when the bar refuses the value.
struct Command {
    std::int32_t button, field;
    // A pointer to a const member of ControlBarSuite that holds a function pointer. It is invoked
    // as (s.control_bar->*set)(bar, value).
    Err (*const ControlBarSuite::*set)(ControlBar, double);
    const char* text;
    const char* caption;
};
// handle_command looks entries up by button id, so the order here does not matter.
const Command width_commands[] = {
    {min_width_commit, min_width_field, &ControlBarSuite::set_min_width,
     "Invariant Failed : 0 <= newMinWidth <= currentWidth <= maxWidth",
     "Invalid Minimum Width Value"},
    {max_width_commit, max_width_field, &ControlBarSuite::set_max_width,
     "Invariant Failed : 0 <= minWidth <= currentWidth <= newMaxWidth",
     "Invalid Maximum Width Value"},
    {width_commit, width_field, &ControlBarSuite::set_width,
     "Invariant Failed : 0 <= minWidth <= newWidth <= maxWidth", "Invalid Width Value"},
};

void error_box(NativeWindow window, const char* text, const char* caption) {
    windows->message_box(window, text, caption, message_box::error);
}

// If any of the three reads fails, no box is shown and no_error is still returned.
Err show_widths(NativeWindow window) {
    double minimum = 0, maximum = 0, width = 0;
    if (s.control_bar->get_min_width(globals->control_bar, &minimum) != no_error ||
        s.control_bar->get_max_width(globals->control_bar, &maximum) != no_error ||
        s.control_bar->get_width(globals->control_bar, &width) != no_error)
        return no_error;
    char text[160];
    std::snprintf(text, sizeof text, "Minimum Width = %g\nMaximum Width = %g\nCurrent Width = %g",
                  minimum, maximum, width);
    windows->message_box(window, text, "Control Bar Information", message_box::information);
    return no_error;
}

// id is the command's control id. An unreadable field returns cant_error with no message. A setter
// failure shows that command's error box but still returns no_error. Example: "900" in the width
// field calls set_width(bar, 900.0).
std::intptr_t handle_command(NativeWindow window, std::int32_t id) {
    for (const Command& c : width_commands) {
        if (c.button != id)
            continue;
        std::uint32_t value = 0;
        if (!read_item_number(window, c.field, value))
            return cant_error;
        // The unsigned field value is converted to double for the setter.
        if ((s.control_bar->*c.set)(globals->control_bar, value) != no_error)
            error_box(window, c.text, c.caption);
        return no_error;
    }
    if (id == move_button) {
        std::uint32_t x = 0, y = 0;
        if (!read_item_number(window, x_field, x) || !read_item_number(window, y_field, y))
            return cant_error;
        const HostPoint at{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
        if (s.control_bar->move(globals->control_bar, at) != no_error)
            error_box(window, "Error occurred in Move", "Error");
        return no_error;
    }
    // Ids that match no button, such as notifications from the fields, fall through to no_error.
    if (id == get_button)
        return show_widths(window);
    return no_error;
}

// One child window of the bar: its class, its initial text, where it sits and the id that commands
// report.
struct Control {
    const char* cls;
    const char16_t* text;
    std::int32_t x, y, width, id;
    std::int32_t preset; // written through the host's number format; -1 for none
};
// Tags for Placed::kind. They choose the height, the window class path and the style in
// create_control_bar_controls.
constexpr std::int32_t label = 0, field = 1, button = 2;
struct Placed {
    std::int32_t kind;
    Control c;
};
// One row, laid out left to right. Labels use id 0. The presets 50, 1200 and 800 repeat the
// minimum, maximum and width that build passes to control_bar->create.
const Placed controls[] = {
    {label, {"STATIC", u"Min Width:", 10, 10, 70, 0, -1}},
    {field, {edit_class, u"", 85, 10, 40, min_width_field, 50}},
    {button, {"BUTTON", u"Commit", 130, 8, 60, min_width_commit, -1}},
    {label, {"STATIC", u"MaxWidth:", 200, 10, 70, 0, -1}},
    {field, {edit_class, u"", 275, 10, 40, max_width_field, 1200}},
    {button, {"BUTTON", u"Commit", 320, 8, 60, max_width_commit, -1}},
    {label, {"STATIC", u"Width:", 390, 10, 45, 0, -1}},
    {field, {edit_class, u"", 440, 10, 40, width_field, 800}},
    {button, {"BUTTON", u"Commit", 485, 8, 60, width_commit, -1}},
    {label, {"STATIC", u"X:", 555, 10, 15, 0, -1}},
    {field, {edit_class, u"", 575, 10, 40, x_field, -1}},
    {label, {"STATIC", u"Y:", 620, 10, 15, 0, -1}},
    {field, {edit_class, u"", 640, 10, 40, y_field, -1}},
    {button, {"BUTTON", u"Move", 690, 8, 50, move_button, -1}},
    {button, {"BUTTON", u"Get", 750, 8, 40, get_button, -1}},
};

// Returns null when there is no bar or the host cannot report its window.
NativeWindow control_bar_window() {
    NativeWindow window = nullptr;
    if (!globals->control_bar || s.control_bar->window(globals->control_bar, &window) != no_error)
        return nullptr;
    return window;
}

} // namespace

std::intptr_t VANTREL_WINDOW_CALLBACK control_bar_window_proc(NativeWindow window,
                                                              std::uint32_t message,
                                                              std::uintptr_t wparam,
                                                              std::intptr_t lparam) {
    // Before the property is set, or after teardown removes it, messages are answered with 0 and
    // are not forwarded.
    if (!windows->get_prop(window, control_bar_property))
        return 0;
    std::intptr_t result = 0;
    guarded([&] {
        // The low 16 bits of wparam carry the id of the control that sent the command.
        if (message == window_message::command)
            result = handle_command(window, static_cast<std::int32_t>(wparam & 0xffff));
        else if (globals->old_control_bar_proc)
            result =
                windows->call_proc(globals->old_control_bar_proc, window, message, wparam, lparam);
        return no_error;
    });
    return result;
}

// Buttons are 22 high and everything else 18. For example, the Min Width field becomes {85, 10,
// 125, 28}. The property and the new procedure are installed only after every child exists. The
// previous procedure is kept so that messages can be forwarded and teardown can restore it.
Err create_control_bar_controls() {
    NativeWindow window = control_bar_window();
    if (!window)
        return no_error;
    void* instance = windows->instance_of(window);
    using namespace window_style;
    for (const Placed& p : controls) {
        const Control& c = p.c;
        const std::int32_t height = p.kind == button ? 22 : 18;
        const HostRect at{c.x, c.y, c.x + c.width, c.y + height};
        if (p.kind == field) {
            NativeWindow edit =
                create_custom_edit(client_edge, c.text, child | visible | tab_stop | digits_only,
                                   at, window, c.id, instance);
            // Fields preset to -1 (X and Y) start empty, and so does a field whose creation
            // failed.
            if (edit && c.preset >= 0) {
                char16_t text[16] = {};
                if (s.format->int_to_string(c.preset, text, 16) == no_error)
                    windows->set_text(edit, text);
            }
        } else {
            const std::uint32_t style = child | visible | (p.kind == button ? default_push : 0);
            windows->create_child(0, c.cls, c.text, style, at, window, c.id, instance);
        }
    }
    // Set before the procedure is swapped in, so that the new procedure's property check passes
    // from its first message.
    windows->set_prop(window, control_bar_property, globals);
    globals->old_control_bar_proc = windows->set_proc(window, control_bar_window_proc);
    return no_error;
}

// After a reload, points the bar and its five fields back at this module's procedures. The
// previous procedure is already held in globals, so set_proc's return is not kept. The statics are
// restored from globals so that create_custom_edit does not register the class again.
void resubclass_control_bar() {
    NativeWindow window = control_bar_window();
    // Without a saved previous procedure the bar was never subclassed, and nothing is done.
    if (!window || !globals->old_control_bar_proc)
        return;
    windows->set_proc(window, control_bar_window_proc);
    system_edit_proc = globals->edit_proc;
    edit_class_registered = system_edit_proc != nullptr;
    for (std::int32_t id : {min_width_field, max_width_field, width_field, x_field, y_field})
        if (NativeWindow edit = windows->child(window, id))
            windows->set_proc(edit, custom_edit_window_proc);
}

// Undoes create_control_bar_controls in reverse: the property, then the procedure, then the
// window, then the host object. The handle is cleared, so a second call returns at once.
void tear_down_control_bar() {
    if (!globals->control_bar)
        return;
    if (NativeWindow window = control_bar_window()) {
        windows->remove_prop(window, control_bar_property);
        if (globals->old_control_bar_proc)
            windows->set_proc(window, globals->old_control_bar_proc);
        windows->destroy(window);
    }
    globals->old_control_bar_proc = nullptr;
    s.control_bar->destroy(globals->control_bar);
    globals->control_bar = nullptr;
}

} // namespace vantrel::quintor
