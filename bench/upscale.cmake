# Time of one 320x232 picture through the HD upscaler at each scale.
add_executable(upscale_bench ${CMAKE_CURRENT_LIST_DIR}/upscale_bench.cpp)
target_link_libraries(upscale_bench PRIVATE tq_host Threads::Threads)
