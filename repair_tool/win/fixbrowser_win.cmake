# Windows side of the repair tool: the repairs (no skin kit), the window,
# the program, and the tests that run under wine64.

add_library(fixbrowser_repairs STATIC
  win/registry_utils.cpp
  win/repairs.cpp
  win/wnd_shadow.cpp)
target_include_directories(fixbrowser_repairs PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(fixbrowser_repairs PUBLIC fixbrowser_core zq_common ole32 shell32 uuid gdi32 user32 advapi32)

include(${CMAKE_CURRENT_SOURCE_DIR}/tests/wine_tests.cmake)

# The window needs the skin kit's Windows library; until it is built as one,
# only the repairs and their tests are built.
get_target_property(_rt_skinkit_type zq_skinkit TYPE)
if(NOT _rt_skinkit_type MATCHES "STATIC_LIBRARY|SHARED_LIBRARY")
  message(STATUS "repair_tool: skin kit library not available yet; window and program skipped")
  return()
endif()

add_library(fixbrowser_ui STATIC win/main_frame.cpp)
target_link_libraries(fixbrowser_ui PUBLIC fixbrowser_repairs zq_common zq_skinkit)

# The program: a thin entry over the library, with the icon, the manifest and
# the skin package (zip resource 101).
add_executable(ZenqoFixBrowser WIN32 win/main.cpp win/fixbrowser.rc)
target_link_libraries(ZenqoFixBrowser PRIVATE fixbrowser_ui)
zq_add_skin(ZenqoFixBrowser ${CMAKE_CURRENT_SOURCE_DIR}/skin 101)

include(${CMAKE_CURRENT_SOURCE_DIR}/tests/window_tests.cmake)
