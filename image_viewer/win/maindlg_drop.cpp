// Maindlg's folder browsing by dropped picture files.
#include "win/maindlg.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/win/scoped.h"
#include "core/texts.h"
#include "win/maindlg_util.h"
#include "win/prev_view_item.h"
#include "win/viewer_host.h"

namespace pictoscope::win {

using namespace dlg;

void Maindlg::OnDropFiles(HDROP drop) {
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT len = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring raw(len + 1, L'\0');
    DragQueryFileW(drop, i, raw.data(), len + 1);
    raw.resize(len);
    const std::wstring path = SlashPath(raw);
    if (IsFolder(path) || !IsPictureFileName(path)) continue;
    const std::wstring folder = FolderOf(path);
    if (folder.empty()) continue;
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW fd;
    const zq::ScopedFind find(FindFirstFileW((folder + L"*").c_str(), &fd));
    if (find.Valid()) {
      do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L".." || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (IsPictureFileName(name)) files.push_back(folder + name);
      } while (FindNextFileW(find.Get(), &fd));
    }
    // A picture that cannot be listed (gone meanwhile, or no folder to
    // list) leaves the window as it was.
    if (files.empty()) continue;
    // Listed under another spelling the viewer cannot match: the folder's
    // first picture, so the window never keeps a picture it no longer browses.
    const int index = std::max(0, IndexOfFile(files, path));
    ClearList();
    if (m_preview) m_preview->SetCheck(false);
    m_list.EnterFolderMode(std::move(files));
    SetVisible(m_send, false);
    SetVisible(m_origin, false);
    m_pictureArrived = true;
    m_hints.direction = NavDirection::kNone;
    Show(index);
    if (m_image && m_image->HasPicture() && !IsZoomed(m_hwnd)) {
      const RECT work = WorkAreaUnderCursor();
      SizeAndCentre(DropWindowSize(m_image->NaturalSize(), Dpi(), SizeI{work.right - work.left, work.bottom - work.top}));
    }
  }
  DragFinish(drop);
}

}  // namespace pictoscope::win
