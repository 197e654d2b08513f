# Writes OUT, one translation unit that compiles the test files SOURCES (a list) together.
# Run as a build step: cmake -DOUT=... -DSOURCES=a|b -DID=... -P tq_test_batch.cmake
#
# A test file costs little to compile next to the precompiled header it loads, so several
# share one compile. Each file goes into a namespace of its own, where its local helpers and
# using-directives cannot meet the others'. Every header the files include comes first, at
# file scope: by the time a file is included its own #include lines find them done.
string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(includes "")
foreach(src IN LISTS SOURCES)
  get_filename_component(dir "${src}" DIRECTORY)
  file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      # A file's own folder comes first for a quoted name, as the compiler looks.
      if(EXISTS "${dir}/${CMAKE_MATCH_1}")
        set(line "#include \"${dir}/${CMAKE_MATCH_1}\"")
      else()
        set(line "#include \"${CMAKE_MATCH_1}\"")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*(<[^>]+>)")
      set(line "#include ${CMAKE_MATCH_1}")
    endif()
    list(APPEND includes "${line}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES includes)
list(JOIN includes "\n" text)
string(APPEND text "\n")
set(n 0)
foreach(src IN LISTS SOURCES)
  string(APPEND text "\nnamespace ${ID}_${n} {\n#include \"${src}\"\n}\n")
  math(EXPR n "${n} + 1")
endforeach()
# Rewritten only when it changes, so an edit that keeps the includes rebuilds through the
# compiler's own dependency on the included test file.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
