# ZenqoCapture under wine64: a host program of ours loads the DLL by file
# name and drives the capture with real input.
zq_add_test(capture_host_tests
  SOURCES tests/capture_test.cpp tests/capture_host.cpp
  LIBS zenqo_capture_headers zq_win_testkit gdiplus gdi32 user32
  LABELS screen_capture TIMEOUT 400)
add_dependencies(capture_host_tests ZenqoCapture)

# The same host on screen layouts of its own (a private Xvfb and prefix per
# run, see tests/wine-layout.sh): 192 DPI with the high-DPI flag, and two
# monitors with the virtual screen starting left of the primary one.
set(_zc_layout ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine-layout.sh)
zq_add_test(capture_dpi_tests
  SOURCES tests/capture_dpi_test.cpp tests/capture_host.cpp
  LIBS zenqo_capture_headers zq_win_testkit gdiplus gdi32 user32
  LABELS screen_capture TIMEOUT 400)
add_dependencies(capture_dpi_tests ZenqoCapture)
set_target_properties(capture_dpi_tests PROPERTIES CROSSCOMPILING_EMULATOR "${_zc_layout};dpi192")

add_test(NAME capture_two_monitor_tests
  COMMAND ${_zc_layout} twomon $<TARGET_FILE:capture_host_tests> --gtest_color=no
          --gtest_filter=*Gestures*:*Tools*)
set_tests_properties(capture_two_monitor_tests PROPERTIES TIMEOUT 400 LABELS screen_capture SKIP_RETURN_CODE 77)
