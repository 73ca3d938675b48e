# The portable core of ZenqoCapture: geometry, models and rules with no
# windows.h, built on every platform and unit-tested natively. Code includes
# it as "core/<name>.h".
add_library(capture_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/rect_tracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/line_tracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/hover_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/magnifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/cursors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/mosaic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/elements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/drawing_tool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/text_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/toolbar_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/capture_state.cpp)
target_include_directories(capture_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})

# Table tests of the core, natively and (cheaply) as a Windows program too.
zq_add_test(capture_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/core/tracker_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core/line_tracker_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core/elements_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core/drawing_tool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core/mosaic_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core/layout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/core/model_test.cpp
  LIBS capture_core
  TIMEOUT 120)

# libFuzzer programs (preset native-fuzz; `./run fuzz`).
zq_add_fuzzer(capture_tracker SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/fuzz/capture_tracker_fuzz.cpp LIBS capture_core)
zq_add_fuzzer(capture_mosaic SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/fuzz/capture_mosaic_fuzz.cpp LIBS capture_core)
