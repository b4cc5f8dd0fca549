# The C compiler: unit tests run in-process; programs go through GNU cpp, the compiler, the
# assembler and the simulator.
if(TARGET lcc_lib AND TARGET cpp_wrapper AND TARGET mipsasm AND TARGET mipsvm)
  add_library(lcc_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/lcc/run_program.cpp)
  target_include_directories(lcc_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/lcc)
  target_link_libraries(lcc_test_support PUBLIC lcc_lib cpp_wrapper mipsasm mipsvm test_support)
  target_compile_definitions(lcc_test_support PRIVATE
    CORVIDA_RUNTIME_HEADERS="${PROJECT_SOURCE_DIR}/runtime/include")

  add_executable(lcc_run_c ${CMAKE_CURRENT_LIST_DIR}/lcc/run_c.cpp)
  target_link_libraries(lcc_run_c PRIVATE lcc_test_support)
endif()

if(TARGET lcc_test_support)
  corvida_add_test(lcc_tests ${CMAKE_CURRENT_LIST_DIR}/lcc/compiler_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/long_long_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/faults_test.cpp ${CMAKE_CURRENT_LIST_DIR}/lcc/dialect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/link_test.cpp ${CMAKE_CURRENT_LIST_DIR}/lcc/node_list_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/early_code_test.cpp ${CMAKE_CURRENT_LIST_DIR}/lcc/inlining_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/shared_loads_test.cpp ${CMAKE_CURRENT_LIST_DIR}/lcc/volatile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/peephole_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/values_across_calls_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/constant_propagation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/loop_invariants_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/common_subexpressions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lcc/address_forwarding_test.cpp)
  target_link_libraries(lcc_tests PRIVATE lcc_test_support)
  # the differential suite's programs, whose code some tests inspect
  target_compile_definitions(lcc_tests PRIVATE
    CORVIDA_TEST_PROGRAMS="${CMAKE_CURRENT_LIST_DIR}/programs")
  # programs link with the runtime library of this build
  if(TARGET runtime_library)
    add_dependencies(lcc_tests runtime_library)
  endif()
endif()

if(TARGET lcc_tests)
  target_sources(lcc_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/lcc/floating_test.cpp)
endif()
