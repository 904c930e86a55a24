// The CS6 host's panels, flyout menus, control bar and resource filter, and the native
// windows inside them, in memory.
#include "plugins/host/testing/fake_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vantrel::host::testing {

namespace {

// Every function here looks up the current FakeHost on each call rather than keeping a pointer, so
// panels, flyouts, bars and windows land in whichever host is current at that moment.
FakeHost& H() {
    return FakeHost::current();
}
// A handle is just the fake object's address cast to the handle type, and object casts it back; a
// handle stays usable only while its owner still holds the object.
template <class T, class Handle> T* object(Handle h) {
    return reinterpret_cast<T*>(h);
}
template <class Handle, class T> Handle handle(T* p) {
    return reinterpret_cast<Handle>(p);
}
FakeWindow* win(NativeWindow w) {
    return object<FakeWindow>(w);
}

// The one error code every refusal in this file returns, whether for a missing entry, a broken
// width order, an unknown resource or a missing window.
constexpr Err refused = fourcc("RFSD");

// The host's list owns each window through unique_ptr, so the pointer stays put as the list grows;
// a new window starts with the system procedure and the host as its instance, which w_create may
// then replace.
FakeWindow* new_window(const std::string& cls, FakeWindow* parent) {
    H().windows.push_back(std::make_unique<FakeWindow>());
    FakeWindow* w = H().windows.back().get();
    w->cls = cls;
    w->parent = parent;
    w->instance = &H();
    w->proc = system_window_proc;
    return w;
}

// --- panels ---

Err panel_create(PluginRef, const char16_t* id, const char16_t* title, std::int32_t states,
                 HostPoint size, std::int32_t resizable, FlyoutMenu flyout, void* user,
                 Panel* panel) {
    // Logging creation and destruction lets a test check the order in which a plug-in builds and
    // tears down its panels.
    H().log.push_back("panel.create");
    H().panels.push_back(std::make_unique<FakePanel>());
    FakePanel& p = *H().panels.back();
    p.id = id;
    p.title = title;
    p.states = states;
    p.size = size;
    p.resizable = resizable != 0;
    p.flyout = object<FakeFlyout>(flyout);
    p.user = user;
    // Three cases: with windows on and a native factory set, the panel gets a real window titled
    // with the panel's title; with windows on and no factory, an in-memory "panel" window with no
    // parent; with windows off, neither, and panel_window later refuses.
    if (H().panels_have_windows && H().native_window)
        p.native = H().native_window(title);
    else if (H().panels_have_windows)
        p.window = new_window("panel", nullptr);
    *panel = handle<Panel>(&p);
    return no_error;
}
Err panel_destroy(Panel p) {
    H().log.push_back("panel.destroy");
    // Destroying only marks the panel, so a test can still inspect it afterwards; this call frees
    // nothing.
    object<FakePanel>(p)->destroyed = true;
    return no_error;
}
Err panel_set_sizes(Panel p, HostPoint a, HostPoint b, HostPoint c, HostPoint d) {
    // The four sizes are stored in the order given, with no check between them.
    object<FakePanel>(p)->sizes = {a, b, c, d};
    return no_error;
}
Err panel_show(Panel p, std::int32_t visible) {
    object<FakePanel>(p)->shown = visible != 0;
    return no_error;
}
Err panel_is_shown(Panel p, std::int32_t* visible) {
    *visible = object<FakePanel>(p)->shown;
    return no_error;
}
Err panel_set_size(Panel p, HostPoint size) {
    object<FakePanel>(p)->size = size;
    return no_error;
}
Err panel_window(Panel p, NativeWindow* window) {
    // A native window is preferred over an in-memory one; when the panel has neither, null is
    // written out and the call refuses.
    const FakePanel& panel = *object<FakePanel>(p);
    *window = panel.native ? panel.native : handle<NativeWindow>(panel.window);
    return *window ? no_error : refused;
}
Err panel_set_icon(Panel p, const std::uint8_t* png, std::size_t size) {
    // Copies `size` bytes of the PNG as they are; nothing here decodes them.
    object<FakePanel>(p)->icon.assign(png, png + size);
    return no_error;
}
// Each setter stores the callback in the field of the fake type named Fake plus the handle type:
// FAKE_SETTER(panel_set_closed, Panel, on_closed, PanelProc) writes FakePanel::on_closed.
#define FAKE_SETTER(fn, Type, field, Proc)                                                         \
    Err fn(Type h, Proc proc) {                                                                    \
        object<Fake##Type>(h)->field = proc;                                                       \
        return no_error;                                                                           \
    }
FAKE_SETTER(panel_set_flyout, Panel, on_flyout, FlyoutItemProc)
FAKE_SETTER(panel_set_closed, Panel, on_closed, PanelProc)
FAKE_SETTER(panel_set_pre_visibility, Panel, on_pre_visibility, PanelProc)
FAKE_SETTER(panel_set_visibility, Panel, on_visibility, PanelVisibilityProc)
FAKE_SETTER(panel_set_size_proc, Panel, on_size, PanelProc)
FAKE_SETTER(panel_set_state, Panel, on_state, PanelStateProc)
FAKE_SETTER(bar_set_visibility, ControlBar, on_visibility, ControlBarVisibilityProc)
FAKE_SETTER(bar_set_size_proc, ControlBar, on_size, ControlBarProc)
#undef FAKE_SETTER

const PanelSuite panel_suite{panel_create,
                             panel_destroy,
                             panel_set_sizes,
                             panel_show,
                             panel_is_shown,
                             panel_set_size,
                             panel_window,
                             panel_set_icon,
                             panel_set_flyout,
                             panel_set_closed,
                             panel_set_pre_visibility,
                             panel_set_visibility,
                             panel_set_size_proc,
                             panel_set_state};

// --- flyout menus ---

FakeFlyout* fly(FlyoutMenu m) {
    return object<FakeFlyout>(m);
}
Err flyout_create(FlyoutMenu* menu) {
    // A new menu starts with no entries and, unlike its destruction, is not logged.
    H().flyouts.push_back(std::make_unique<FakeFlyout>());
    *menu = handle<FlyoutMenu>(H().flyouts.back().get());
    return no_error;
}
Err flyout_destroy(FlyoutMenu m) {
    H().log.push_back("flyout.destroy");
    fly(m)->destroyed = true;
    return no_error;
}
Err flyout_append(FlyoutMenu m, std::int32_t id, const char16_t* text) {
    // A plain entry: enabled, mark 0, and false in the third place where flyout_separator puts
    // true.
    fly(m)->entries.push_back({id, text, false, true, 0});
    return no_error;
}
// Inserts ahead of the first entry whose id is `before`: entries 1, 2, 3 with before 2 and id 9
// become 1, 9, 2, 3. With no such entry the menu is unchanged and the call refuses; ids are not
// checked for duplicates.
Err insert_before(FlyoutMenu m, std::int32_t before, FakeFlyoutEntry entry) {
    auto& e = fly(m)->entries;
    auto at = std::find_if(e.begin(), e.end(), [&](auto& x) { return x.id == before; });
    if (at == e.end())
        return refused;
    e.insert(at, entry);
    return no_error;
}
Err flyout_insert(FlyoutMenu m, std::int32_t before, std::int32_t id, const char16_t* text) {
    return insert_before(m, before, {id, text, false, true, 0});
}
Err flyout_separator(FlyoutMenu m, std::int32_t before, std::int32_t id) {
    // A separator carries its own id and empty text, so it can itself be a `before` target or be
    // enabled or marked by id.
    return insert_before(m, before, {id, u"", true, true, 0});
}
Err flyout_enable(FlyoutMenu m, std::int32_t id, std::int32_t enabled) {
    // find answers the first entry with this id, so with duplicate ids only the earliest is
    // changed.
    FakeFlyoutEntry* e = fly(m)->find(id);
    if (!e)
        return refused;
    e->enabled = enabled != 0;
    return no_error;
}
Err flyout_set_mark(FlyoutMenu m, std::int32_t id, std::int32_t mark) {
    FakeFlyoutEntry* e = fly(m)->find(id);
    if (!e)
        return refused;
    // The mark is kept as given; any int32 is stored, not only 0 and 1.
    e->mark = mark;
    return no_error;
}
Err flyout_get_mark(FlyoutMenu m, std::int32_t id, std::int32_t* mark) {
    FakeFlyoutEntry* e = fly(m)->find(id);
    if (!e)
        return refused;
    *mark = e->mark;
    return no_error;
}
const FlyoutMenuSuite flyout_suite{flyout_create,   flyout_destroy,   flyout_append,
                                   flyout_insert,   flyout_separator, flyout_enable,
                                   flyout_set_mark, flyout_get_mark};

// --- the control bar: widths keep 0 <= minimum <= width <= maximum ---

FakeControlBar* bar(ControlBar b) {
    return object<FakeControlBar>(b);
}
bool keeps_order(double minimum, double width, double maximum) {
    // The rule every width setter guards: with minimum 100, width 200 and maximum 300, a width of
    // 250 passes but a width of 350 or a minimum of 250 is refused.
    return 0 <= minimum && minimum <= width && width <= maximum;
}
Err bar_create(PluginRef, HostPoint size, double min_width, double max_width, ControlBar* out) {
    H().control_bars.push_back(std::make_unique<FakeControlBar>());
    FakeControlBar& b = *H().control_bars.back();
    b.size = size;
    // The starting width comes from size.h and is not checked against the limits here; only the
    // setters hold the order.
    b.width = size.h;
    b.min_width = min_width;
    b.max_width = max_width;
    // Unlike panels, a bar always gets a window: a native one titled "Control Bar" when a factory
    // is set, else an in-memory one.
    if (H().native_window)
        b.native = H().native_window(u"Control Bar");
    else
        b.window = new_window("control bar", nullptr);
    *out = handle<ControlBar>(&b);
    return no_error;
}
Err bar_destroy(ControlBar b) {
    H().log.push_back("control_bar.destroy");
    bar(b)->destroyed = true;
    return no_error;
}
Err bar_set_user(ControlBar b, void* user) {
    bar(b)->user = user;
    return no_error;
}
Err bar_window(ControlBar b, NativeWindow* window) {
    *window = bar(b)->native ? bar(b)->native : handle<NativeWindow>(bar(b)->window);
    return *window ? no_error : refused;
}
Err bar_get_min(ControlBar b, double* w) {
    *w = bar(b)->min_width;
    return no_error;
}
Err bar_get_max(ControlBar b, double* w) {
    *w = bar(b)->max_width;
    return no_error;
}
Err bar_get_width(ControlBar b, double* w) {
    *w = bar(b)->width;
    return no_error;
}
Err bar_set_min(ControlBar b, double w) {
    // Each setter checks its new value against the other two current values, so moving the range
    // from 100–300 with width 200 up to 400–500 with width 450 must go max 500, then width 450,
    // then min 400; any other order is refused part way.
    if (!keeps_order(w, bar(b)->width, bar(b)->max_width))
        return refused;
    bar(b)->min_width = w;
    return no_error;
}
Err bar_set_max(ControlBar b, double w) {
    if (!keeps_order(bar(b)->min_width, bar(b)->width, w))
        return refused;
    bar(b)->max_width = w;
    return no_error;
}
Err bar_set_width(ControlBar b, double w) {
    if (!keeps_order(bar(b)->min_width, w, bar(b)->max_width))
        return refused;
    bar(b)->width = w;
    return no_error;
}
Err bar_move(ControlBar b, HostPoint at) {
    bar(b)->at = at;
    return no_error;
}
const ControlBarSuite control_bar_suite{
    bar_create,        bar_destroy,   bar_set_user, bar_window,    bar_set_visibility,
    bar_set_size_proc, bar_get_min,   bar_get_max,  bar_get_width, bar_set_min,
    bar_set_max,       bar_set_width, bar_move};

// --- the plug-in's resources, read in pieces ---

struct FakeFilter {
    // The whole resource, copied in at filter_new, and the read offset into it.
    std::vector<std::uint8_t> data;
    std::size_t at = 0;
};
// Filters live in this file-level list, not in the host, so they stay until unlinked whichever
// host is current.
std::vector<std::unique_ptr<FakeFilter>> filters;

Err filter_new(PluginRef, const char* type, const char* name, DataFilter* out) {
    // Resources are keyed "type/name": type "PNGI" and name "icon" look up "PNGI/icon". An unknown
    // key refuses and leaves `out` untouched.
    auto it = H().resources.find(std::string(type) + "/" + name);
    if (it == H().resources.end())
        return refused;
    filters.push_back(std::make_unique<FakeFilter>(FakeFilter{it->second, 0}));
    *out = handle<DataFilter>(filters.back().get());
    return no_error;
}
Err filter_link(DataFilter) {
    // Linking does nothing; a filter can be read straight after filter_new.
    return no_error;
}
Err filter_read(DataFilter f, std::uint8_t* buffer, std::int32_t* size) {
    FakeFilter& filter = *object<FakeFilter>(f);
    // On entry *size is the buffer's room, on return the count copied; with 10 bytes left and room
    // for 4096, n is 10, and once everything is read n is 0, which is how the reader sees the end.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(*size), filter.data.size() - filter.at);
    std::memcpy(buffer, filter.data.data() + filter.at, n);
    filter.at += n;
    *size = static_cast<std::int32_t>(n);
    return no_error;
}
Err filter_unlink(DataFilter f) {
    H().log.push_back("filter.unlink");
    // Removes and frees the filter with this address; a handle matching none removes nothing and
    // still succeeds.
    std::erase_if(filters, [&](auto& p) { return p.get() == object<FakeFilter>(f); });
    return no_error;
}
const DataFilterSuite data_filter_suite{filter_new, filter_link, filter_read, filter_unlink};

Err format_int(std::int32_t value, char16_t* out, std::size_t size) {
    const std::string text = std::to_string(value);
    // Room is needed for every character plus the terminator: -42 is three units, so size must be
    // at least 4, else the call refuses and `out` is untouched.
    if (text.size() + 1 > size)
        return refused;
    // The loop runs through text.size() inclusive so the terminating zero is copied too; the
    // digits and minus sign widen one to one.
    for (std::size_t i = 0; i <= text.size(); ++i)
        out[i] = static_cast<char16_t>(text.c_str()[i]);
    return no_error;
}
const StringFormatSuite string_format_suite{format_int};

// --- native windows ---

NativeWindow w_create(std::uint32_t ex_style, const char* cls, const char16_t* text,
                      std::uint32_t style, HostRect at, NativeWindow parent, std::int32_t id,
                      void* instance) {
    // The parent handle is cast straight back, so a null parent gives a window with no parent.
    FakeWindow* w = new_window(cls, win(parent));
    w->text = text;
    w->style = style;
    w->ex_style = ex_style;
    w->at = at;
    w->id = id;
    // The caller's instance replaces the host that new_window put there.
    w->instance = instance;
    // A class registered through w_register_copy gets that procedure; any other class keeps the
    // system procedure from new_window.
    if (auto it = H().window_classes.find(cls); it != H().window_classes.end())
        w->proc = it->second;
    return handle<NativeWindow>(w);
}
void* w_instance(NativeWindow w) {
    return win(w)->instance;
}
void w_destroy(NativeWindow w) {
    // Only marked; w_child, FakeHost::child and w_focus_next skip destroyed windows.
    win(w)->destroyed = true;
}
void w_set_prop(NativeWindow w, const char* name, void* value) {
    win(w)->props[name] = value;
}
void* w_get_prop(NativeWindow w, const char* name) {
    auto it = win(w)->props.find(name);
    // A missing name answers null, so a property set to null cannot be told from an absent one.
    return it == win(w)->props.end() ? nullptr : it->second;
}
void w_remove_prop(NativeWindow w, const char* name) {
    win(w)->props.erase(name);
}
WindowProc w_set_proc(NativeWindow w, WindowProc proc) {
    // Answers the procedure that was in place so the caller can pass messages on to it through
    // w_call.
    return std::exchange(win(w)->proc, proc);
}
std::intptr_t w_call(WindowProc proc, NativeWindow w, std::uint32_t message, std::uintptr_t wp,
                     std::intptr_t lp) {
    return proc(w, message, wp, lp);
}
NativeWindow w_child(NativeWindow parent, std::int32_t id) {
    return handle<NativeWindow>(H().child(win(parent), id));
}
NativeWindow w_parent(NativeWindow w) {
    return handle<NativeWindow>(win(w)->parent);
}
void w_get_text(NativeWindow w, char16_t* out, std::int32_t size) {
    const std::u16string& text = win(w)->text;
    // Leaves room for the terminator: with text "Hello" and size 4, n is 3 and `out` holds "Hel"
    // then 0.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
}
void w_set_text(NativeWindow w, const char16_t* text) {
    win(w)->text = text;
}
// The next (or previous) visible tab stop among the parent's children, wrapping round.
void w_focus_next(NativeWindow parent, NativeWindow from, std::int32_t backwards) {
    // Live tab-stop children of `parent`, in creation order, which serves as the tab order.
    std::vector<FakeWindow*> stops;
    for (auto& w : H().windows)
        if (w->parent == win(parent) && !w->destroyed && (w->style & window_style::tab_stop))
            stops.push_back(w.get());
    // With no tab stops, focus is left where it was.
    if (stops.empty())
        return;
    // Reversing the list lets the same forward search serve going backwards.
    if (backwards)
        std::reverse(stops.begin(), stops.end());
    auto at = std::find(stops.begin(), stops.end(), win(from));
    // A `from` that is not among the stops, or is the last, wraps to the first: with stops A, B,
    // C, from B gives C, from C gives A, and backwards from A gives C.
    H().focus = (at == stops.end() || at + 1 == stops.end()) ? stops.front() : *(at + 1);
}
std::int32_t w_shift() {
    return H().shift;
}
void w_message_box(NativeWindow, const char* text, const char* caption, std::uint32_t flags) {
    // Only records text, caption and flags; nothing is shown and the call returns at once.
    H().message_boxes.push_back({text, caption, flags});
}
WindowProc w_register_copy(const char* system_class, const char* name, WindowProc proc, void*) {
    // Only copies of EDIT can be registered, and each name once; any other class, or a name
    // already taken, answers null and changes nothing.
    if (std::strcmp(system_class, "EDIT") != 0 || H().window_classes.count(name))
        return nullptr;
    H().log.push_back(std::string("register ") + name);
    // From here on, w_create with this class name installs `proc`.
    H().window_classes[name] = proc;
    // The copy's own procedure is the system one, so `proc` can hand unhandled messages on through
    // it.
    return system_window_proc;
}
const WindowSuite window_suite{w_create,     w_instance,    w_destroy,     w_set_prop,
                               w_get_prop,   w_remove_prop, w_set_proc,    w_call,
                               w_child,      w_parent,      w_get_text,    w_set_text,
                               w_focus_next, w_shift,       w_message_box, w_register_copy};

} // namespace

FakeFlyoutEntry* FakeFlyout::find(std::int32_t id) {
    for (auto& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

std::intptr_t VANTREL_WINDOW_CALLBACK system_window_proc(NativeWindow w, std::uint32_t message,
                                                         std::uintptr_t, std::intptr_t) {
    // Logs the class and message number, such as "system proc EDIT 256", so a test can see which
    // messages reached the default procedure; always answers 0.
    H().log.push_back("system proc " + win(w)->cls + " " + std::to_string(message));
    return 0;
}

std::intptr_t FakeHost::send_window(FakeWindow* window, std::uint32_t message,
                                    std::uintptr_t wparam, std::intptr_t lparam) {
    // Calls whichever procedure is installed now, so one set through w_set_proc sees the message
    // first.
    return window->proc(handle<NativeWindow>(window), message, wparam, lparam);
}

FakeWindow* FakeHost::child(const FakeWindow* parent, std::int32_t id) {
    // The first live child with that id, or null; w_child answers through this.
    for (auto& w : windows)
        if (w->parent == parent && w->id == id && !w->destroyed)
            return w.get();
    return nullptr;
}

// Each table is stored under "suite name/version"; a key already present is overwritten.
void add_cs6_suites(std::map<std::string, const void*>& tables) {
    tables["AI Panel Suite/1"] = &panel_suite;
    tables["AI Panel Flyout Menu Suite/1"] = &flyout_suite;
    tables["AI Control Bar Suite/1"] = &control_bar_suite;
    tables["AI Data Filter Suite/7"] = &data_filter_suite;
    tables["AI String Format Utils Suite/2"] = &string_format_suite;
    tables["Vantrel Test Window Suite/1"] = &window_suite;
}

} // namespace vantrel::host::testing
