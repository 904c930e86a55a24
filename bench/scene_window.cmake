# The window's scene with a large design: its first frame, a wheel step and a repaint, drawn as
# the window's redraw draws them (every widget, the elements through the frame cache).
if(TARGET vantrel_gui_wx)
    vantrel_benchmark(bench_scene_window SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_window_bench.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp ${CMAKE_CURRENT_SOURCE_DIR}/toolkit_main.cpp
        LIBS vantrel_scene_widgets vantrel_io vantrel_gui_wx)
endif()
