// Maindlg's picture actions: copy, save as, forward, add face, full size and
// the browser's image page for SVG pictures.
#include "win/maindlg.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <ctime>
#include <optional>
#include <string>

#include "common/win/scoped.h"
#include "core/save.h"
#include "core/forward.h"
#include "core/image_page.h"
#include "core/texts.h"
#include "win/maindlg_util.h"
#include "win/prev_view_item.h"
#include "win/viewer_host.h"

namespace pictoscope::win {

using namespace dlg;

namespace {

// Process-wide memory of the save dialog.
SaveFolders g_saveFolders;

// Appends the file to out in 64 KiB reads and stops when ReadFile reports zero bytes (end of file)
// or fails. It returns false if the open, a read or an append fails, and also for an empty file,
// so an empty file counts as nothing to save.
bool ReadWholeFile(const std::wstring& path, ByteBuffer& out) {
  const zq::ScopedHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  char buf[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file.Get(), buf, sizeof buf, &got, nullptr) != FALSE) && got > 0)
    if (!out.Append(buf, got)) {
      ok = false;
      break;
    }
  return ok && !out.empty();
}

std::wstring DesktopFolder() {
  wchar_t path[MAX_PATH] = {};
  // The result is not checked, so the path is whatever the call left in the zeroed buffer.
  SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

}  // namespace


bool Maindlg::Copy() {
  // No tip is shown when there is no image control or the clipboard copy fails; the caller learns
  // this from the false return.
  if (!m_image || !m_image->CopyToClipboard()) return false;
  ShowTip(kTipCopied, TipKind::kOk);
  return true;
}

void Maindlg::SaveAs() {
  if (!m_image) return;
  // What a save would write, known before the dialog opens: a folder file is
  // read now, a host picture's bytes are in its record.
  ByteBuffer fileBytes;
  const ByteBuffer* bytes = nullptr;
  if (m_image->HasPicture()) {
    if (m_list.folderMode()) {
      const int i = m_list.current();
      const auto& files = m_list.folderFiles();
      // The bounds check covers a current index of -1 or one past the file list. bytes then points
      // at the local fileBytes, which lives until SaveAs returns.
      if (i >= 0 && static_cast<size_t>(i) < files.size() && ReadWholeFile(files[i], fileBytes)) bytes = &fileBytes;
    } else if (const PictureRecord* record = m_list.Current()) {
      bytes = SaveSource(*record, m_shownKind);
    }
  }
  if (!bytes) {
    ShowTip(kTipNothingToSave, TipKind::kWarn);
    return;
  }
  // g_saveFolders chooses the dialog's starting folder from the desktop path and the IsFolder
  // test.
  const std::wstring folder = g_saveFolders.Propose(DesktopFolder(), IsFolder);

  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::wstring name =
      W(DefaultSaveName(LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}));
  wchar_t file[kSaveFileBufferChars] = {};
  // Copying at most size minus one characters keeps the last slot zero, so a long default name is
  // cut but stays terminated.
  wcsncpy(file, name.c_str(), kSaveFileBufferChars - 1);

  std::wstring filter;
  // The dialog expects description and pattern pairs, each ending in a NUL, with an extra NUL at
  // the end. Here the extra NUL is the terminator that c_str adds after the last pushed NUL.
  for (const auto& pair : kSaveFilters) {
    filter += W(pair[0]);
    filter.push_back(L'\0');
    filter += W(pair[1]);
    filter.push_back(L'\0');
  }
  const std::wstring title = W(kSaveTitle), ext = W(kSaveDefaultExtension);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hwnd;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(SaveFilterIndex(m_image->FormatName()));
  ofn.lpstrFile = file;
  ofn.nMaxFile = kSaveFileBufferChars;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = ext.c_str();
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
  // Cancel or a dialog error leaves both the disk and the remembered folder untouched.
  if (!GetSaveFileNameW(&ofn)) return;
  const std::wstring path = file;
  // The folder is remembered before the write, so a save that then fails still updates it.
  g_saveFolders.Saved(path);
  if (!m_image->Save(path, bytes->data(), bytes->size())) ShowTip(kTipSaveFailed, TipKind::kError);
}

void Maindlg::Forward() {
  const HostCallbacks cb = Callbacks();
  std::string text;
  const PictureRecord* record = m_list.Current();
  if (m_image && record) {
    const SizeI size = m_image->HasPicture() ? m_image->NaturalSize() : SizeI{};
    // With no decoded picture the size is 0 by 0. With no record the text stays empty and is still
    // sent.
    text = ForwardText(record->elementText, size.width, size.height);
  }
  if (cb.sendImage) cb.sendImage(text.c_str());
}

void Maindlg::AddFace() {
  const HostCallbacks cb = Callbacks();
  const PictureRecord* record = m_list.Current();
  if (!cb.addFace || !record) return;
  // The current index goes with the request so that OnAddFaceAnswer can drop an answer that
  // arrives after the user has moved to another picture.
  cb.addFace(m_list.current(), record->type, record->sha.c_str());
}

void Maindlg::OnAddFaceAnswer(int index, std::unique_ptr<ByteBuffer> answer) {
  if (!answer || index != m_list.current()) return;
  const AddFaceOutcome outcome = ReadAddFaceAnswer(answer->data(), answer->size());
  ShowTip(outcome.tip);
  const HostCallbacks cb = Callbacks();
  if (outcome.notify && cb.notifyUpdate) cb.notifyUpdate();
}

void Maindlg::FullSize() {
  const PictureRecord* record = m_list.Current();
  if (!record || !m_image) return;
  // SVG pictures skip the address check because they open in the browser instead of being fetched.
  if (!record->isSvg) {
    // Without an address to ask for (or a host to ask) no answer can come:
    // no spinner, and nothing pending to hold back a later maximise.
    const std::optional<std::string> url = m_list.RequestUrl(m_list.current(), PictureKind::kFull);
    if (!url || !Callbacks().getPicData) {
      SetEnabled(m_origin, false);
      return;
    }
  }
  m_hints.fullSizeRequested = true;
  m_list.BeginFullSize(m_image->View().rotation, !record->isSvg);
  if (record->isSvg) {
    OpenImagePage(*record);
    return;
  }
  // The loader animation stays in the control until the full-size bytes requested below arrive.
  m_image->LoadByName(W(kLoaderImage));
  Request(m_list.current(), PictureKind::kFull);
}

void Maindlg::OpenImagePage(const PictureRecord& record) {
  wchar_t folder[101] = {};  // 200 bytes and a terminator
  // 200 bytes covers 100 wide characters, which leaves the 101st slot as a terminator if the
  // stored string has none.
  DWORD bytes = 200, type = 0;
  LONG rc = ERROR_SUCCESS;
  {
    zq::ScopedHKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kInstallKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) return;
    rc = RegQueryValueExW(key.Get(), kInstallValue, nullptr, &type, reinterpret_cast<BYTE*>(folder), &bytes);
  }
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || folder[0] == L'\0') return;
  const std::wstring exe = std::wstring(folder) + kBrowserExeTail;
  const std::optional<std::string> address =
      ImagePageAddress(ImageViewHost(), record.fullUrl, static_cast<long long>(time(nullptr)));
  if (!address) return;  // never a cut address
  const std::wstring parameters = zq::AnsiToWide(*address);
  ShellExecuteW(nullptr, L"open", exe.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
  // The viewer closes once ShellExecuteW has been called, whether or not the launch succeeded.
  Close(1);
}

}  // namespace pictoscope::win
