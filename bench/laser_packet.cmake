# Framing LHYMICRO-GL packets with their CRC, against the board's USB full-speed bulk rate.
vantrel_benchmark(bench_laser_packet SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/laser_packet_bench.cpp
    LIBS vantrel_laser)
