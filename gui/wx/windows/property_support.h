#pragma once
// What the property and settings windows take from their device: the questions' Prompts and
// the element store.
#include "gui/prompts.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"

namespace vantrel::gui {

// The GUI's prompts; without a GUI module, prompts that answer every question with "cancel".
Prompts& prompts_of(const Device& device);
// The element store of the device's kernel; refuses to open the window without one.
elements::Elemental& store_of(const Device& device, const char* window);

} // namespace vantrel::gui
