# Differential suite: every program under programs/ and every bundled example is built three ways
# and must print the same bytes each way:
#   - host compiler and the host's C library (the reference),
#   - host compiler and our runtime headers (checks the library natively, under the sanitizers
#     in a sanitizer build),
#   - our cpp and lcc, our assembler, run on the platform simulator.
# A folder under programs/ is one program of several files.
#
# The reference is gcc's build: the programs use its extensions as our compiler takes them, and
# their build options are its own. With another host compiler the suite is left out.
if(NOT CMAKE_C_COMPILER_ID STREQUAL "GNU")
  message(STATUS "Differential suite left out: it compares with gcc's build of each program")
  return()
endif()

file(GLOB diff_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/programs/*.c
  ${PROJECT_SOURCE_DIR}/examples/*.c)
file(GLOB diff_folders LIST_DIRECTORIES true CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/programs/*)
foreach(folder IN LISTS diff_folders)
  if(IS_DIRECTORY ${folder})
    list(APPEND diff_sources ${folder})
  endif()
endforeach()

set(diff_entries "")
foreach(source IN LISTS diff_sources)
  get_filename_component(name ${source} NAME_WE)
  set(files ${source})
  if(IS_DIRECTORY ${source})
    file(GLOB files CONFIGURE_DEPENDS ${source}/*.c)
  endif()

  # The programs compare signed with unsigned operands and wrap signed values on purpose, to check
  # the usual conversions and the target's two's complement arithmetic: the host must wrap too.
  set(dialect_options -fwrapv -Wno-sign-compare -Wno-overflow)
  # Programs written in the style of C89 would only warn the host compiler about it.
  if(name MATCHES "^c89")
    list(APPEND dialect_options -w)
  endif()

  add_executable(diff_libc_${name} ${files})
  target_compile_options(diff_libc_${name} PRIVATE ${dialect_options})
  target_include_directories(diff_libc_${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/host_shim)
  # The host's math.h functions live in libm.
  target_link_libraries(diff_libc_${name} PRIVATE m)
  # The programs truncate on purpose to check the library's bounds.
  target_compile_options(diff_libc_${name} PRIVATE -Wno-format-truncation
    -Wno-stringop-truncation)
  set_target_properties(diff_libc_${name} PROPERTIES
    OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/diff_libc)

  add_executable(diff_runtime_${name} ${files})
  target_include_directories(diff_runtime_${name} PRIVATE ${PROJECT_SOURCE_DIR}/runtime/include)
  target_compile_definitions(diff_runtime_${name} PRIVATE __CORVIDA_HOST__)
  # No host headers; and the library's own memcpy/memset loops must stay loops, not calls to
  # themselves.
  target_compile_options(diff_runtime_${name} PRIVATE -nostdinc -ffreestanding
    -fno-tree-loop-distribute-patterns -Wno-unused-function ${dialect_options})
  if(name MATCHES "^c89")
    # main that ends without a return: only a hosted main returns 0 there
    target_compile_options(diff_runtime_${name} PRIVATE -fhosted -fno-builtin)
  endif()
  set_target_properties(diff_runtime_${name} PROPERTIES
    OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/diff_runtime)

  string(APPEND diff_entries
    "{\"${name}\", \"${source}\", \"$<TARGET_FILE:diff_libc_${name}>\", "
    "\"$<TARGET_FILE:diff_runtime_${name}>\"},\n")
  list(APPEND diff_targets diff_libc_${name} diff_runtime_${name})
endforeach()

file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/diff_programs.inc CONTENT "${diff_entries}")

corvida_add_test(differential_test
  ${CMAKE_CURRENT_LIST_DIR}/differential_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/captured_run.cpp)
target_include_directories(differential_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR}
  ${CMAKE_CURRENT_LIST_DIR})
add_dependencies(differential_test ${diff_targets})

# The simulated side joins once the compiler and the simulator are built here.
if(TARGET cpp AND TARGET lcc AND TARGET core AND EXISTS ${PROJECT_SOURCE_DIR}/mipsvm/platform.cpp)
  target_sources(differential_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/simulated_run.cpp)
  target_link_libraries(differential_test PRIVATE core mipsasm mipsvm)
  target_compile_definitions(differential_test PRIVATE CORVIDA_HAVE_SIMULATED_SIDE
    CORVIDA_CPP_EXECUTABLE="$<TARGET_FILE:cpp>" CORVIDA_LCC_EXECUTABLE="$<TARGET_FILE:lcc>")
  add_dependencies(differential_test cpp lcc)
  if(TARGET runtime_library)
    add_dependencies(differential_test runtime_library)
  endif()
endif()
