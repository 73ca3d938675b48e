# Findwell under wine64: a host program that loads Findwell.dll by file name
# (fetchwell.dll beside it in bin/) and drives the dialog against the mock
# workspace service, started once as a fixture on ZQ_TEST_PORT + 30.
find_program(FINDWELL_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT FINDWELL_PYTHON3)
  find_program(FINDWELL_PYTHON3 NAMES python3 REQUIRED)
endif()
math(EXPR FINDWELL_MOCK_PORT "${ZQ_TEST_PORT} + 30")
set(_fw_mock ${CMAKE_CURRENT_SOURCE_DIR}/mock/workspace_service.py)
set(_fw_mock_state ${CMAKE_CURRENT_BINARY_DIR}/mock_service)
add_test(NAME findwell_mock_start
         COMMAND ${FINDWELL_PYTHON3} ${_fw_mock} start --port ${FINDWELL_MOCK_PORT} --state-dir ${_fw_mock_state})
add_test(NAME findwell_mock_stop COMMAND ${FINDWELL_PYTHON3} ${_fw_mock} stop --state-dir ${_fw_mock_state})
set_tests_properties(findwell_mock_start PROPERTIES FIXTURES_SETUP findwell_mock ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
set_tests_properties(findwell_mock_stop PROPERTIES FIXTURES_CLEANUP findwell_mock)

set(_fw_artifacts ${CMAKE_BINARY_DIR}/artifacts/workspace_search)
file(MAKE_DIRECTORY ${_fw_artifacts})
string(REPLACE "/" "\\" _fw_artifacts_win "Z:${_fw_artifacts}")
set(_fw_env "ZQ_MOCK_PORT=${FINDWELL_MOCK_PORT};ZQ_ARTIFACT_DIR=${_fw_artifacts_win}")

zq_add_test(findwell_dialog_test
  SOURCES tests/dialog_test.cpp tests/host_support.cpp
  LIBS zq_win_testkit zq_common zq::jsoncpp zq::curl gdiplus gdi32 user32 shell32
  FIXTURES findwell_mock
  TIMEOUT 300
  LABELS workspace_search
  ENVIRONMENT "${_fw_env}")
target_include_directories(findwell_dialog_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include)
add_dependencies(findwell_dialog_test Findwell fetchwell)
set_property(TEST findwell_dialog_test APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=Dialog.*")

# fetchwell.dll missing, or missing one export: the same program in a process
# of its own each, with Findwell.dll copied into a folder beside the fetchwell
# under test (none; one that forwards every export but set_post_data, which
# Findwell never calls; one without set_call_back, which it needs).
foreach(_fw_variant no_post_data no_call_back)
  add_library(findwell_test_fetchwell_${_fw_variant} SHARED tests/fetchwell_forwarder.c tests/fetchwell_${_fw_variant}.def)
  set_target_properties(findwell_test_fetchwell_${_fw_variant} PROPERTIES
    OUTPUT_NAME fetchwell PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fetchwell_${_fw_variant}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fetchwell_${_fw_variant}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fetchwell_${_fw_variant})
  add_dependencies(findwell_dialog_test findwell_test_fetchwell_${_fw_variant})
endforeach()
foreach(_fw_variant none no_post_data no_call_back)
  if(_fw_variant STREQUAL "none")
    set(_fw_name findwell_no_fetchwell_test)
  else()
    set(_fw_name findwell_fetchwell_${_fw_variant}_test)
  endif()
  add_test(NAME ${_fw_name} COMMAND findwell_dialog_test --gtest_color=no --gtest_filter=PartialFetchwell.*)
  set_tests_properties(${_fw_name} PROPERTIES
    FIXTURES_REQUIRED findwell_mock TIMEOUT 120 LABELS workspace_search
    ENVIRONMENT "${_fw_env};FINDWELL_TEST_FETCHWELL=${_fw_variant}")
endforeach()

# The window at 200 %: a private copy of a prefix set to 192 dpi, on an Xvfb
# of its own that is tall enough for the expanded window.
add_test(NAME findwell_dpi200_test
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine-dpi200.sh $<TARGET_FILE:findwell_dialog_test> --gtest_color=no
          --gtest_filter=Dialog.OpensCollapsed*:Dialog.EveryCategory*:Dialog.Avatars*)
set_tests_properties(findwell_dpi200_test PROPERTIES
  FIXTURES_REQUIRED findwell_mock TIMEOUT 240 LABELS workspace_search ENVIRONMENT "${_fw_env}")
