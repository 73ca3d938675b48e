# The window and the program under wine (needs the skin kit library).
if(NOT ZQ_BUILD_TESTS)
  return()
endif()
zq_add_test(fixbrowser_window_tests
  SOURCES tests/window_test.cpp win/fixbrowser.rc
  LIBS fixbrowser_ui zq_win_testkit gdiplus
  LABELS repair_tool TIMEOUT 300)
zq_add_skin(fixbrowser_window_tests ${CMAKE_CURRENT_SOURCE_DIR}/skin 101)
add_dependencies(fixbrowser_window_tests fixbrowser_cmdline_recorder ZenqoFixBrowser)
set_target_properties(fixbrowser_window_tests PROPERTIES CROSSCOMPILING_EMULATOR ${_rt_sandbox})

# Screenshot helper for the demo script.
add_executable(fixbrowser_screenshot tests/screenshot_tool.cpp)
target_link_options(fixbrowser_screenshot PRIVATE -municode)
target_link_libraries(fixbrowser_screenshot PRIVATE zq_common gdiplus gdi32 user32)
set_target_properties(fixbrowser_screenshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
