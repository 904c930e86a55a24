#pragma once
// Every window's registry name, once. The tree, the context menu, the main frame's ribbon and
// menus, the start-up and the windows themselves open windows by these names.
#include "kernel/open_args.h"

namespace vantrel::gui::window_names {

inline constexpr const char* Vantrel = MAIN_WINDOW;
inline constexpr const char* Navigation = "Navigation";
inline constexpr const char* JobInfo = "JobInfo";
inline constexpr const char* JobSpooler = "JobSpooler";
inline constexpr const char* Controller = "Controller";
inline constexpr const char* Keymap = "Keymap";
inline constexpr const char* Terminal = "Terminal";
inline constexpr const char* BufferView = "BufferView";
inline constexpr const char* Notes = "Notes";
inline constexpr const char* UsbConnect = "UsbConnect";
inline constexpr const char* DeviceManager = "DeviceManager";
inline constexpr const char* OperationProperty = "OperationProperty";
inline constexpr const char* PathProperty = "PathProperty";
inline constexpr const char* TextProperty = "TextProperty";
inline constexpr const char* ImageProperty = "ImageProperty";
inline constexpr const char* Preferences = "Preferences";
inline constexpr const char* Settings = "Settings";
inline constexpr const char* Rotary = "Rotary";
inline constexpr const char* Alignment = "Alignment";
inline constexpr const char* Adjustments = "Adjustments";
inline constexpr const char* About = "About";
inline constexpr const char* Advert = "Advert";
inline constexpr const char* RasterWizard = "RasterWizard";
inline constexpr const char* CameraInterface = "CameraInterface";

} // namespace vantrel::gui::window_names
