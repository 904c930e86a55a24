# Dragging the selection of a large design in the scene: each step moves the selection through
# the selection widget and draws the whole scene on the toolkit's picture canvas.
if(TARGET vantrel_gui_wx)
    vantrel_benchmark(bench_scene_drag SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_drag_bench.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp ${CMAKE_CURRENT_SOURCE_DIR}/toolkit_main.cpp
        LIBS vantrel_scene_widgets vantrel_io vantrel_gui_wx)
endif()
