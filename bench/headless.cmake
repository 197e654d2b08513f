# Frames per second of the whole `tessarine --headless` process (start-up, 3000 frames,
# picture and sound files, shut-down) on the self-test ROM set.
add_executable(headless_bench ${CMAKE_CURRENT_LIST_DIR}/headless_bench.cpp)
target_compile_definitions(headless_bench PRIVATE
  TQ_TESSARINE_EXE="$<TARGET_FILE:tessarine>"
  TQ_SELFTEST_ZIP="${TQ_SELFTEST_ZIP}")
add_dependencies(headless_bench tessarine tq_selftest_zip)
