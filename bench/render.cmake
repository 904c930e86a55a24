# Frames of a large generated design drawn by the element renderer on the headless canvases:
# the OpenCV raster canvas, and the toolkit's picture canvas when the GUI is built.
if(TARGET vantrel_gui_wx)
    vantrel_benchmark(bench_render SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_bench.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp ${CMAKE_CURRENT_SOURCE_DIR}/toolkit_main.cpp
        LIBS vantrel_render vantrel_io vantrel_gui_wx)
    target_compile_definitions(bench_render PRIVATE VANTREL_BENCH_WX=1)
else()
    vantrel_benchmark(bench_render SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_bench.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp LIBS vantrel_render vantrel_io)
endif()
