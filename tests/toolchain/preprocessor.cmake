# The `cpp` wrapper, run as the build pipeline runs it.
if(TARGET cpp)
  corvida_add_test(cpp_wrapper_test ${CMAKE_CURRENT_LIST_DIR}/cpp_wrapper_test.cpp)
  target_link_libraries(cpp_wrapper_test PRIVATE cpp_wrapper)
  target_compile_definitions(cpp_wrapper_test PRIVATE
    CORVIDA_CPP_EXECUTABLE="$<TARGET_FILE:cpp>"
    CORVIDA_RUNTIME_HEADERS="${PROJECT_SOURCE_DIR}/runtime/include")
  add_dependencies(cpp_wrapper_test cpp)
endif()
