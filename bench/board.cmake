# The whole board in reference mode on the self-test ROM set: video frames per
# host second with the sound module running.
if(TARGET tq_selftest_zip)
  add_executable(board_bench ${CMAKE_CURRENT_LIST_DIR}/board_bench.cpp)
  target_link_libraries(board_bench PRIVATE tq_board tq_cpu Threads::Threads)
  target_compile_definitions(board_bench PRIVATE TQ_SELFTEST_ZIP="${TQ_SELFTEST_ZIP}")
  add_dependencies(board_bench tq_selftest_zip)
endif()
