# The mock workspace service's own tests, as one ctest entry of the native
# preset (the service is plain python on the host; the sanitizer, fuzz and
# Windows presets have nothing of it to check). Included by
# workspace_search/CMakeLists.txt.
if(ZQ_BUILD_TESTS AND NOT WIN32 AND NOT ZQ_SANITIZE AND NOT ZQ_FUZZ)
  # The system python carries PIL (setup installs it), which the service uses
  # to make its pictures and the tests to decode them.
  find_program(ZQ_MOCK_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT ZQ_MOCK_PYTHON3)
    find_program(ZQ_MOCK_PYTHON3 NAMES python3 REQUIRED)
  endif()
  # No port is given: the test takes free ones, so it can run beside every
  # fixture on the build's ZQ_TEST_PORT.
  add_test(NAME workspace_mock_service_test
           COMMAND ${ZQ_MOCK_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/test_workspace_service.py)
  set_tests_properties(workspace_mock_service_test PROPERTIES TIMEOUT 180 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endif()
