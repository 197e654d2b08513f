# Frames per second of the whole headless mode (machine start, 3000 frames, picture and
# sound files) on the self-test ROM set.
add_executable(headless_bench ${CMAKE_CURRENT_LIST_DIR}/headless_bench.cpp)
target_link_libraries(headless_bench PRIVATE tq_host Threads::Threads)
target_compile_definitions(headless_bench PRIVATE TQ_SELFTEST_ZIP="${TQ_SELFTEST_ZIP}")
add_dependencies(headless_bench tq_selftest_zip)
