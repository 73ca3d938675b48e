# The platform-free core of Pictoscope: picture list, geometry, window rules,
# actions. Included by image_viewer/CMakeLists.txt; code includes "core/xxx.h".
set(PICTOSCOPE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(pictoscope_core STATIC
  ${PICTOSCOPE_DIR}/core/byte_buffer.cpp
  ${PICTOSCOPE_DIR}/core/forward.cpp
  ${PICTOSCOPE_DIR}/core/image_page.cpp
  ${PICTOSCOPE_DIR}/core/image_geometry.cpp
  ${PICTOSCOPE_DIR}/core/json_util.cpp
  ${PICTOSCOPE_DIR}/core/orientation.cpp
  ${PICTOSCOPE_DIR}/core/picture_list.cpp
  ${PICTOSCOPE_DIR}/core/pixel_scale.cpp
  ${PICTOSCOPE_DIR}/core/save.cpp
  ${PICTOSCOPE_DIR}/core/viewer_rules.cpp)
target_include_directories(pictoscope_core PUBLIC ${PICTOSCOPE_DIR})
target_link_libraries(pictoscope_core PUBLIC zq::jsoncpp zq_common_portable)

# Native tables, and the same tables on Windows for the 16-bit wchar_t.
zq_add_test(pictoscope_core_test
  SOURCES
    ${PICTOSCOPE_DIR}/tests/core/byte_buffer_test.cpp
    ${PICTOSCOPE_DIR}/tests/core/picture_list_test.cpp
    ${PICTOSCOPE_DIR}/tests/core/geometry_test.cpp
    ${PICTOSCOPE_DIR}/tests/core/rules_test.cpp
    ${PICTOSCOPE_DIR}/tests/core/actions_test.cpp
    ${PICTOSCOPE_DIR}/tests/core/exif_test.cpp
    ${PICTOSCOPE_DIR}/tests/core/pixel_scale_test.cpp
  LIBS pictoscope_core
  TIMEOUT 120)

# libFuzzer programs (preset native-fuzz; `./run fuzz`).
zq_add_fuzzer(pictoscope_description
  SOURCES ${PICTOSCOPE_DIR}/tests/fuzz/description_fuzz.cpp LIBS pictoscope_core)
zq_add_fuzzer(pictoscope_add_face
  SOURCES ${PICTOSCOPE_DIR}/tests/fuzz/add_face_fuzz.cpp LIBS pictoscope_core)
zq_add_fuzzer(pictoscope_exif
  SOURCES ${PICTOSCOPE_DIR}/tests/fuzz/exif_fuzz.cpp LIBS pictoscope_core)
