#include "core/result_rules.h"

namespace picker {

std::wstring InitialFolder(const std::wstring& remembered, const std::wstring& desktopDir,
                           const PathTest& isFolder, const PathTest& isFixedDrive) {
  if (remembered.empty() || remembered.find(L'\\', 1) == std::wstring::npos) return desktopDir;
  std::wstring path = remembered;
  for (;;) {
    const std::size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return desktopDir;
    path.resize(slash);
    if (path.empty()) return desktopDir;
    // A parent only counts as a drive when nothing but the drive is left: a
    // missing folder on a fixed drive is not a place to open.
    const bool bareDrive = path.size() == 2 && path[1] == L':';
    if (isFolder(path) || (bareDrive && isFixedDrive(path))) {
      // "X:" alone means the working directory of drive X; the user meant its root.
      if (bareDrive) path += L'\\';
      return path;
    }
  }
}

std::optional<std::wstring> DriveOfRememberable(const std::wstring& path) {
  if (!IsBelowDriveRoot(path)) return std::nullopt;
  return path.substr(0, path.find(L':') + 1);
}

bool IsUsableBuffer(const wchar_t* buffer, int bufferLength) {
  if (buffer == nullptr || bufferLength <= 0) return false;
  for (int i = 0; i < bufferLength; ++i) {
    if (buffer[i] == L'\0') return true;
  }
  return false;
}

int AppendResult(wchar_t* buffer, int bufferLength, const std::vector<std::wstring>& paths) {
  if (paths.size() > kMaxResultPaths || !IsUsableBuffer(buffer, bufferLength)) return kResultFailed;
  const std::size_t capacity = static_cast<std::size_t>(bufferLength);
  std::size_t used = 0;
  while (buffer[used] != L'\0') ++used;  // a NUL lies within capacity (checked above)

  std::wstring text;
  for (const std::wstring& path : paths) {
    if (path.empty()) continue;  // would leave "||" or a trailing "|"
    const std::size_t separator = text.empty() ? 0 : 1;
    // Room for what is there, the separator, the path and the terminating NUL.
    if (used + text.size() + separator + path.size() + 1 > capacity) break;
    if (separator) text += L'|';
    text += path;
  }
  text.copy(buffer + used, text.size());
  buffer[used + text.size()] = L'\0';
  return kResultOk;
}

}  // namespace picker
