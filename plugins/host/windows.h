#pragma once
// The native windows a plug-in builds inside the host's panels: child controls, window
// properties, subclassing, message boxes and keyboard focus. On Windows these are the user
// interface calls; a plug-in built for Linux gets the same table from the test host, so the
// plug-in's window code runs unchanged in tests.
#include "plugins/host/suites.h"

#include <cstdint>

#if defined(_WIN32)
#define VANTREL_WINDOW_CALLBACK __stdcall
#else
#define VANTREL_WINDOW_CALLBACK
#endif

namespace vantrel::host {

// The shape of a window procedure: window, message, wParam, lParam.
using WindowProc = std::intptr_t(VANTREL_WINDOW_CALLBACK*)(NativeWindow, std::uint32_t,
                                                           std::uintptr_t, std::intptr_t);

namespace window_message {
inline constexpr std::uint32_t key_down = 0x0100;
inline constexpr std::uint32_t command = 0x0111;
} // namespace window_message
inline constexpr std::uintptr_t tab_key = 0x09;

namespace window_style {
inline constexpr std::uint32_t child = 0x40000000;
inline constexpr std::uint32_t visible = 0x10000000;
inline constexpr std::uint32_t tab_stop = 0x00010000;
inline constexpr std::uint32_t digits_only = 0x2000;     // ES_NUMBER
inline constexpr std::uint32_t default_push = 0x0001;    // BS_DEFPUSHBUTTON
inline constexpr std::uint32_t client_edge = 0x00000200; // WS_EX_CLIENTEDGE (extended)
} // namespace window_style

namespace message_box {
inline constexpr std::uint32_t error = 0x00000010 | 0x00001000; // MB_ICONERROR | MB_SYSTEMMODAL
inline constexpr std::uint32_t information = 0x00000040 | 0x00001000; // MB_ICONINFORMATION | ...
} // namespace message_box

struct WindowSuite {
    static constexpr SuiteId id{"Vantrel Test Window Suite", 1};
    NativeWindow (*create_child)(std::uint32_t ex_style, const char* cls, const char16_t* text,
                                 std::uint32_t style, HostRect at, NativeWindow parent,
                                 std::int32_t id, void* instance);
    void* (*instance_of)(NativeWindow window);
    void (*destroy)(NativeWindow window);
    void (*set_prop)(NativeWindow window, const char* name, void* value);
    void* (*get_prop)(NativeWindow window, const char* name);
    void (*remove_prop)(NativeWindow window, const char* name);
    // Answers the procedure that was in place.
    WindowProc (*set_proc)(NativeWindow window, WindowProc proc);
    std::intptr_t (*call_proc)(WindowProc proc, NativeWindow window, std::uint32_t message,
                               std::uintptr_t wparam, std::intptr_t lparam);
    NativeWindow (*child)(NativeWindow parent, std::int32_t id);
    NativeWindow (*parent)(NativeWindow window);
    // The text as UTF-16, cut to `size` units with the terminator.
    void (*get_text)(NativeWindow window, char16_t* out, std::int32_t size);
    void (*set_text)(NativeWindow window, const char16_t* text);
    void (*focus_next_tab_stop)(NativeWindow parent, NativeWindow from, std::int32_t backwards);
    std::int32_t (*shift_down)();
    void (*message_box)(NativeWindow owner, const char* text, const char* caption,
                        std::uint32_t flags);
    // Registers a copy of `system_class` under `name` with `proc`; answers the copied
    // class's own procedure, or null when the class cannot be registered.
    WindowProc (*register_class_copy)(const char* system_class, const char* name, WindowProc proc,
                                      void* instance);
};

// The window calls of this build: the system's on Windows, else the test host's (null when
// the host offers none). `release_windows` gives back what `acquire_windows` took.
const WindowSuite* acquire_windows(const BasicSuite* basic);
void release_windows(const BasicSuite* basic);

} // namespace vantrel::host
