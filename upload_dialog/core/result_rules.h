// Rules around one dialog run: where it opens, what is remembered and how the
// chosen paths reach the caller's buffer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/name_rules.h"

namespace picker {

// More paths than this are refused as a whole.
inline constexpr std::size_t kMaxResultPaths = 2000;
// The remembered location is read into a zero-filled buffer of this many bytes.
inline constexpr std::size_t kRememberedBytes = 520;

// The folder the next dialog opens in: the nearest existing parent of the
// remembered path, or the bare drive once only "X:" is left and isFixedDrive
// (asked about the drive a path lies on) says it is fixed (it comes back as
// "X:\"), or the desktop directory when nothing is remembered or no parent is left.
std::wstring InitialFolder(const std::wstring& remembered, const std::wstring& desktopDir,
                           const PathTest& isFolder, const PathTest& isFixedDrive);

// The drive ("X:", up to and including the first colon) whose type decides
// whether a result path is remembered; nothing for drive roots and paths
// without a colon.
std::optional<std::wstring> DriveOfRememberable(const std::wstring& path);

// True when the caller's buffer can take a result: not null, a positive
// length, and a NUL-terminated string within that length.
bool IsUsableBuffer(const wchar_t* buffer, int bufferLength);

// Status codes of the exports.
inline constexpr int kResultOk = 0;
inline constexpr int kResultFailed = -1;

// Appends the paths, joined by "|", to the string the caller's buffer holds.
// Stops before the first path that would not fit with its separator and the
// terminating NUL; writes nothing past bufferLength characters and never ends
// with "|". Empty paths name nothing and are skipped (no "||" or trailing "|").
// More than kMaxResultPaths paths: kResultFailed, buffer untouched.
// An unusable buffer (see IsUsableBuffer) is left untouched: kResultFailed.
int AppendResult(wchar_t* buffer, int bufferLength, const std::vector<std::wstring>& paths);

}  // namespace picker
