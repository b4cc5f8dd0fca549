# Random differential programs: tests/toolchain/random_programs/generate.py writes a fully defined
# C program for each seed, at test time into the build folder; gcc's build of it is the reference
# and our toolchain must print the same bytes at -O0 and at the default level.
if(NOT CMAKE_C_COMPILER_ID STREQUAL "GNU")
  message(STATUS "Random differential programs left out: they compare with gcc's build")
  return()
endif()
# The generator needs nothing beyond the distribution's python3.
find_program(CORVIDA_PYTHON3 NAMES python3 HINTS /usr/bin)
if(NOT CORVIDA_PYTHON3)
  message(STATUS "Random differential programs left out: no python3 to generate them")
  return()
endif()
if(NOT (TARGET cpp AND TARGET lcc AND TARGET core AND EXISTS ${PROJECT_SOURCE_DIR}/mipsvm/platform.cpp))
  return()
endif()

corvida_add_test(random_differential_test
  ${CMAKE_CURRENT_LIST_DIR}/random_differential_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/captured_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulated_run.cpp)
target_include_directories(random_differential_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(random_differential_test PRIVATE core mipsasm mipsvm)
target_compile_definitions(random_differential_test PRIVATE
  CORVIDA_CPP_EXECUTABLE="$<TARGET_FILE:cpp>" CORVIDA_LCC_EXECUTABLE="$<TARGET_FILE:lcc>"
  CORVIDA_PYTHON3="${CORVIDA_PYTHON3}" CORVIDA_HOST_CC="${CMAKE_C_COMPILER}"
  CORVIDA_RANDOM_GENERATOR="${CMAKE_CURRENT_LIST_DIR}/random_programs/generate.py")
add_dependencies(random_differential_test cpp lcc)
if(TARGET runtime_library)
  add_dependencies(random_differential_test runtime_library)
endif()
