# Shared settings for the project's own targets.

# Warnings as errors on our code only.
function(ptl_defaults target)
  # GCC 12 gives false -Wrestrict alarms on std::string at -O3 (its bug 105329).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-restrict)
endfunction()

# ptl_library(name DIR dir [DEPS ...]): a static library of every .cpp in dir (not its tests/).
function(ptl_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  # Headers are sources too, so that classes with signals get their meta-object code.
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  ptl_defaults(${name})
endfunction()

# ptl_tests(name DIR dir DEPS ... [QT]): one GoogleTest program of every .cpp in dir/tests.
# With QT its main makes the QApplication that window tests need (offscreen by default).
function(ptl_tests name)
  if(NOT PTL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE ptl_qt_test_main Qt6::Test)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  ptl_defaults(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;PTL_ARTIFACT_DIR=${PROJECT_BINARY_DIR}/artifacts")
endfunction()
