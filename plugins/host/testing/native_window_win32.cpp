/*
 * Gives the test host real top-level windows on Windows, clicks buttons inside them and handles
 * the thread's waiting messages. Windows come from one class using the default procedure; a click
 * finds a BUTTON child by its text, and dispatching afterwards handles what the click and the
 * plug-in posted.
 */
#include "plugins/host/testing/native_window.h"

#include <windows.h>

namespace vantrel::host::testing {

namespace {

constexpr const wchar_t* window_class = L"VantrelTestHostWindow";

// On Windows char16_t and wchar_t are both 16-bit UTF-16 units, so the text is reused in place.
const wchar_t* wide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

} // namespace

NativeWindow create_native_window(const char16_t* title) {
    // Registration runs once, at the first call; if it failed, every later call answers null
    // without trying again.
    static const bool registered = [] {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        cls.lpszClassName = window_class;
        return RegisterClassExW(&cls) != 0;
    }();
    if (!registered)
        return nullptr;
    HWND window =
        CreateWindowExW(0, window_class, wide(title), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 480,
                        120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return reinterpret_cast<NativeWindow>(window);
}

bool click_native_button(NativeWindow parent, const char16_t* text) {
    HWND button = FindWindowExW(reinterpret_cast<HWND>(parent), nullptr, L"BUTTON", wide(text));
    if (!button)
        return false;
    SendMessageW(button, BM_CLICK, 0, 0);
    return true;
}

void dispatch_native_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace vantrel::host::testing
