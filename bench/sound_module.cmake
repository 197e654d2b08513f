# The sound module alone: emulated seconds per host second with the tone
# program running 32 voices, the effects DSP and the timer interrupt.
if(TARGET tq_fixture_sound)
  add_executable(sound_module_bench ${CMAKE_CURRENT_LIST_DIR}/sound_module_bench.cpp)
  target_link_libraries(sound_module_bench PRIVATE tq_board tq_cpu Threads::Threads)
  get_property(tone_bin GLOBAL PROPERTY TQ_SOUND_TONE_BIN)
  target_compile_definitions(sound_module_bench PRIVATE TQ_SOUND_TONE_BIN="${tone_bin}")
  add_dependencies(sound_module_bench tq_fixture_sound)
endif()
