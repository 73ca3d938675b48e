# The Pictoscope benchmark (bench/image_viewer/run.sh runs it under wine):
# a host program that loads Pictoscope.dll by file name, beside plain GDI+.
if(NOT ZQ_BUILD_TESTS OR NOT TARGET Pictoscope)
  return()
endif()
add_executable(pictoscope_bench ${CMAKE_CURRENT_LIST_DIR}/pictoscope_bench.cpp)
target_include_directories(pictoscope_bench PRIVATE ${PROJECT_SOURCE_DIR}/image_viewer ${PROJECT_SOURCE_DIR})
target_link_libraries(pictoscope_bench PRIVATE gdiplus gdi32 user32 shell32 shlwapi psapi ole32)
set_target_properties(pictoscope_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(pictoscope_bench Pictoscope)
