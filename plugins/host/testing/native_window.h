#pragma once
// The test host's own windows on Windows: the top-level windows its panels and control bars
// live in, a real click on a button inside one, and the messages that are waiting.
#include "plugins/host/suites.h"

namespace vantrel::host::testing {

// A visible top-level window of that title, or null.
NativeWindow create_native_window(const char16_t* title);
// Clicks the button of that text among the window's children, as the user would; false when
// there is no such button.
bool click_native_button(NativeWindow parent, const char16_t* text);
// Handles what is waiting in the thread's message queue.
void dispatch_native_messages();

} // namespace vantrel::host::testing
