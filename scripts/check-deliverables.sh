#!/usr/bin/env bash
# Static checks of the Windows deliverables, for both targets: the machine
# type, the exact export table, and imports limited to system DLLs (Findwell
# loads fetchwell.dll at run time and must not import it).
# Also checks that libfetchwell.so exports exactly fetchwell's names.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Each deliverable: the names a DLL exports, exactly and sorted (a program's
# are not checked), then after "|" the test programs that load it. Every one
# of those runs on the win64 build under wine64; on the win32 build (the one
# we ship) they run under the i686 runner (scripts/test-i686.sh), except those
# cmake/i686-tests.cmake keeps on wine64 (a second monitor, 192 DPI).
declare -A DELIVERABLES=(
  [fetchwell.dll]="cancel_request create_request set_call_back set_cookie set_post_data set_user_data start_request
                   | fetchwell_api_test fetchwell_sweep_test findwell_dialog_test zqhost_tour"
  [pickwell.dll]="pickwell select_dialog_with_upload_to
                  | pickwell_dialog_test zqhost_tour"
  [Findwell.dll]="close_search_dlg set_itemclick_callback show_search_dlg
                  | findwell_dialog_test findwell_no_fetchwell_test findwell_dpi200_test zqhost_tour"
  [Pictoscope.dll]="GetHandleVerifier HideMainDlg IsMainDlgShow SetNotifyUpdateCustomFaceFun ShowMainDlg closePictoscope onAddFace onGetPicData onSendImageCallback openPictoscope setAddFaceFun setGetPicDataFun setSendImageFun
                    | pictoscope_viewer_test zqhost_tour"
  [ZenqoCapture.dll]="InitScreenCapture SetCaptureAutoSave SetCaptureAutoSavePath StartScreenCapture _ZN21CScreenCaptureWrapperC1Ev _ZN21CScreenCaptureWrapperC2Ev _ZN21CScreenCaptureWrapperaSEOS_ _ZN21CScreenCaptureWrapperaSERKS_ fnScreenCaptureWrapper nScreenCaptureWrapper
                      | capture_host_tests capture_dpi_tests capture_two_monitor_tests zqhost_tour"
  [ZenqoFixBrowser.exe]="| fixbrowser_window_tests zqhost_tour"
  [zenqo_host.exe]="| zqhost_tour"
)
# exports_of / tests_of <name>: the two halves of a deliverable's entry, as
# one space-separated line.
exports_of() { echo ${DELIVERABLES[$1]%%|*}; }
tests_of() { echo ${DELIVERABLES[$1]#*|}; }
WINE64_ONLY=" $(sed -n 's/^set(CTEST_CUSTOM_TESTS_IGNORE \(.*\))$/\1/p' "$ROOT/build/win32/CTestCustom.cmake" 2>/dev/null) "

# tested_on <dir> <name>: which build's tests load it, and where they run.
tested_on() {
  local t on_i686="" on_wine64=""
  [[ -v "DELIVERABLES[$2]" ]] || return 0
  if [[ $1 == */win32/* ]]; then
    for t in $(tests_of "$2"); do
      if [[ $WINE64_ONLY == *" $t "* ]]; then on_wine64+=" $t"; else on_i686+=" $t"; fi
    done
    echo "       tests on this build (i686 runner):${on_i686:- none}${on_wine64:+; on win64 only:$on_wine64}"
  else
    echo "       tests on this build (wine64): $(tests_of "$2")"
  fi
}

SYSTEM_DLLS='^(kernel32|user32|gdi32|gdiplus|advapi32|shell32|shlwapi|ole32|oleaut32|comdlg32|comctl32|ws2_32|crypt32|bcrypt|secur32|iphlpapi|wldap32|uxtheme|dwmapi|msimg32|winmm|version|imm32|msvcrt|normaliz|rpcrt4|oleacc)\.dll$'

check_target() {  # <dir> <expected objdump format>
  local dir=$1 format=$2 f name
  [ -d "$dir" ] || { bad "$dir missing"; return; }
  for f in "$dir"/*.dll "$dir"/*.exe; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    local dump; dump=$(x86_64-w64-mingw32-objdump -p "$f" 2>/dev/null)
    grep -q "file format $format" <<<"$dump" || bad "$f is not $format"
    local imports; imports=$(awk '/DLL Name:/{print tolower($3)}' <<<"$dump" | sort -u)
    for dll in $imports; do
      [[ $dll =~ $SYSTEM_DLLS ]] && continue
      bad "$f imports $dll"
    done
    if [[ -v "DELIVERABLES[$name]" ]] && [[ $name == *.dll ]]; then
      local got; got=$(awk '/\[Ordinal\/Name Pointer\] Table/{on=1;next} on&&/^\t\[/{print $NF} on&&/^$/{on=0}' <<<"$dump" | sort | xargs)
      [ "$got" = "$(exports_of "$name")" ] || bad "$f exports '$got', expected '$(exports_of "$name")'"
    fi
    echo "ok   $f"
    tested_on "$dir/" "$name"
  done
}

check_target "$ROOT/build/win32/bin" pei-i386
check_target "$ROOT/build/win64/bin" pei-x86-64

so="$ROOT/build/native/libfetchwell.so"
if [ -e "$so" ]; then
  got=$(nm -D --defined-only "$so" | awk '$2=="T"{print $3}' | sort | xargs)
  [ "$got" = "$(exports_of fetchwell.dll)" ] || bad "$so exports '$got'"
  echo "ok   $so"
fi
exit $fail
