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

# tq_test_sources(TARGET PCH): test code is built for build speed. The tests are most of
# what CI compiles, while the time they run is spent in the program's own code, which keeps
# the sanitizers so the tests check what ships.
# A Debug build keeps the usual flags, for stepping through a test. PCH is the target of
# tq_test_pch whose precompiled header the target includes.
function(tq_test_sources target pch)
  tq_test_flags(${target})
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# The flags of test code, the same for a precompiled header and the targets that load it.
function(tq_test_flags target)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O0 -g0)
    # The sanitizers watch the program's code, which keeps them; instrumenting the tests'
    # own bodies, hundreds of large generated functions, costs a third of their build.
    if(TQ_SANITIZE)
      target_compile_options(${target} PRIVATE -fno-sanitize=all)
    endif()
  endif()
endfunction()

# tq_test_pch(NAME [LIBS ...] [HEADERS ...]): a precompiled header of GoogleTest, the standard
# headers the tests share and HEADERS, for tq_test_sources. Each is built once and shared by
# every test target that names it: building one takes as long as compiling several test
# files. The compiler takes a header only where the macros it was built with are defined
# alike (GoogleTest's own, and SDL's _REENTRANT), so LIBS gives it the usage requirements of
# the libraries its test targets link.
function(tq_test_pch name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// The precompiled header's own translation unit.\n")
  add_library(${name} OBJECT ${src})
  target_link_libraries(${name} PRIVATE GTest::gtest ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  tq_test_flags(${name})
  target_precompile_headers(${name} PRIVATE
    <gtest/gtest.h> <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory>
    <string> <vector> ${ARG_HEADERS})
endfunction()

# tq_test_batches(TARGET SOURCES...): outside Debug builds the test files compile
# TQ_TEST_BATCH at a time (tq_test_batch.cmake says how). Loading the precompiled header is
# most of a test file's compile, so this takes most of the tests' build away. A Debug build
# compiles each file alone, for quick rebuilds while one is being written.
set(TQ_TEST_BATCH 16 CACHE STRING "Test files compiled in one translation unit outside Debug builds")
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

# tq_test_suite(NAME [LIBS ...] [PCH P] [SHARDS N]): one GoogleTest executable from every
# test_*.cpp in the calling folder, with the precompiled header of P (tq_test_pch when none
# is named). CTest runs each test in
# a process of its own, or, with SHARDS, the tests in N processes that share them out: for
# hundreds of short tests the start of a sanitized process costs more than the tests.
# Every test is labelled with its executable's name, so a run can pick the executables it built.
# COST starts the suite's tests ahead of the rest, for a suite much longer than any other test.
# FIRST names tests of the suite that take as long as the rest of a run's tail, which start
# first of all: a fresh tree has no times of its own for CTest to order the tests by.
function(tq_test_suite name)
  cmake_parse_arguments(ARG "" "SHARDS;COST;PCH" "LIBS;FIRST" ${ARGN})
  if(NOT ARG_PCH)
    set(ARG_PCH tq_test_pch)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  tq_test_batches(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tq_test_support GTest::gtest_main Threads::Threads)
  tq_test_sources(${name} ${ARG_PCH})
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
  if(ARG_FIRST)
    # Read by CTest after the list of discovered tests, which it amends.
    set(text "")
    foreach(t ${ARG_FIRST})
      string(APPEND text "set_tests_properties([==[${t}]==] PROPERTIES COST 1000)\n")
    endforeach()
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_first.cmake CONTENT "${text}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
                 ${CMAKE_CURRENT_BINARY_DIR}/${name}_first.cmake)
  endif()
endfunction()

# tq_test_needs(TARGET FILE...): files the tests of TARGET read or run (the program, the
# self-test ROM set), built before its link. Its compiles do not wait for them, as they
# would behind add_dependencies: the program waits for all the game code.
function(tq_test_needs target)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARGN})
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

# tq_game_library(NAME [HOST_MEMORY]): a folder of translated game code (its subfolders included).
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

  # Both sanitizer trees compile the routines alike, so the second takes them from the
  # first's ccache. They reach emulated memory only through the runtime's accessors, whose
  # own checks keep every access inside its page, so AddressSanitizer finds nothing there
  # that they do not; UndefinedBehaviorSanitizer stays, for the 68k arithmetic and array
  # indices. HOST_MEMORY names a folder whose routines also read host memory (the input
  # bytes): in the AddressSanitizer tree it keeps that tree's sanitizers.
  # Not optimised: at -O2 the routines were about half of that tree's build, at -O0 a
  # quarter of that, and the tests spend their time in the kit's snapshots and
  # comparisons, not in a routine's own steps. The data-flow warnings come from the
  # release build.
  cmake_parse_arguments(ARG "HOST_MEMORY" "" "" ${ARGN})
  if(TQ_COVERAGE)
    # Unoptimised, so each condition of the source keeps its own branch.
    target_compile_options(${name} PRIVATE --coverage -O0)
  endif()
  if((TQ_SANITIZE OR TQ_TSAN) AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    if(TQ_SANITIZE AND ARG_HOST_MEMORY)
      target_compile_options(${name} PRIVATE -O0)
    else()
      set_target_properties(${name} PROPERTIES TQ_OWN_SANITIZERS ON)
      target_compile_options(${name} PRIVATE
        -fsanitize=undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O0)
    endif()
  endif()
endfunction()
