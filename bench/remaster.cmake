# Cost of the remaster chain per second of 48 kHz stereo.
add_executable(remaster_bench ${CMAKE_CURRENT_LIST_DIR}/remaster_bench.cpp)
target_link_libraries(remaster_bench PRIVATE tq_host Threads::Threads)
