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

# ptl_testing(lib): `lib`_testing, the library's helpers for tests (the .cpp of the current folder's
# testing/), such as its reset between tests. Test programs and the window walk link it; no program
# that ships does.
function(ptl_testing lib)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/testing/*.h)
  add_library(${lib}_testing STATIC ${sources})
  target_link_libraries(${lib}_testing PUBLIC ${lib})
  ptl_defaults(${lib}_testing)
endfunction()

# ptl_tests(name DIR dir DEPS ... [QT] [SCREEN json]): one GoogleTest program of every .cpp in
# dir/tests. With QT its main makes the QApplication that window tests need (offscreen by default);
# SCREEN gives the offscreen platform the screens of a configuration file instead of its own.
function(ptl_tests name)
  if(NOT PTL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "DIR;SCREEN" "DEPS" ${ARGN})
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
  set(platform offscreen)
  if(ARG_SCREEN)
    set(platform "offscreen:configfile=${ARG_SCREEN}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    # One variable only: the discovery passes a property's value on as a list, so a second
    # variable would be lost. Window tests find the artifacts folder through their main.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform}")
endfunction()

# ptl_layer(LIBRARY lib [WINDOWS stem ...]): adds the sources of the current folder to a library
# pair. Files named ..._window / ..._windows, and the stems listed after WINDOWS, go to `lib`, the
# windows; everything else goes to `lib`_core, the postings, rules and figures, which link no Qt
# Widgets and may include no window header (ptl_no_windows). The folder's tests/ join the test
# program of `lib`, or of the set named after TESTS where one library holds several parts, each with
# its own test program.
function(ptl_layer)
  cmake_parse_arguments(ARG "" "LIBRARY;TESTS" "WINDOWS" ${ARGN})
  if(NOT ARG_TESTS)
    set(ARG_TESTS ${ARG_LIBRARY})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(source IN LISTS sources)
    get_filename_component(stem ${source} NAME_WE)
    if(stem MATCHES "_windows?$" OR stem IN_LIST ARG_WINDOWS)
      target_sources(${ARG_LIBRARY} PRIVATE ${source})
    else()
      target_sources(${ARG_LIBRARY}_core PRIVATE ${source})
    endif()
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  set_property(GLOBAL APPEND PROPERTY ${ARG_TESTS}_tests ${tests})
endfunction()

# ptl_no_windows(target): the target's sources cannot include a window. Every window header of
# the tree (platform/windows, ui/, masters/, transactions/, reports/) and Qt Widgets itself is
# shadowed, for this target only, by a header that stops the build naming the header.
function(ptl_no_windows target)
  set(shadow ${PROJECT_BINARY_DIR}/no_windows)
  get_property(written GLOBAL PROPERTY ptl_no_windows_written)
  if(NOT written)
    set(window_headers QtWidgets/qtwidgetsglobal.h)
    foreach(dir platform/windows data ui tablebrowser masters transactions reports)
      if(EXISTS ${PROJECT_SOURCE_DIR}/${dir})
        file(GLOB_RECURSE found RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/${dir}/*.h)
        if(NOT dir STREQUAL "platform/windows")
          list(FILTER found INCLUDE REGEX "_windows?\\.h$")
        endif()
        list(APPEND window_headers ${found})
      endif()
    endforeach()
    foreach(header IN LISTS window_headers)
      set(text "#error \"a posting, rule or figure includes a window header: ${header}\"\n")
      set(old "")
      if(EXISTS ${shadow}/${header})
        file(READ ${shadow}/${header} old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${shadow}/${header} "${text}")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY ptl_no_windows_written TRUE)
  endif()
  target_include_directories(${target} BEFORE PRIVATE ${shadow})
endfunction()

# ptl_layer_tests(name lib [TESTS set] [sources ...]): the test program of every tests/ folder that
# ptl_layer calls gave `lib` (or the test set named after TESTS), with the window test main.
function(ptl_layer_tests name lib)
  if(NOT PTL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TESTS" "" ${ARGN})
  if(NOT ARG_TESTS)
    set(ARG_TESTS ${lib})
  endif()
  get_property(sources GLOBAL PROPERTY ${ARG_TESTS}_tests)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${lib} GTest::gtest GTest::gmock ptl_qt_test_main Qt6::Test)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  ptl_defaults(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    # One variable only: the discovery passes a property's value on as a list, so a second
    # variable would be lost. Window tests find the artifacts folder through their main.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# ptl_server_tests(target): the target's tests once more, on the server store, named "Server."
# and their own name: their fixtures put each data set in a schema of its own on the test server
# (PTL_TEST_STORE=server), and skip, saying why, when there is none (scripts/with_postgres.sh
# runs the tests beside a throw-away one). Tests whose fixture makes no data set run as before.
function(ptl_server_tests target)
  if(NOT PTL_BUILD_TESTS OR NOT TARGET ${target})
    return()
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_PREFIX "Server."
    PROPERTIES ENVIRONMENT "PTL_TEST_STORE=server")
endfunction()

# ptl_one_file_dialog(): stops the configuration when a source outside platform/windows/file_dialog
# builds a file dialog or a file listing of its own, or one outside platform/windows/print_dialog a
# print dialog of its own. Qt's own open and close every file they list to tell its type, which
# drops the process's locks on an open store; ptl::FileDialog does not.
function(ptl_one_file_dialog)
  set(found "")
  foreach(dir platform app ui data masters transactions reports tablebrowser tools lang)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp
         ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(FILTER sources EXCLUDE REGEX "/platform/windows/file_dialog\\.(h|cpp)$")
    list(FILTER sources EXCLUDE REGEX "/tests/|/testing/")
    foreach(source IN LISTS sources)
      file(STRINGS ${source} uses REGEX
           "QFileDialog[ (]|QFileDialog::get|QFileSystemModel|QFileIconProvider|QMimeDatabase")
      if(uses)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
        list(APPEND found ${name})
      endif()
    endforeach()
  endforeach()
  if(found)
    message(FATAL_ERROR "A file dialog or listing of its own in ${found}: use ptl::FileDialog "
                        "(platform/windows/file_dialog.h), which never opens a store's files")
  endif()
  # Qt's print dialog prints to a file typed or chosen in a file dialog of Qt's own.
  set(found "")
  foreach(dir platform app ui data masters transactions reports tablebrowser tools lang)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp
         ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(FILTER sources EXCLUDE REGEX "/platform/windows/print_dialog\\.(h|cpp)$")
    list(FILTER sources EXCLUDE REGEX "/tests/|/testing/")
    foreach(source IN LISTS sources)
      file(STRINGS ${source} uses REGEX "QPrintDialog[ (]|QPageSetupDialog|QPrintPreviewDialog")
      if(uses)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
        list(APPEND found ${name})
      endif()
    endforeach()
  endforeach()
  if(found)
    message(FATAL_ERROR "A print dialog of its own in ${found}: use ptl::PrintDialog "
                        "(platform/windows/print_dialog.h), which never prints to a file")
  endif()
endfunction()
