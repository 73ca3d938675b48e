# Tests of Findwell's core (tables per behaviour); the label markup of the
# highlight is read back with the skin kit's own markup reader. Included by
# workspace_search/CMakeLists.txt after core.cmake. They run natively and on
# both Windows builds (under wine), for the 16-bit wchar_t and the 32-bit
# shipping build.
zq_add_test(findwell_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/addresses_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/answers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/formatting_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json_read_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_logic_test.cpp
  LIBS findwell_core zq_skinkit_core
  TIMEOUT 120)

# libFuzzer programs for the answer readers (preset native-fuzz; `./run fuzz`).
get_filename_component(_fw_fuzz_dir ${CMAKE_CURRENT_LIST_DIR}/../fuzz ABSOLUTE)
if(EXISTS ${_fw_fuzz_dir}/fuzz.cmake)
  include(${_fw_fuzz_dir}/fuzz.cmake)
endif()

# The addresses and readers against the mock workspace service (python, real
# HTTP on a free loopback port). Plain native builds only, like the mock's own
# test: the service runs in the host's python.
get_filename_component(_fw_mock ${CMAKE_CURRENT_LIST_DIR}/../../mock/workspace_service.py ABSOLUTE)
if(ZQ_BUILD_TESTS AND NOT WIN32 AND NOT ZQ_SANITIZE AND NOT ZQ_FUZZ AND EXISTS ${_fw_mock})
  find_program(ZQ_FW_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT ZQ_FW_PYTHON3)
    find_program(ZQ_FW_PYTHON3 NAMES python3 REQUIRED)
  endif()
  zq_add_test(findwell_core_service_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_test.cpp
    LIBS findwell_core zq::curl
    TIMEOUT 180)
  target_compile_definitions(findwell_core_service_test PRIVATE
    FINDWELL_MOCK_SERVICE="${_fw_mock}" FINDWELL_PYTHON="${ZQ_FW_PYTHON3}")
endif()
