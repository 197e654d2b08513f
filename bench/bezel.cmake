# Cost of the cockpit bezel: chassis bake, one portrait per design, one full frame.
add_executable(bezel_bench ${CMAKE_CURRENT_LIST_DIR}/bezel_bench.cpp)
target_link_libraries(bezel_bench PRIVATE tq_bezel)
