# Frames per second of the video renderer on a busy synthetic frame.
add_executable(video_bench ${CMAKE_CURRENT_LIST_DIR}/video_bench.cpp)
target_link_libraries(video_bench PRIVATE tq_board Threads::Threads)
