#pragma once
// Maindlg: the viewer window. Holds the picture list, the image control, the
// overlay bars, the thumbnail strip, the slideshow and the tips, and carries
// out the picture actions (copy, save as, forward, add face, full size).
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/image_geometry.h"
#include "core/picture_list.h"
#include "core/viewer_rules.h"
#include "skinkit/win/skinkit.h"
#include "win/image_control.h"
#include "win/picture_decoder.h"

namespace pictoscope::win {

class CPrevViewItem;
struct PicDataRecord;

class Maindlg : public skinkit::WindowImplBase, public CMyImageControl::MyImageControlListener {
 public:
  // seq: the number of the openPictoscope call this window belongs to.
  explicit Maindlg(std::uint64_t seq);
  ~Maindlg() override;

  // Reads the host's description into the picture list; false when it is rejected.
  [[nodiscard]] bool InitData(const std::string& description);
  // Centres the window on the work area of the monitor under the cursor.
  void CentreOnWorkArea();
  // The window was the newest viewer when it was made and reachable by the host.
  bool IsPublished() const { return m_published; }

  // ---- skinkit::WindowImplBase
  const wchar_t* GetWindowClassName() const override;
  std::wstring GetSkinFile() override;
  skinkit::ResourceType GetResourceType() const override { return skinkit::ResourceType::ZipResource; }
  int GetResourceID() const override;
  skinkit::Control* CreateControl(const wchar_t* className) override;
  void InitWindow() override;
  void Notify(skinkit::TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  void OnFinalMessage(HWND hwnd) override;

  // ---- CMyImageControl::MyImageControlListener
  void OnImageStatusChanged() override;
  void OnImageScaleChanged(float zoom) override;
  void OnImageDecoded() override;
  void OnImagePaintRectChanged(const RectF& paint) override;
  void GetDragBounds(int* left, int* top, int* right, int* bottom) override;

 protected:
  LRESULT OnNcHitTest(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

 private:
  // Picture list
  void Show(int index);
  void Request(int index, PictureKind kind);
  void OnPicData(std::unique_ptr<PicDataRecord> record, std::unique_ptr<ByteBuffer> bytes);
  void ClearList();
  bool WriteTempFile(const ByteBuffer& bytes);
  void FirstSize(SizeI picture);
  // What follows a load once the picture's size is known: the first window
  // size and the rotation to apply.
  struct AfterLoadSteps {
    bool firstSize = false;
    bool setRotation = false;
    int rotation = 0;
  };
  void AfterLoad(const AfterLoadSteps& steps);
  // Re-evaluated for every picture shown: btn_send (a picture whose record
  // may be forwarded) and btn_originpic (off without a full-size address).
  void UpdateActionButtons();
  void SizeAndCentre(SizeI size);

  // Navigation, slideshow, overlay, tips, strip
  void Previous();
  void Next();
  void StartSlideshow();
  void StopSlideshow();
  void ShowTip(const std::string& text, TipKind kind);
  void ShowTip(const Tip& tip) { ShowTip(tip.text, tip.kind); }
  void BuildStrip();
  void ScrollStripToCurrent();
  CPrevViewItem* Thumbnail(int index) const;
  // Loads thumbnail `index` from bytes (folder mode: from its file); large
  // still pictures go to the thumbnail decoder instead of this thread.
  void LoadThumbnail(int index, const void* data, size_t size);
  void LoadThumbnailFile(int index);
  void StartNextThumbnail();
  void OnThumbnailTick();
  void StopThumbnails();
  void OnMouseMoved(POINT client);
  void OnIdleTick();
  void OnMaximiseButton();
  void Maximise(bool maximise);
  // The zoom button is shown, enabled and under the client point.
  bool HoldableAt(const skinkit::Control* button, POINT client) const;
  void OnKeyDown(WPARAM vk);
  void OnWheel(WPARAM wParam, LPARAM lParam);
  void OnDropFiles(HDROP drop);
  bool StripVisible() const;
  int AvailableImageHeight() const;
  float Dpi() const;
  RECT WorkAreaUnderCursor() const;
  void BringToForeground();

  // Actions
  bool Copy();
  void SaveAs();
  void Forward();
  void AddFace();
  void OnAddFaceAnswer(int index, std::unique_ptr<ByteBuffer> answer);
  void FullSize();
  void OpenImagePage(const PictureRecord& record);

  std::uint64_t m_seq;
  bool m_published = false;
  PictureList m_list;
  WindowHints m_hints;
  PictureKind m_shownKind = PictureKind::kPreview;  // which bytes the control shows

  CMyImageControl* m_image = nullptr;
  skinkit::Control* m_title = nullptr;
  skinkit::Button* m_titlePause = nullptr;
  skinkit::Button* m_titleMax = nullptr;
  skinkit::Control* m_overlay = nullptr;
  skinkit::Button* m_prev = nullptr;
  skinkit::Button* m_next = nullptr;
  skinkit::Control* m_tool = nullptr;
  skinkit::CheckBox* m_preview = nullptr;
  skinkit::Button* m_play = nullptr;
  skinkit::Button* m_rotateLeft = nullptr;
  skinkit::Button* m_rotateRight = nullptr;
  skinkit::Button* m_enlarge = nullptr;
  skinkit::Button* m_makeSmall = nullptr;
  skinkit::Button* m_download = nullptr;
  skinkit::Button* m_send = nullptr;
  skinkit::Button* m_origin = nullptr;
  skinkit::Control* m_strip = nullptr;
  skinkit::Button* m_bottomPrev = nullptr;
  skinkit::Button* m_bottomNext = nullptr;
  skinkit::Container* m_pics = nullptr;
  skinkit::Control* m_tip = nullptr;
  skinkit::Control* m_tipImage = nullptr;
  skinkit::Label* m_tipText = nullptr;

  // Thumbnails waiting for the decoder (indexes of the active list), and the
  // one it decodes now (-1: none). One at a time keeps the address space of
  // a 32-bit host free.
  std::unique_ptr<PictureDecoder> m_thumbDecoder;
  struct ThumbnailJob {
    int index = -1;
    std::vector<std::uint8_t> bytes;
  };
  std::deque<ThumbnailJob> m_thumbQueue;
  int m_thumbIndex = -1;
  unsigned m_thumbJob = 0;

  bool m_slideshow = false;
  unsigned m_idleCount = 0;
  POINT m_lastCursor{-1, -1};
  bool m_stripWasShown = false;
  bool m_stripBuilt = false;
  bool m_pictureArrived = false;
  bool m_firstSizeDone = false;
  AfterLoadSteps m_afterLoad;
  bool m_afterLoadPending = false;
};

}  // namespace pictoscope::win
