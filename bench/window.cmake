# The windowed game for a while (60 s by default) on the self-test ROM set: the game's own
# 10-second status lines are the figures (frames per second, audio queue, timings).
add_executable(window_bench ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
target_link_libraries(window_bench PRIVATE tq_host Threads::Threads)
target_compile_definitions(window_bench PRIVATE TQ_SELFTEST_ZIP="${TQ_SELFTEST_ZIP}")
add_dependencies(window_bench tq_selftest_zip)
