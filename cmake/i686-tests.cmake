# The i686 test list: which Windows tests of the win32 (shipping) build run
# under the i686 runner (scripts/setup-i686.sh: wine's 32-bit side under
# qemu's i386 emulator), and why the others stay on wine64 (preset win64).
# Included by the top-level CMakeLists.txt for the win32 preset; ctest reads
# the list from CTestCustom.cmake in the build folder.

set(ZQ_WINE64_ONLY_TESTS
  # A 192-DPI screen and a second monitor are layouts of their own (a private
  # Xvfb shaped by xrandr, a prefix at 192 dpi); the window code they check
  # is the same on both targets, and the runner's prefix is at 96 dpi.
  capture_dpi_tests            # 192 DPI
  capture_two_monitor_tests    # a second monitor left of the primary
  findwell_dpi200_test         # 192 DPI
)

list(JOIN ZQ_WINE64_ONLY_TESTS " " _zq_ignore)
file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
  "# Written by cmake/i686-tests.cmake: these tests run on wine64 only.\n"
  "set(CTEST_CUSTOM_TESTS_IGNORE ${_zq_ignore})\n")
