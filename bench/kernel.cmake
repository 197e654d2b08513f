# The task kernel's scenarios (tests/fixtures/kernel/scenario.s, the plain
# kernel, and busy.s, the busy frame) run frame by frame with every
# subsystem-4 row of the program's table native, against the interpreter
# alone: frames per second of each and the native share of cycles.
set(TQ_KERNEL_FIXTURES ${CMAKE_SOURCE_DIR}/tests/fixtures/kernel)
set(TQ_KERNEL_SCENARIO_BIN ${CMAKE_CURRENT_BINARY_DIR}/kernel_scenario.bin)
set(TQ_KERNEL_BUSY_BIN ${CMAKE_CURRENT_BINARY_DIR}/kernel_busy.bin)
tq_m68k_binary(${TQ_KERNEL_SCENARIO_BIN} ${TQ_KERNEL_FIXTURES}/scenario.s "-mcpu=68ec020;-I;${TQ_KERNEL_FIXTURES}")
tq_m68k_binary(${TQ_KERNEL_BUSY_BIN} ${TQ_KERNEL_FIXTURES}/busy.s "-mcpu=68ec020;-I;${TQ_KERNEL_FIXTURES}")
# Both include the shared kernel pieces: rebuild when any of them changes.
file(GLOB TQ_KERNEL_FIXTURE_PARTS CONFIGURE_DEPENDS ${TQ_KERNEL_FIXTURES}/*.s)
add_custom_command(OUTPUT ${TQ_KERNEL_SCENARIO_BIN} APPEND DEPENDS ${TQ_KERNEL_FIXTURE_PARTS})
add_custom_command(OUTPUT ${TQ_KERNEL_BUSY_BIN} APPEND DEPENDS ${TQ_KERNEL_FIXTURE_PARTS})
add_custom_target(tq_kernel_scenario_bin DEPENDS ${TQ_KERNEL_SCENARIO_BIN} ${TQ_KERNEL_BUSY_BIN})
add_executable(kernel_bench ${CMAKE_CURRENT_LIST_DIR}/kernel_bench.cpp)
target_link_libraries(kernel_bench PRIVATE tq_native tq_board tq_cpu Threads::Threads)
target_include_directories(kernel_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(kernel_bench PRIVATE TQ_KERNEL_SCENARIO_BIN="${TQ_KERNEL_SCENARIO_BIN}"
                                               TQ_KERNEL_BUSY_BIN="${TQ_KERNEL_BUSY_BIN}")
add_dependencies(kernel_bench tq_kernel_scenario_bin)
