# Windows tests of Pictoscope, run under wine64: a host program that loads
# Pictoscope.dll by its file name, as the browser does, and drives the real
# window with real input.
if(NOT ZQ_BUILD_TESTS)
  return()
endif()

# The browser stand-in for the SVG page: records its command line.
add_executable(pictoscope_cmdline_recorder WIN32 ${CMAKE_CURRENT_LIST_DIR}/cmdline_recorder.cpp)
set_target_properties(pictoscope_cmdline_recorder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

zq_add_test(pictoscope_viewer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/viewer_test.cpp ${CMAKE_CURRENT_LIST_DIR}/buttons_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/big_picture_test.cpp ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/msaa_test.cpp
  LIBS zq_win_testkit zq_common gdiplus ole32 shell32 user32 gdi32 advapi32
  LABELS image_viewer
  TIMEOUT 400)
target_include_directories(pictoscope_viewer_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(pictoscope_viewer_test PRIVATE PICTOSCOPE_TEST_PORT=${ZQ_TEST_PORT})
add_dependencies(pictoscope_viewer_test Pictoscope pictoscope_cmdline_recorder)
# The pictures the host answers with, beside the test program.
add_custom_command(TARGET pictoscope_viewer_test POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/pictures ${CMAKE_BINARY_DIR}/tests/pictoscope_pictures)
