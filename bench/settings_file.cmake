if(TARGET vantrel_store_wx)
    vantrel_benchmark(bench_settings_file
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/settings_file_bench.cpp
        LIBS vantrel_store_wx)
endif()
