#pragma once
// CPrevViewItem: one thumbnail of the strip. Shows its picture cropped to the
// item's shape, a border while selected, and dims itself unless selected or
// under the mouse.
#include <windows.h>

#include <memory>
#include <string>

#include "skinkit/win/skinkit.h"

namespace Gdiplus {
class Bitmap;
}

namespace pictoscope::win {

struct DecodedPicture;

class CPrevViewItem : public skinkit::AnimatedPicture {
 public:
  CPrevViewItem();
  ~CPrevViewItem() override;
  std::wstring GetClass() const override { return L"PrevViewItem"; }
  void* GetInterface(const std::wstring& name) override;

  // Picture bytes; a failed load shows "error404.png".
  void LoadFromMemory(const void* data, size_t size);
  void ShowError();
  // A large picture decoded off the viewer thread, already upright: shows its
  // smallest reduction (taken), or the picture itself with its stream.
  void ShowDecoded(DecodedPicture& decoded);

  bool IsSelected() const { return m_selected; }
  void SetSelected(bool selected);
  // To a screen reader the thumbnails are the items of the strip's list.
  bool IsSelectableItem() const override { return true; }
  bool IsItemSelected() const override { return m_selected; }
  bool IsHot() const { return m_hot; }

  void DoEvent(skinkit::TEventUI& event) override;
  void PaintBkImage(HDC hdc) override;
  void PaintBorder(HDC hdc) override;

 private:
  void AfterLoad(const void* data, size_t size);
  void DropCache();
  bool m_selected = false;
  bool m_hot = false;
  Gdiplus::Bitmap* m_cache = nullptr;  // still pictures: the crop at item size
  int m_cacheW = 0, m_cacheH = 0;
};

}  // namespace pictoscope::win
