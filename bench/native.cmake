# What the native runtime costs: frames per second of the self-test ROM set with
# the runtime on an empty table against the interpreter alone, the hook's miss
# path, and one native call of a small routine.
add_executable(native_bench ${CMAKE_CURRENT_LIST_DIR}/native_bench.cpp)
target_link_libraries(native_bench PRIVATE tq_native tq_board tq_cpu Threads::Threads)
target_compile_definitions(native_bench PRIVATE
  TQ_SELFTEST_ZIP="${TQ_SELFTEST_ZIP}" TQ_NATIVE_PROGRAM_BIN="${TQ_NATIVE_PROGRAM_BIN}")
add_dependencies(native_bench tq_selftest_zip tq_native_program)
