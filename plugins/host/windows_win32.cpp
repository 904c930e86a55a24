// The window calls over the Windows user interface.
#include "plugins/host/windows.h"

#include <windows.h>

namespace vantrel::host {

namespace {

// char16_t text is passed to the wide Windows calls by reinterpreting the pointer, so both
// character types must have the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

// A NativeWindow is the HWND bit pattern itself, so these casts convert both ways without any
// lookup.
HWND hwnd(NativeWindow w) {
    return reinterpret_cast<HWND>(w);
}
NativeWindow native(HWND w) {
    return reinterpret_cast<NativeWindow>(w);
}
const wchar_t* wide(const char16_t* s) {
    return reinterpret_cast<const wchar_t*>(s);
}

NativeWindow create_child(std::uint32_t ex_style, const char* cls, const char16_t* text,
                          std::uint32_t style, HostRect at, NativeWindow parent, std::int32_t id,
                          void* instance) {
    // The class name comes in the ANSI code page and is widened into a fixed buffer of 64 wide
    // characters, terminator included.
    wchar_t class_name[64] = {};
    MultiByteToWideChar(CP_ACP, 0, cls, -1, class_name, 64);
    // The rectangle holds edges, so the size is derived: left 10 and right 110 give a width of
    // 100. The id goes in the menu slot, which Windows reads as a child window's control
    // identifier.
    return native(CreateWindowExW(ex_style, class_name, wide(text), style, at.left, at.top,
                                  at.right - at.left, at.bottom - at.top, hwnd(parent),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  static_cast<HINSTANCE>(instance), nullptr));
}
void* instance_of(NativeWindow w) {
    return reinterpret_cast<void*>(GetWindowLongPtrW(hwnd(w), GWLP_HINSTANCE));
}
void destroy(NativeWindow w) {
    DestroyWindow(hwnd(w));
}
void set_prop(NativeWindow w, const char* name, void* value) {
    SetPropA(hwnd(w), name, value);
}
void* get_prop(NativeWindow w, const char* name) {
    return GetPropA(hwnd(w), name);
}
void remove_prop(NativeWindow w, const char* name) {
    RemovePropA(hwnd(w), name);
}
// Returns the previously installed procedure, so the caller can keep it and forward messages to it
// through call_proc.
WindowProc set_proc(NativeWindow w, WindowProc proc) {
    return reinterpret_cast<WindowProc>(
        SetWindowLongPtrW(hwnd(w), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}
std::intptr_t call_proc(WindowProc proc, NativeWindow w, std::uint32_t message,
                        std::uintptr_t wparam, std::intptr_t lparam) {
    return CallWindowProcW(reinterpret_cast<WNDPROC>(proc), hwnd(w), message, wparam, lparam);
}
NativeWindow child(NativeWindow parent, std::int32_t id) {
    return native(GetDlgItem(hwnd(parent), id));
}
NativeWindow parent(NativeWindow w) {
    return native(GetParent(hwnd(w)));
}
void get_text(NativeWindow w, char16_t* out, std::int32_t size) {
    // size counts characters including the terminator. A zero result, from empty text or from a
    // failure, leaves an empty string, and a size of zero or less leaves out untouched.
    if (size > 0 && GetWindowTextW(hwnd(w), reinterpret_cast<wchar_t*>(out), size) == 0)
        out[0] = 0;
}
void set_text(NativeWindow w, const char16_t* text) {
    SetWindowTextW(hwnd(w), wide(text));
}
void focus_next_tab_stop(NativeWindow parent, NativeWindow from, std::int32_t backwards) {
    // A nonzero backwards steps to the previous tab stop, and focus moves only when another item
    // is found.
    if (HWND next = GetNextDlgTabItem(hwnd(parent), hwnd(from), backwards != 0))
        SetFocus(next);
}
std::int32_t shift_down() {
    // The high bit of GetKeyState is set while the key is held, so this yields 1 or 0.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}
void message_box(NativeWindow owner, const char* text, const char* caption, std::uint32_t flags) {
    MessageBoxA(hwnd(owner), text, caption, flags);
}
// Copies the system class's description, puts in the new procedure, instance and name, and returns
// the system procedure so the new one can forward to it. An existing class of that name counts as
// success, so repeated calls still return the original procedure.
WindowProc register_class_copy(const char* system_class, const char* name, WindowProc proc,
                               void* instance) {
    WNDCLASSEXA copy{};
    copy.cbSize = sizeof copy;
    if (!GetClassInfoExA(nullptr, system_class, &copy))
        return nullptr;
    const auto original = reinterpret_cast<WindowProc>(copy.lpfnWndProc);
    copy.lpfnWndProc = reinterpret_cast<WNDPROC>(proc);
    copy.hInstance = static_cast<HINSTANCE>(instance);
    copy.lpszClassName = name;
    if (!RegisterClassExA(&copy) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    return original;
}

// The table is filled by position, so this order must match WindowSuite's member order.
const WindowSuite windows{create_child,
                          instance_of,
                          destroy,
                          set_prop,
                          get_prop,
                          remove_prop,
                          set_proc,
                          call_proc,
                          child,
                          parent,
                          get_text,
                          set_text,
                          focus_next_tab_stop,
                          shift_down,
                          message_box,
                          register_class_copy};

} // namespace

// Hands out the same static table whatever basic suite is passed, so release has nothing to give
// back.
const WindowSuite* acquire_windows(const BasicSuite*) {
    return &windows;
}
void release_windows(const BasicSuite*) {}

} // namespace vantrel::host
