# Windows tests of the repair tool. Each program runs in a throwaway wine
# prefix of its own (tests/wine-sandbox.sh), since the repairs really change
# the registry, the desktop and the profile.
if(NOT ZQ_BUILD_TESTS)
  return()
endif()

set(_rt_sandbox ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine-sandbox.sh)

# The browser stand-in that records how it was started.
add_executable(fixbrowser_cmdline_recorder WIN32 tests/cmdline_recorder.cpp)
set_target_properties(fixbrowser_cmdline_recorder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

zq_add_test(fixbrowser_registry_tests
  SOURCES tests/registry_test.cpp
  LIBS fixbrowser_repairs
  LABELS repair_tool TIMEOUT 240)
zq_add_test(fixbrowser_repairs_tests
  SOURCES tests/repairs_test.cpp
  LIBS fixbrowser_repairs
  LABELS repair_tool TIMEOUT 240)
add_dependencies(fixbrowser_repairs_tests fixbrowser_cmdline_recorder)

foreach(t fixbrowser_registry_tests fixbrowser_repairs_tests)
  set_target_properties(${t} PROPERTIES CROSSCOMPILING_EMULATOR ${_rt_sandbox})
endforeach()
