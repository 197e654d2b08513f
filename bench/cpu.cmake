# cpu_bench: the interpreter core on a compiled-C workload, flat memory.
find_program(TQ_M68K_GCC m68k-linux-gnu-gcc)
if(TQ_M68K_GCC)
  set(cpu_workloads)
  foreach(model 68000 68020)
    set(elf ${CMAKE_CURRENT_BINARY_DIR}/cpu_workload_${model}.elf)
    set(bin ${CMAKE_CURRENT_BINARY_DIR}/cpu_workload_${model}.bin)
    add_custom_command(OUTPUT ${bin}
      COMMAND ${TQ_M68K_GCC} -m${model} -O2 -ffreestanding -nostdlib -fno-builtin -fno-reorder-functions
              -Wl,-N -Wl,--build-id=none -Wl,-Ttext=0x1000 -Wl,-e,_start -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments -o ${elf}
              ${CMAKE_CURRENT_SOURCE_DIR}/cpu_workload_crt.s ${CMAKE_CURRENT_SOURCE_DIR}/cpu_workload.c -lgcc
      COMMAND ${TQ_M68K_OBJCOPY} -O binary ${elf} ${bin}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cpu_workload_crt.s ${CMAKE_CURRENT_SOURCE_DIR}/cpu_workload.c
      COMMENT "Compiling the ${model} cpu benchmark workload")
    list(APPEND cpu_workloads ${bin})
  endforeach()
  add_custom_target(cpu_workloads DEPENDS ${cpu_workloads})
  add_executable(cpu_bench ${CMAKE_CURRENT_SOURCE_DIR}/cpu_bench.cpp)
  target_link_libraries(cpu_bench PRIVATE tq_cpu)
  target_compile_definitions(cpu_bench PRIVATE TQ_CPU_WORKLOAD_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_dependencies(cpu_bench cpu_workloads)
endif()
