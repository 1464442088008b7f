# ferro_library(NAME DEPS dep...)
#
# Builds the library NAME from every *.cpp of the calling folder, leaving out
# *_test.cpp and main.cpp, and, when the folder has tests, the test program
# NAME_tests from its *_test.cpp files. New files are picked up without
# editing any CMakeLists.txt.
function(ferro_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources "")
  set(tests "")
  foreach(src IN LISTS all_sources)
    get_filename_component(base ${src} NAME)
    if(base MATCHES "_test\\.cpp$")
      list(APPEND tests ${src})
    elseif(NOT base STREQUAL "main.cpp")
      list(APPEND sources ${src})
    endif()
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    ferro_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(tests AND FERRO_TESTS)
    add_executable(${name}_tests ${tests})
    ferro_warnings(${name}_tests)
    set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_tests PRIVATE
      FERRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      FERRO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8")
  endif()
endfunction()
