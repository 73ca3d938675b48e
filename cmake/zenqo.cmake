# Project-wide settings: warnings, output places, dependencies and the test helper.

if(WIN32)
  # Deliverables land in bin/ of the build folder; the C and C++ runtimes are
  # linked in statically so a DLL needs only system DLLs.
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Floating point in SSE registers, as on x86_64: with the x87 default a
    # float kept in an 80-bit register is stepped and compared in extended
    # precision, so Pictoscope's zoom steps and limits differed from the
    # 64-bit build's. A compile option, so a build folder configured before
    # it, or with its own CMAKE_CXX_FLAGS, gets it too.
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
else()
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
endif()

if(ZQ_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ZQ_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# libFuzzer builds (clang): every library gets coverage and sanitizer
# instrumentation; only the fuzz programs link the fuzzer's own main.
option(ZQ_FUZZ "Build the libFuzzer programs (clang only)" OFF)
if(ZQ_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_custom_target(zq_fuzzers)
endif()

# ---- Dependencies, as zq:: targets on every platform ------------------------
find_package(Threads REQUIRED)

if(WIN32)
  find_package(jsoncpp CONFIG REQUIRED)            # static build from the setup cache
  add_library(zq_jsoncpp INTERFACE)
  target_link_libraries(zq_jsoncpp INTERFACE jsoncpp_static)
  find_package(pugixml CONFIG REQUIRED)
  add_library(zq_pugixml INTERFACE)
  target_link_libraries(zq_pugixml INTERFACE pugixml::pugixml)
  find_path(ZQ_CURL_INCLUDE curl/curl.h REQUIRED)
  find_library(ZQ_CURL_LIB NAMES libcurl.a curl REQUIRED)
  add_library(zq_curl INTERFACE)
  target_include_directories(zq_curl INTERFACE ${ZQ_CURL_INCLUDE})
  target_compile_definitions(zq_curl INTERFACE CURL_STATICLIB)
  target_link_libraries(zq_curl INTERFACE ${ZQ_CURL_LIB} ws2_32 crypt32 bcrypt secur32 iphlpapi wldap32)
  find_library(ZQ_ZLIB_LIB NAMES libz.a z REQUIRED)
  find_path(ZQ_MINIZIP_INCLUDE minizip/unzip.h REQUIRED)
  find_library(ZQ_MINIZIP_LIB NAMES libminizip.a REQUIRED)
  add_library(zq_minizip INTERFACE)
  target_include_directories(zq_minizip INTERFACE ${ZQ_MINIZIP_INCLUDE})
  target_link_libraries(zq_minizip INTERFACE ${ZQ_MINIZIP_LIB} ${ZQ_ZLIB_LIB})
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ZQ_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
  pkg_check_modules(ZQ_CURLPC REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(ZQ_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
  pkg_check_modules(ZQ_MINIZIPPC REQUIRED IMPORTED_TARGET minizip)
  add_library(zq_jsoncpp INTERFACE)
  target_link_libraries(zq_jsoncpp INTERFACE PkgConfig::ZQ_JSONCPP)
  add_library(zq_curl INTERFACE)
  target_link_libraries(zq_curl INTERFACE PkgConfig::ZQ_CURLPC)
  add_library(zq_pugixml INTERFACE)
  target_link_libraries(zq_pugixml INTERFACE PkgConfig::ZQ_PUGIXML)
  # Debian's minizip.pc points at include/minizip; code includes <minizip/unzip.h>.
  add_library(zq_minizip INTERFACE)
  target_link_libraries(zq_minizip INTERFACE PkgConfig::ZQ_MINIZIPPC)
endif()
add_library(zq::jsoncpp ALIAS zq_jsoncpp)
add_library(zq::curl ALIAS zq_curl)
add_library(zq::pugixml ALIAS zq_pugixml)
add_library(zq::minizip ALIAS zq_minizip)

# ---- Tests ------------------------------------------------------------------
if(ZQ_BUILD_TESTS)
  # GoogleTest from the sources Debian ships, built with this preset's
  # compiler and sanitizer flags.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)

  if(WIN32)
    # Each Windows test program runs under wine64 through this wrapper
    # (shared prefix and Xvfb display, prepared by ./run test).
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh)
  endif()
endif()

# zq_add_test(<name> SOURCES ... [LIBS ...] [FIXTURES ...] [TIMEOUT s] [LABELS ...])
# One test program and one ctest entry; a program runs all its cases in one
# process, which matters under wine where each start costs time.
function(zq_add_test name)
  if(NOT ZQ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;FIXTURES;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(WIN32)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The i686 build's tests run under emulation (scripts/test-i686.sh), two
    # to three times slower: the limit is for a hang, not a measure of speed.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
endfunction()

# zq_add_fuzzer(<name> SOURCES <dir>/<name>_fuzz.cpp ... [LIBS ...])
# The libFuzzer program <name>_fuzz in fuzz/ of the build folder, built only
# with ZQ_FUZZ=ON (preset native-fuzz) and collected under the target
# zq_fuzzers. Its seed corpus is <dir>/corpus/<name>; the path is written to
# fuzz/<name>_fuzz.seeds for `./run fuzz`.
function(zq_add_fuzzer name)
  if(NOT ZQ_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_fuzz ${F_SOURCES})
  target_link_libraries(${name}_fuzz PRIVATE ${F_LIBS})
  # FUZZ_CHECK, shared by every fuzz program.
  target_include_directories(${name}_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/common/testing)
  target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(zq_fuzzers ${name}_fuzz)
  list(GET F_SOURCES 0 first)
  get_filename_component(dir ${first} DIRECTORY)
  get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}_fuzz.seeds "${dir}/corpus/${name}\n")
endfunction()
