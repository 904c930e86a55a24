# The job window's Start on a large curved design: its opening copy, the preparation and the
# press that hands the job to the spooler.
vantrel_benchmark(bench_job_window
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/job_window_bench.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/artwork_designs.cpp
    LIBS vantrel_windows vantrel_io vantrel_elements)
