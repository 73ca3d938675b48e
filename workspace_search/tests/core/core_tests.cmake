# Native tests of Findwell's core (tables per behaviour); the label markup of
# the highlight is read back with the skin kit's own markup reader. Included
# by workspace_search/CMakeLists.txt after core.cmake.
if(NOT WIN32)
  zq_add_test(findwell_core_test
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/addresses_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/answers_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/formatting_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/json_read_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/window_logic_test.cpp
    LIBS findwell_core zq_skinkit_core
    TIMEOUT 120)
endif()

# libFuzzer programs for the answer readers (preset native-fuzz; `./run fuzz`).
get_filename_component(_fw_fuzz_dir ${CMAKE_CURRENT_LIST_DIR}/../fuzz ABSOLUTE)
if(EXISTS ${_fw_fuzz_dir}/fuzz.cmake)
  include(${_fw_fuzz_dir}/fuzz.cmake)
endif()
