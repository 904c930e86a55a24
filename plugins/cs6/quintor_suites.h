#pragma once
// The suites and state the plug-in's parts share inside the module.
#include "plugins/cs6/quintor.h"
#include "plugins/host/suite_table.h"

namespace vantrel::quintor {

struct Suites {
    const host::OpaqueSuite* art;
    const host::OpaqueSuite* matching_art;
    const host::UnicodeStringSuite* strings;
    const host::BlocksSuite* blocks;
    const host::PanelSuite* panel;
    const host::MenuSuite* menu;
    const host::FlyoutMenuSuite* flyout;
    const host::StringFormatSuite* format;
    const host::ControlBarSuite* control_bar;
    const host::DocumentSuite* document;
    const host::AccessSuite* access;
    const host::OpaqueSuite* plugins;
    const host::NotifierSuite* notifier;
    const host::ContextSuite* context;
    const host::UserSuite* user;
    const host::FilePathSuite* paths;
    const host::OpaqueSuite* folders;
};

// Module statics die at unload: the suites and window calls are taken again at reload, the
// globals come from every message.
extern Suites s;
extern QuintorGlobals* globals;
extern const host::WindowSuite* windows;
host::SuiteTable& suite_table();

// The control bar and its fields.
host::Err create_control_bar_controls();
std::intptr_t VANTREL_WINDOW_CALLBACK control_bar_window_proc(host::NativeWindow window,
                                                              std::uint32_t message,
                                                              std::uintptr_t wparam,
                                                              std::intptr_t lparam);
// Points the bar's window and fields at this module's code again after a reload.
void resubclass_control_bar();
void tear_down_control_bar();

} // namespace vantrel::quintor
