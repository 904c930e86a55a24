#pragma once
// The password that guards the device manager's overcut lengths. It has no built-in value: until
// the user chooses one, "Change" offers to choose it instead of asking for a password nobody
// knows, so a new install can still set its overcuts.
#include "gui/prompts.h"
#include "kernel/kernel.h"

#include <string>

namespace vantrel::gui {

inline constexpr const char* UNLOCK_PASSWORD_KEY = "unlock_password";

// Declares the kernel's `unlock_password`, empty unless stored, and never shown in the clear.
// Done when the GUI starts, so the console's `set` takes it before the device manager opens.
void declare_unlock_password(Kernel& kernel);
// True only for the kernel's unlock password, when one is set.
bool unlocks(const Kernel& kernel, const std::string& entered);

// "Change" beside an overcut field. With a password set: asks for it, true when it matches (a
// wrong one is not reported). With none: says so and asks for a new one twice; when both agree
// and it is not empty, it is stored at once and true is returned. The password is never shown,
// logged or put into a message.
bool ask_to_unlock(Kernel& kernel, Prompts& prompts);

} // namespace vantrel::gui
