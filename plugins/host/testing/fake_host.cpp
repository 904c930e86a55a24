/*
 * Implements the in-memory host: each suite is a table of free functions that reach the single
 * live FakeHost through current(), record their call in its log and read or change its public
 * state. Plug-ins get tables by name and version through basic_acquire, which checks the scripted
 * refusals, looks the key up in suite_tables and counts holds in held. Handles given to plug-ins
 * are raw pointers to host-owned objects, or to small reference records kept in file-level vectors
 * that the destructor clears. send, send_menu and send_notify call the module's PluginMain with a
 * header carrying this host, the saved globals and the basic suite, then keep whatever globals the
 * plug-in left in it.
 */
#include "plugins/host/testing/fake_host.h"

#include "plugins/host/testing/loaded_module.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace vantrel::host::testing {

namespace {

// Set by the constructor and cleared by the destructor; the suite functions carry no user data, so
// this is their only way to reach the host.
FakeHost* instance = nullptr;
FakeHost& H() {
    return FakeHost::current();
}

// Returned for a missing preference key, an unknown suite name/version, or a suite listed in
// refused.
constexpr Err not_found = fourcc("!FND");
const std::string no_document_open = "no document is open";

// Joins section and key with a slash, treating a null part as empty: ("win", "x") gives "win/x"
// and (nullptr, "x") gives "/x". This is the key form of preferences.
std::string key_of(const char* section, const char* key) {
    return std::string(section ? section : "") + "/" + (key ? key : "");
}

// Handles are pointers to the host's own objects.
template <class Handle, class T> Handle handle(T* p) {
    return reinterpret_cast<Handle>(p);
}
// Reverses handle by casting back to the object the handle was made from; the caller must name the
// same T that was used to make it.
template <class T, class Handle> T* object(Handle h) {
    return reinterpret_cast<T*>(h);
}

// Heap records behind string and path handles. strings and paths own them, so a handle stays valid
// until it is disposed or the host ends.
struct FakeString {
    std::u16string text;
};
struct FakePath {
    std::u16string text;
};
// The object a notify procedure receives; notifier_is_type and item_default_notify read its type.
struct FakeDialogNotifier {
    std::string type;
};
// Lives on the stack of track_item, only for the length of the track call.
struct FakeTracker {
    std::int32_t action, modifiers;
};
// An item handle names an item by dialog and id, not by address, because items live in a std::map
// inside the dialog. item() looks the item up on every use, and operator[] inserts a default item
// if the id is absent.
struct ItemRef {
    FakeDialog* dialog;
    std::int32_t id;
    FakeItem& item() const { return dialog->items[id]; }
};
// Holds one ItemRef per (dialog, id) pair, found through ref_for, so the same item always gets the
// same handle.
std::vector<std::unique_ptr<ItemRef>> item_refs;
std::vector<std::unique_ptr<FakeString>> strings;
std::vector<std::unique_ptr<FakePath>> paths;

// Searches the existing refs linearly and appends a new one only when none matches, so handles for
// one item compare equal across calls.
ItemRef* ref_for(FakeDialog* dialog, std::int32_t id) {
    for (auto& r : item_refs)
        if (r->dialog == dialog && r->id == id)
            return r.get();
    item_refs.push_back(std::make_unique<ItemRef>(ItemRef{dialog, id}));
    return item_refs.back().get();
}

// --- suites ---

Err blocks_allocate(std::size_t size, void** block) {
    // The memory is zero-filled. Its address is recorded in blocks, so blocks_free can drop it and
    // the destructor can free any block the plug-in never returned.
    H().log.push_back("blocks.allocate");
    *block = std::calloc(1, size);
    H().blocks.insert(*block);
    return no_error;
}
Err blocks_free(void* block) {
    H().log.push_back("blocks.free");
    H().blocks.erase(block);
    std::free(block);
    return no_error;
}
const BlocksSuite blocks_suite{blocks_allocate, blocks_free};

Err access_acquire(PluginRef, AccessRef* access) {
    H().log.push_back("access.acquire");
    // unload checks this count: while it is above zero, the module stays loaded. The handle
    // returned is just the counter's address.
    ++H().access_held;
    *access = reinterpret_cast<AccessRef>(&H().access_held);
    return no_error;
}
Err access_release(AccessRef) {
    H().log.push_back("access.release");
    --H().access_held;
    return no_error;
}
const AccessSuite access_suite{access_acquire, access_release};

Err menu_add(PluginRef, const char* name, const char* group, const char* text, std::int32_t options,
             MenuItem* item) {
    // menu_items owns each item, and the item's handle is its FakeMenuItem address; the unique_ptr
    // keeps that address stable as the vector grows.
    H().log.push_back(std::string("menu.add ") + name);
    H().menu_items.push_back(
        std::make_unique<FakeMenuItem>(FakeMenuItem{name, group, text, options}));
    *item = handle<MenuItem>(H().menu_items.back().get());
    return no_error;
}
Err menu_set_text(MenuItem item, const char* text) {
    if (!item)
        return bad_parameter;
    object<FakeMenuItem>(item)->text = text;
    return no_error;
}
Err menu_set_checked(MenuItem item, std::int32_t checked) {
    if (!item)
        return bad_parameter;
    object<FakeMenuItem>(item)->checked = checked != 0;
    return no_error;
}
Err menu_count_groups(std::int32_t* count) {
    *count = static_cast<std::int32_t>(H().menu_groups.size());
    return no_error;
}
// Groups are indexed from zero. With the three default groups, n = 3 or n = -1 returns
// bad_parameter and leaves *group untouched. The handle is the address of the std::string in
// menu_groups.
Err menu_nth_group(std::int32_t n, MenuGroup* group) {
    if (n < 0 || n >= static_cast<std::int32_t>(H().menu_groups.size()))
        return bad_parameter;
    *group = handle<MenuGroup>(&H().menu_groups[static_cast<std::size_t>(n)]);
    return no_error;
}
// Reads the group handle as the std::string it points to, which stays valid while menu_groups is
// not resized.
Err menu_group_name(MenuGroup group, const char** name) {
    *name = object<std::string>(group)->c_str();
    return no_error;
}
const MenuSuite menu_suite{menu_add,          menu_set_text,  menu_set_checked,
                           menu_count_groups, menu_nth_group, menu_group_name};

// The handle is the new size of notifiers, so the first notifier added gets 1 and the second gets
// 2: a 1-based index, not a pointer.
Err notifier_add(PluginRef, const char* name, const char* type, Notifier* notifier) {
    H().log.push_back(std::string("notifier.add ") + type);
    H().notifiers.emplace_back(name, type);
    *notifier = reinterpret_cast<Notifier>(H().notifiers.size());
    return no_error;
}
const NotifierSuite notifier_suite{notifier_add};

// snprintf cuts the text to size - 1 characters and still returns no_error, so with size 8 the
// stored "abcdefghij" arrives as "abcdefg".
Err pref_get_string(const char* s, const char* k, char* buffer, std::size_t size) {
    auto it = H().preferences.find(key_of(s, k));
    if (it == H().preferences.end())
        return not_found;
    std::snprintf(buffer, size, "%s", it->second.c_str());
    return no_error;
}
Err pref_put_string(const char* s, const char* k, const char* v) {
    H().preferences[key_of(s, k)] = v;
    return no_error;
}
// Every value is stored as text, and ints are parsed back with stoi, so a value put with
// pref_put_string reads as an int only if it begins with a number.
Err pref_get_int(const char* s, const char* k, std::int32_t* v) {
    auto it = H().preferences.find(key_of(s, k));
    if (it == H().preferences.end())
        return not_found;
    *v = std::stoi(it->second);
    return no_error;
}
Err pref_put_int(const char* s, const char* k, std::int32_t v) {
    H().preferences[key_of(s, k)] = std::to_string(v);
    return no_error;
}
Err pref_get_point(const char* s, const char* k, HostPoint* v) {
    auto it = H().preferences.find(key_of(s, k));
    if (it == H().preferences.end())
        return not_found;
    // A point is stored as "h,v", so {10, 20} becomes "10,20". Text that does not yield two
    // numbers gives cant_error.
    if (std::sscanf(it->second.c_str(), "%d,%d", &v->h, &v->v) != 2)
        return cant_error;
    return no_error;
}
Err pref_put_point(const char* s, const char* k, HostPoint v) {
    H().preferences[key_of(s, k)] = std::to_string(v.h) + "," + std::to_string(v.v);
    return no_error;
}
// Bools share the int form, and put stores 1 or 0, so a put of 5 reads back as 1.
Err pref_get_bool(const char* s, const char* k, std::int32_t* v) {
    return pref_get_int(s, k, v);
}
Err pref_put_bool(const char* s, const char* k, std::int32_t v) {
    return pref_put_int(s, k, v ? 1 : 0);
}
const PreferenceSuite preference_suite{pref_get_string, pref_put_string, pref_get_int,
                                       pref_put_int,    pref_get_point,  pref_put_point,
                                       pref_get_bool,   pref_put_bool};

// Widens each byte to one UTF-16 unit, so bytes above 0x7F become U+0080..U+00FF. strings owns the
// new string until it is disposed.
Err string_from_codepage(const char* text, HostString* out) {
    auto s = std::make_unique<FakeString>();
    for (const char* p = text; *p; ++p)
        s->text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    *out = handle<HostString>(s.get());
    strings.push_back(std::move(s));
    return no_error;
}
Err string_from_utf16(const char16_t* text, HostString* out) {
    auto s = std::make_unique<FakeString>();
    s->text = text;
    *out = handle<HostString>(s.get());
    strings.push_back(std::move(s));
    return no_error;
}
Err string_dispose(HostString s) {
    // Frees the string whose address matches the handle; an unknown handle removes nothing.
    std::erase_if(strings, [&](const auto& p) { return p.get() == object<FakeString>(s); });
    return no_error;
}
const UnicodeStringSuite unicode_suite{string_from_codepage, string_from_utf16, string_dispose};

// Copies the text, so the path outlives a later dispose of its source string.
Err path_from_string(HostString s, HostPath* out) {
    auto p = std::make_unique<FakePath>();
    p->text = object<FakeString>(s)->text;
    *out = handle<HostPath>(p.get());
    paths.push_back(std::move(p));
    return no_error;
}
Err path_dispose(HostPath p) {
    std::erase_if(paths, [&](const auto& q) { return q.get() == object<FakePath>(p); });
    return no_error;
}
const FilePathSuite file_path_suite{path_from_string, path_dispose};

Err document_write(HostPath path, const char* format, std::int32_t ask) {
    // The path is logged before the document check, so a test sees refused writes too.
    const std::string where = FakeHost::utf8(object<FakePath>(path)->text);
    H().log.push_back("document.write " + where);
    if (!H().document)
        return cant_error; // no document is open
    H().written.push_back({where, format, ask});
    // Only the file name is kept. For "C:\out\a.svg" the last backslash is found and name is
    // "a.svg"; with no separator, npos + 1 wraps to 0 and the whole path is used. The document
    // text is written as it is.
    if (!H().written_to_disk_folder.empty()) {
        std::string name = where.substr(where.find_last_of("\\/") + 1);
        std::ofstream(H().written_to_disk_folder + "/" + name, std::ios::binary) << *H().document;
    }
    return no_error;
}
const DocumentSuite document_suite{document_write};

Err user_alert(const char* text) {
    H().log.push_back(std::string("alert ") + text);
    H().alerts.emplace_back(text);
    return no_error;
}
const UserSuite user_suite{user_alert};

// Counts nested pushes. Each handle is the depth after its push, so the first push gives 1 and a
// push after one pop gives 1 again.
int context_depth = 0;
Err context_push(PluginRef, AppContext* context) {
    H().log.push_back("context.push");
    *context = reinterpret_cast<AppContext>(static_cast<std::intptr_t>(++context_depth));
    return no_error;
}
Err context_pop(AppContext) {
    H().log.push_back("context.pop");
    --context_depth;
    return no_error;
}
const ContextSuite context_suite{context_push, context_pop};

Err dialog_create_floating(PluginRef, const char* name, std::int32_t resource, std::int32_t style,
                           DialogInitProc init, void*, std::int32_t, Dialog* out) {
    H().log.push_back(std::string("dialog.create ") + name);
    auto d = std::make_unique<FakeDialog>();
    d->name = name;
    d->resource = resource;
    d->style = style;
    // A new dialog starts with the host's created_size and three items, ids 1, 9 and -5; item_list
    // treats only item -5 as a list.
    d->bounds = H().created_size;
    d->items[1].id = 1;
    d->items[9].id = 9;
    d->items[-5].id = -5;
    FakeDialog* raw = d.get();
    H().dialogs.push_back(std::move(d));
    *out = handle<Dialog>(raw);
    // init runs after the dialog is stored in dialogs, so find_dialog can already see it, and
    // init's error becomes the create result.
    return init ? init(*out) : no_error;
}
// A modal dialog is only recorded by name: init is not called and *result is set to 1.
Err dialog_create_modal(PluginRef, const char* name, std::int32_t, DialogInitProc,
                        std::int32_t* result) {
    H().modal_dialogs.emplace_back(name);
    *result = 1;
    return no_error;
}
// The plug-in's destroy procedure runs first. The dialog stays owned by dialogs and is only marked
// destroyed, so its handle remains usable while find_dialog skips it.
Err dialog_destroy(Dialog d) {
    auto* dialog = object<FakeDialog>(d);
    H().log.push_back("dialog.destroy " + dialog->name);
    if (dialog->destroy)
        dialog->destroy(d);
    dialog->destroyed = true;
    return no_error;
}
Err dialog_show(Dialog d, std::int32_t visible) {
    object<FakeDialog>(d)->visible = visible != 0;
    return no_error;
}
std::int32_t dialog_is_visible(Dialog d) {
    return object<FakeDialog>(d)->visible ? 1 : 0;
}
Err dialog_get_bounds(Dialog d, HostRect* r) {
    *r = object<FakeDialog>(d)->bounds;
    return no_error;
}
Err dialog_set_bounds(Dialog d, const HostRect* r) {
    object<FakeDialog>(d)->bounds = *r;
    return no_error;
}
// Returns null for an id the dialog lacks, so only existing items get a ref.
DialogItem dialog_item(Dialog d, std::int32_t id) {
    auto* dialog = object<FakeDialog>(d);
    if (!dialog->items.count(id))
        return nullptr;
    return handle<DialogItem>(ref_for(dialog, id));
}
Err dialog_set_destroy(Dialog d, DialogDestroyProc proc) {
    object<FakeDialog>(d)->destroy = proc;
    return no_error;
}
// The plug-in ref is the host itself, the same value every message header carries.
PluginRef dialog_plugin(Dialog) {
    return reinterpret_cast<PluginRef>(&H());
}
const DialogSuite dialog_suite{
    dialog_create_floating, dialog_create_modal, dialog_destroy,    dialog_show,
    dialog_is_visible,      dialog_get_bounds,   dialog_set_bounds, dialog_item,
    dialog_set_destroy,     dialog_plugin};

Err item_set_notify(DialogItem i, ItemNotifyProc p) {
    object<ItemRef>(i)->item().notify = p;
    return no_error;
}
Err item_set_track(DialogItem i, ItemTrackProc p) {
    object<ItemRef>(i)->item().track = p;
    return no_error;
}
Err item_set_picture(DialogItem i, std::int32_t r) {
    object<ItemRef>(i)->item().picture = r;
    return no_error;
}
Err item_set_style(DialogItem i, std::int32_t s) {
    object<ItemRef>(i)->item().style = s;
    return no_error;
}
std::int32_t item_id(DialogItem i) {
    return object<ItemRef>(i)->id;
}
Dialog item_dialog(DialogItem i) {
    return handle<Dialog>(object<ItemRef>(i)->dialog);
}
Err item_default_notify(DialogItem, DialogNotifier n) {
    H().log.push_back("item.default_notify " + object<FakeDialogNotifier>(n)->type);
    return no_error;
}
// Only item -5 is a list. Its list handle is the same ItemRef pointer as its item handle, which
// the list functions read back as an ItemRef.
DialogList item_list(DialogItem i) {
    return object<ItemRef>(i)->id == -5 ? reinterpret_cast<DialogList>(i) : nullptr;
}
const ItemSuite item_suite{item_set_notify, item_set_track, item_set_picture,    item_set_style,
                           item_id,         item_dialog,    item_default_notify, item_list};

Err list_set_menu(DialogList l, std::int32_t r) {
    object<ItemRef>(l)->item().menu_resource = r;
    return no_error;
}
// An entry handle holds the list item and an entry index; the index is checked only when the
// handle is used.
struct EntryRef {
    ItemRef* item;
    std::int32_t n;
};
std::vector<std::unique_ptr<EntryRef>> entry_refs;
// Each call appends a new EntryRef, so two handles for the same entry differ. The destructor frees
// them all.
DialogEntry list_entry(DialogList l, std::int32_t n) {
    entry_refs.push_back(std::make_unique<EntryRef>(EntryRef{object<ItemRef>(l), n}));
    return handle<DialogEntry>(entry_refs.back().get());
}
DialogEntry list_active(DialogList l) {
    return list_entry(l, object<ItemRef>(l)->item().active_entry);
}
const ListSuite list_suite{list_set_menu, list_entry, list_active};

// entry_checked starts with two marks, so n = 0 or n = 1 is set, while n = 2 or a negative n gives
// bad_parameter.
Err entry_set_checked(DialogEntry e, std::int32_t checked) {
    auto* ref = object<EntryRef>(e);
    auto& marks = ref->item->item().entry_checked;
    if (ref->n < 0 || ref->n >= static_cast<std::int32_t>(marks.size()))
        return bad_parameter;
    marks[static_cast<std::size_t>(ref->n)] = checked != 0;
    return no_error;
}
const EntrySuite entry_suite{entry_set_checked};

std::int32_t notifier_is_type(DialogNotifier n, const char* type) {
    return object<FakeDialogNotifier>(n)->type == type ? 1 : 0;
}
const DialogNotifierSuite dialog_notifier_suite{notifier_is_type};

std::int32_t tracker_action(DialogTracker t) {
    return object<FakeTracker>(t)->action;
}
std::int32_t tracker_modifiers(DialogTracker t) {
    return object<FakeTracker>(t)->modifiers;
}
std::int32_t tracker_default(DialogTracker) {
    H().log.push_back("tracker.default");
    return 0;
}
const TrackerSuite tracker_suite{tracker_action, tracker_modifiers, tracker_default};

// Like the preference strings, the dock group text is cut to size - 1 characters.
Err group_get_dock(Dialog d, char* group, std::size_t size, std::int32_t* code) {
    std::snprintf(group, size, "%s", object<FakeDialog>(d)->dock_group.c_str());
    *code = object<FakeDialog>(d)->dock_code;
    return no_error;
}
Err group_set_dock(Dialog d, const char* group, std::int32_t code) {
    object<FakeDialog>(d)->dock_group = group;
    object<FakeDialog>(d)->dock_code = code;
    return no_error;
}
Err group_palette_bounds(HostRect* r) {
    *r = H().palette_area;
    return no_error;
}
const DialogGroupSuite dialog_group_suite{group_get_dock, group_set_dock, group_palette_bounds};

Err adm_beep() {
    return no_error;
}
const DialogBasicSuite dialog_basic_suite{adm_beep};
// One empty table shared by every suite that plug-ins acquire but no test exercises through this
// host.
const OpaqueSuite opaque_suite{};

// Joins key and value with one backslash, the same form set_registry_text builds.
std::u16string registry_key(const char16_t* key, const char16_t* value) {
    return std::u16string(key) + u"\\" + value;
}
std::int32_t platform_read(const char16_t* key, const char16_t* value, std::uint32_t* type,
                           std::uint8_t* buffer, std::uint32_t* size) {
    auto it = H().registry.find(registry_key(key, value));
    if (it == H().registry.end())
        return 2; // not found
    // If the value has more bytes than *size, nothing is copied and *size is left unchanged; an
    // exact fit succeeds.
    if (it->second.bytes.size() > *size)
        return 234; // more data
    *type = it->second.type;
    std::memcpy(buffer, it->second.bytes.data(), it->second.bytes.size());
    *size = static_cast<std::uint32_t>(it->second.bytes.size());
    return 0;
}
std::int32_t platform_shell_open(const char16_t* verb, const char16_t* file, const char16_t* params,
                                 const char16_t* folder, std::int32_t show) {
    H().log.push_back("shell.open " + FakeHost::utf8(file));
    H().starts.push_back({verb, file, params, folder, show});
    return H().shell_result;
}
std::int32_t platform_set_folder(const char16_t* folder) {
    H().log.push_back("cwd " + FakeHost::utf8(folder));
    H().current_folders.emplace_back(folder);
    // Records the folder and reports success.
    return 1;
}
const TestPlatformSuite platform_suite{platform_read, platform_shell_open, platform_set_folder};

const std::map<std::string, const void*>& suite_tables() {
    // Built once, on first use. Keys are "name/version", the same form basic_acquire builds, and
    // several keys can map to one table. add_cs6_suites adds more entries to this same map.
    static const std::map<std::string, const void*> tables = [] {
        std::map<std::string, const void*> tables = {
            {"SP Blocks Suite/2", &blocks_suite},
            {"SP Access Suite/3", &access_suite},
            {"AI Menu Suite/8", &menu_suite},
            {"AI Notifier Suite/2", &notifier_suite},
            {"AI Preference Suite/4", &preference_suite},
            {"AI Unicode String Suite/6", &unicode_suite},
            {"AI File Path Suite/2", &file_path_suite},
            {"AI Document Suite/10", &document_suite},
            {"AI User Suite/6", &user_suite},
            {"AI Context Suite/4", &context_suite},
            {"ADM Dialog Suite/10", &dialog_suite},
            {"ADM Item Suite/7", &item_suite},
            {"ADM List Suite/1", &list_suite},
            {"ADM Entry Suite/2", &entry_suite},
            {"ADM Notifier Suite/2", &dialog_notifier_suite},
            {"ADM Tracker Suite/2", &tracker_suite},
            {"ADM Dialog Group Suite/1", &dialog_group_suite},
            {"ADM Basic Suite/2", &dialog_basic_suite},
            {"AI Fixed Math Suite/2", &opaque_suite},
            {"AI Art Suite/13", &opaque_suite},
            {"AS Lib Suite/1", &opaque_suite},
            {"AI Matching Art Suite/5", &opaque_suite},
            {"AI Real Math Suite/1", &opaque_suite},
            {"AI Transform Art Suite/1", &opaque_suite},
            {"ADM Icon Suite/1", &opaque_suite},
            {"Vantrel Test Platform Suite/1", &platform_suite},
            // The CS6 host's later versions of the same tables.
            {"AI Menu Suite/10", &menu_suite},
            {"AI Notifier Suite/3", &notifier_suite},
            {"AI Unicode String Suite/7", &unicode_suite},
            {"AI File Path Suite/3", &file_path_suite},
            {"AI Document Suite/13", &document_suite},
            {"AI User Suite/10", &user_suite},
            {"AI Context Suite/6", &context_suite},
            {"AI Art Suite/16", &opaque_suite},
            {"AI Matching Art Suite/6", &opaque_suite},
            {"SP Plug-ins Suite/4", &opaque_suite},
            {"AI Folders Suite/4", &opaque_suite},
        };
        add_cs6_suites(tables);
        return tables;
    }();
    return tables;
}

// A key in refused fails as if unknown even when a table exists. With refused = {"AI Menu
// Suite/8"}, that acquire returns not_found while "AI Menu Suite/10" still succeeds. Each success
// counts one hold.
Err basic_acquire(const char* name, std::int32_t version, const void** suite) {
    const std::string key = std::string(name) + "/" + std::to_string(version);
    if (H().refused.count(key))
        return not_found;
    auto it = suite_tables().find(key);
    if (it == suite_tables().end())
        return not_found;
    ++H().held[key];
    *suite = it->second;
    return no_error;
}
// Drops one hold, and the key leaves held when its count reaches zero, so an empty held means
// every acquire was matched by a release.
Err basic_release(const char* name, std::int32_t version) {
    const std::string key = std::string(name) + "/" + std::to_string(version);
    if (--H().held[key] == 0)
        H().held.erase(key);
    return no_error;
}
const BasicSuite basic_suite{basic_acquire, basic_release};

} // namespace

// The suites reach the host through one static pointer, so only one host can exist; a second
// construction throws.
FakeHost::FakeHost() {
    if (instance)
        throw std::logic_error("one FakeHost at a time");
    instance = this;
}

// Closes the module before clearing the handle records, then frees every block the plug-in left
// allocated.
FakeHost::~FakeHost() {
    if (module_)
        close_module(module_);
    item_refs.clear();
    entry_refs.clear();
    strings.clear();
    paths.clear();
    for (void* b : blocks)
        std::free(b);
    instance = nullptr;
}

FakeHost& FakeHost::current() {
    return *instance;
}

const BasicSuite* FakeHost::basic() const {
    return &basic_suite;
}

// When the module fails to open, the reason goes to log. A module without PluginMain stays open
// and loaded() is true, but load returns false.
bool FakeHost::load(const std::string& module_path) {
    std::string error;
    module_ = open_module(module_path, error);
    if (!module_) {
        log.push_back("loading failed: " + error);
        return false;
    }
    main_ = reinterpret_cast<PluginMainFn>(module_function(module_, "PluginMain"));
    return main_ != nullptr;
}

// Refused when no module is open or while access_held is positive; only a successful call clears
// module_ and main_.
bool FakeHost::unload() {
    if (!module_ || access_held > 0)
        return false;
    close_module(module_);
    module_ = nullptr;
    main_ = nullptr;
    return true;
}

// globals_ is copied back after the call, so whatever the plug-in stores in message.globals is
// handed back to it on the next send of any kind.
Err FakeHost::send(const char* caller, const char* selector) {
    MessageHeader message{reinterpret_cast<PluginRef>(this), globals_, &basic_suite};
    const Err e = main_(caller, selector, &message);
    globals_ = message.globals;
    return e;
}

Err FakeHost::send_menu(const char* selector, MenuItem item) {
    // The header is the nested d, so the globals come back through message.d.
    MenuMessage message{{reinterpret_cast<PluginRef>(this), globals_, &basic_suite}, item};
    const Err e = main_(caller::menu, selector, &message);
    globals_ = message.d.globals;
    return e;
}

Err FakeHost::send_notify(Notifier notifier, const char* type) {
    NotifyMessage message{
        {reinterpret_cast<PluginRef>(this), globals_, &basic_suite}, notifier, type};
    const Err e = main_(caller::notifier, selector::notify, &message);
    globals_ = message.d.globals;
    return e;
}

// The notifier lives in this stack frame, so the procedure must not keep its handle. If the item
// has no notify procedure, nothing is called, though dialog.items[id] inserts an empty item for an
// unknown id.
void FakeHost::notify_item(FakeDialog& dialog, std::int32_t id, const std::string& type) {
    FakeDialogNotifier notifier{type};
    if (auto proc = dialog.items[id].notify)
        proc(handle<DialogItem>(ref_for(&dialog, id)), handle<DialogNotifier>(&notifier));
}

void FakeHost::track_item(FakeDialog& dialog, std::int32_t id, std::int32_t action,
                          std::int32_t modifiers) {
    FakeTracker tracker{action, modifiers};
    // Same pattern as notify_item, with a FakeTracker that tracker_action and tracker_modifiers
    // read.
    if (auto proc = dialog.items[id].track)
        proc(handle<DialogItem>(ref_for(&dialog, id)), handle<DialogTracker>(&tracker));
}

// Stores the text as little-endian UTF-16 with a two-byte terminator, so u"ab" becomes six bytes:
// 'a', 0, 'b', 0, 0, 0. The key is a fixed prefix plus value, each byte widened to one unit.
void FakeHost::set_registry_text(const std::string& value, const std::u16string& text,
                                 std::uint32_t type) {
    RawValue raw{type, {}};
    for (char16_t c : text) {
        raw.bytes.push_back(static_cast<std::uint8_t>(c & 0xff));
        raw.bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    raw.bytes.push_back(0);
    raw.bytes.push_back(0);
    std::u16string key;
    for (const char* p = "SOFTWARE\\Halvorn Tech Co., Ltd\\Vantrel3.0\\"; *p; ++p)
        key.push_back(static_cast<char16_t>(*p));
    for (char c : value)
        key.push_back(static_cast<char16_t>(c));
    registry[key] = raw;
}

// Encodes each unit on its own as one to three UTF-8 bytes, chosen by its range: 'A' stays 0x41,
// and U+00E9 becomes 0xC3 0xA9.
std::string FakeHost::utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xe0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

// Returns the first dialog with this name that is not destroyed, so a name reused after a destroy
// finds the new dialog.
FakeDialog* find_dialog(FakeHost& host, const std::string& name) {
    for (auto& d : host.dialogs)
        if (d->name == name && !d->destroyed)
            return d.get();
    return nullptr;
}

} // namespace vantrel::host::testing
