#include "win/shell_view_win.h"

#include <commdlg.h>
#include <shlobj.h>

namespace picker {
namespace {

// Asks an Explorer-style file dialog for its IShellBrowser (not every SDK names it).
constexpr UINT kGetShellBrowser = WM_USER + 7;

// Releases a COM interface pointer when it leaves scope.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Item paths of the view's items of one kind (SVGIO_SELECTION, SVGIO_ALLVIEW).
std::optional<std::vector<std::wstring>> ItemPaths(HWND dialog, UINT which, bool firstOnly) {
  // The dialog hands out its shell browser without adding a reference.
  auto* browser = reinterpret_cast<IShellBrowser*>(SendMessageW(dialog, kGetShellBrowser, 0, 0));
  if (browser == nullptr) return std::nullopt;
  ComPtr<IShellView> view;
  if (FAILED(browser->QueryActiveShellView(view.Out())) || !view) return std::nullopt;
  ComPtr<IDataObject> data;
  if (FAILED(view->GetItemObject(which, IID_IDataObject, reinterpret_cast<void**>(data.Out()))) ||
      !data) {
    return std::nullopt;
  }
  FORMATETC format = {static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_SHELLIDLIST)), nullptr,
                      DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (FAILED(data->GetData(&format, &medium))) return std::nullopt;

  std::vector<std::wstring> paths;
  const SIZE_T size = GlobalSize(medium.hGlobal);
  if (const auto* ida = static_cast<const CIDA*>(GlobalLock(medium.hGlobal))) {
    // Every offset is checked against the block: the layout comes from the view.
    if (size >= sizeof(CIDA) && ida->cidl < size / sizeof(UINT) &&
        sizeof(UINT) * (SIZE_T(ida->cidl) + 2) <= size && ida->aoffset[0] < size) {
      const auto* base = reinterpret_cast<const BYTE*>(ida);
      auto parent = reinterpret_cast<PCIDLIST_ABSOLUTE>(base + ida->aoffset[0]);
      for (UINT i = 1; i <= ida->cidl; ++i) {
        if (ida->aoffset[i] >= size) continue;
        auto child = reinterpret_cast<PCUITEMID_CHILD>(base + ida->aoffset[i]);
        std::wstring path;
        if (PIDLIST_ABSOLUTE full = ILCombine(parent, child)) {
          wchar_t text[MAX_PATH] = {};
          // Paths the call cannot give whole count as items without a path.
          if (SHGetPathFromIDListW(full, text)) path = text;
          ILFree(full);
        }
        paths.push_back(std::move(path));
        if (firstOnly) break;
      }
    }
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return paths;
}

}  // namespace

std::optional<std::vector<std::wstring>> SelectedItemPaths(HWND dialog) {
  return ItemPaths(dialog, SVGIO_SELECTION, false);
}

std::wstring ViewFolder(HWND dialog) {
  const auto paths = ItemPaths(dialog, SVGIO_ALLVIEW, true);
  if (!paths || paths->empty()) return {};
  const std::wstring& first = paths->front();
  const std::size_t slash = first.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : first.substr(0, slash + 1);
}

}  // namespace picker
