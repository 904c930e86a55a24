vantrel_benchmark(bench_raster_wizard
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/raster_wizard_bench.cpp
    LIBS vantrel_raster_gui)
target_compile_definitions(bench_raster_wizard PRIVATE
    VANTREL_PHOTO="${PROJECT_SOURCE_DIR}/gui/wx/raster/testdata/bird.jpg")
