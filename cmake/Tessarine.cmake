# Shared build helpers.

# tq_library(NAME [LIBS ...] [EXCLUDE file ...]): a static library from every .cpp/.c
# in the calling folder, less the excluded files (program entry points).
function(tq_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(x ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# tq_test_sources(TARGET [HEADERS ...]): test code is built for build speed. The tests
# are most of what CI compiles, while the time they run is spent in the program's own
# code, which keeps the sanitizers so the tests check what ships.
# A Debug build keeps the usual flags, for stepping through a test. The precompiled
# header holds GoogleTest, the standard headers the tests share and HEADERS.
function(tq_test_sources target)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O0 -g0)
    # The sanitizers watch the program's code, which keeps them; instrumenting the tests'
    # own bodies, hundreds of large generated functions, costs a third of their build.
    if(TQ_SANITIZE)
      target_compile_options(${target} PRIVATE -fno-sanitize=all)
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory>
    <string> <vector> ${ARGN})
endfunction()

# tq_test_batches(TARGET SOURCES...): outside Debug builds the test files compile
# TQ_TEST_BATCH at a time (tq_test_batch.cmake says how). Loading the precompiled header is
# most of a test file's compile, so this takes most of the tests' build away. A Debug build
# compiles each file alone, for quick rebuilds while one is being written.
set(TQ_TEST_BATCH 8 CACHE STRING "Test files compiled in one translation unit outside Debug builds")
set(TQ_TEST_BATCH_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/tq_test_batch.cmake)
function(tq_test_batches target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR TQ_TEST_BATCH LESS 2)
    return()
  endif()
  set(srcs ${ARGN})
  list(SORT srcs)
  set_source_files_properties(${srcs} PROPERTIES HEADER_FILE_ONLY ON)
  list(LENGTH srcs count)
  set(k 0)
  set(first 0)
  while(first LESS count)
    math(EXPR left "${count} - ${first}")
    if(left GREATER TQ_TEST_BATCH)
      set(left ${TQ_TEST_BATCH})
    endif()
    list(SUBLIST srcs ${first} ${left} batch)
    list(JOIN batch "|" joined)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_batch_${k}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DSOURCES=${joined}" -DID=tq_batch_${k}
              -P ${TQ_TEST_BATCH_SCRIPT}
      DEPENDS ${batch} ${TQ_TEST_BATCH_SCRIPT}
      COMMENT "Batching ${left} test files of ${target}" VERBATIM)
    list(APPEND outs ${out})
    math(EXPR first "${first} + ${left}")
    math(EXPR k "${k} + 1")
  endwhile()
  # Written by a target of their own: a custom command of the test program itself would
  # wait for every library it links, and the tests' compiles with it.
  add_custom_target(${target}_batches DEPENDS ${outs})
  target_sources(${target} PRIVATE ${outs})
  add_dependencies(${target} ${target}_batches)
endfunction()

# tq_test_suite(NAME [LIBS ...] [HEADERS ...] [SHARDS N]): one GoogleTest executable from every
# test_*.cpp in the calling folder; HEADERS join its precompiled header. CTest runs each test in
# a process of its own, or, with SHARDS, the tests in N processes that share them out: for
# hundreds of short tests the start of a sanitized process costs more than the tests.
# Every test is labelled with its executable's name, so a run can pick the executables it built.
# COST starts the suite's tests ahead of the rest, for a suite much longer than any other test.
function(tq_test_suite name)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "LIBS;HEADERS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  tq_test_batches(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tq_test_support GTest::gtest_main Threads::Threads)
  tq_test_sources(${name} ${ARG_HEADERS})
  set(fixtures "TQ_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures")
  set(cost 0)
  if(ARG_COST)
    set(cost ${ARG_COST})
  endif()
  if(ARG_SHARDS)
    foreach(i RANGE 1 ${ARG_SHARDS})
      math(EXPR index "${i} - 1")
      add_test(NAME ${name}/shard-${i}-of-${ARG_SHARDS} COMMAND ${name})
      set_tests_properties(${name}/shard-${i}-of-${ARG_SHARDS} PROPERTIES LABELS ${name} COST ${cost} ENVIRONMENT
        "${fixtures};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ${name} COST ${cost} ENVIRONMENT "${fixtures}")
  endif()
endfunction()

# tq_m68k_binary(TARGET OUT SRC CPUFLAG): assemble SRC with GNU as for m68k and turn it into a flat binary.
find_program(TQ_M68K_AS m68k-linux-gnu-as)
find_program(TQ_M68K_OBJCOPY m68k-linux-gnu-objcopy)
function(tq_m68k_binary out src cpuflag)
  get_filename_component(base ${out} NAME_WE)
  set(obj ${CMAKE_CURRENT_BINARY_DIR}/${base}.o)
  add_custom_command(OUTPUT ${out}
    COMMAND ${TQ_M68K_AS} ${cpuflag} -I ${CMAKE_CURRENT_SOURCE_DIR} -o ${obj} ${src}
    COMMAND ${TQ_M68K_OBJCOPY} -O binary ${obj} ${out}
    DEPENDS ${src}
    COMMENT "Assembling ${src}")
endfunction()

# tq_game_library(NAME): a folder of translated game code (its subfolders included).
# Its objects are archived into tq_native itself: the runtime's program table names
# the folder's routine groups and the routines use the runtime's accessors, so the
# two form one library and neither links the other. A folder joins by calling this
# from its CMakeLists.txt and naming its groups in native/tq_native_groups.h.
function(tq_game_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(tq_native PRIVATE ${name})
  # No precompiled header: a routine group reads only the runtime's own small headers and a
  # few C headers, which parse in less time than a precompiled header of them takes to load.
  # Keep containers and <iterator> out of the headers the groups include (std::size comes
  # from <array>).

  # The ThreadSanitizer tree checks the threaded parts (sound module, host). The translated
  # routines run on the emulation thread alone, and uninstrumented code is no harm to the
  # sanitizer there, so they build quickly; -O1 keeps the warnings that need data flow.
  if(TQ_TSAN AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${name} PRIVATE -O1 -g0 -fno-sanitize=all)
  endif()
  # The sanitizer tree keeps both sanitizers on the routines but does not optimise them: at
  # -O2 they are about half of its whole build, at -O0 a quarter of that. The tests spend
  # their time in the kit's snapshots and comparisons, not in a routine's own steps.
  if(TQ_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${name} PRIVATE -O0)
  endif()
endfunction()
