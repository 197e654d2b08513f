# Sound chip throughput: ES5505 samples with 32 voices and ES5510 passes of a full program.
add_executable(sound_chips_bench ${CMAKE_CURRENT_LIST_DIR}/sound_chips_bench.cpp)
target_link_libraries(sound_chips_bench PRIVATE tq_board)
