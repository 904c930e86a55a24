# The windows' frames, included by gui/wx/CMakeLists.txt into the toolkit adapters' library
# and tests: one file a line, so windows land without touching each other's lines.
set(VANTREL_WX_WINDOW_SOURCES
    windows/about_window.cpp
    windows/advert_window.cpp
    windows/colour_palette_panel.cpp
    windows/device_manager_window.cpp
    windows/element_property_windows.cpp
    windows/job_window.cpp
    windows/operation_property_window.cpp
    windows/property_support.cpp
    windows/settings_windows.cpp
    windows/setting_controls.cpp
    windows/spooler_window.cpp
    windows/tool_window.cpp
    windows/window_registration.cpp
)
set(VANTREL_WX_WINDOW_TESTS
    windows/about_window_test.cpp
    windows/advert_window_test.cpp
    windows/job_window_test.cpp
    windows/tool_window_test.cpp
)
