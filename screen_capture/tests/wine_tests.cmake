# ZenqoCapture under wine64: a host program of ours loads the DLL by file
# name and drives the capture with real input.
zq_add_test(capture_host_tests
  SOURCES tests/capture_test.cpp tests/capture_host.cpp
  LIBS zenqo_capture_headers gdiplus gdi32 user32
  LABELS screen_capture TIMEOUT 400)
add_dependencies(capture_host_tests ZenqoCapture)
