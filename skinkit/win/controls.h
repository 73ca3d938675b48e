#pragma once
// Leaf controls: label, button, option and check box, animated picture,
// progress bar, slider, edit.
#include "common/win/scoped.h"
#include "skinkit/win/control.h"

namespace Gdiplus {
class Image;
}

namespace skinkit {

// Text alignment flags, as DrawText takes them (DT_LEFT, DT_CENTER, DT_RIGHT,
// DT_TOP, DT_VCENTER, DT_BOTTOM, DT_SINGLELINE, DT_WORDBREAK, DT_END_ELLIPSIS).

// Static text. Attributes: text, font (index), textcolor, disabledtextcolor,
// align (left|center|right|top|vcenter|bottom), valign, textpadding,
// endellipsis, wordwrap, singleline, showhtml (markup: <f n>..</f>,
// <c #AARRGGBB>..</c>, <b>..</b>, <n> new line), autocalcwidth.
class Label : public Control {
 public:
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  void SetTextStyle(UINT dtFlags);
  UINT GetTextStyle() const { return m_textStyle; }
  void SetTextColor(DWORD argb);
  DWORD GetTextColor() const { return m_textColor; }
  void SetDisabledTextColor(DWORD argb);
  DWORD GetDisabledTextColor() const { return m_disabledTextColor; }
  void SetFont(int index);
  int GetFont() const { return m_font; }
  void SetTextPadding(RECT rc);  // 100 %
  RECT GetTextPadding() const { return m_textPadding; }
  void SetShowHtml(bool html = true);
  bool IsShowHtml() const { return m_showHtml; }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  SIZE EstimateSize(SIZE available) override;
  void PaintText(HDC hdc) override;

 protected:
  // Draws text (plain or markup) with this label's style into rc.
  void DrawLabelText(HDC hdc, RECT rc, const std::wstring& text, DWORD color, int font, UINT style);
  UINT m_textStyle = DT_VCENTER | DT_SINGLELINE;
  DWORD m_textColor = 0;            // 0 = the window's default text colour
  DWORD m_disabledTextColor = 0;    // 0 = the window's default disabled colour
  int m_font = -1;                  // -1 = the window's default font
  RECT m_textPadding{};
  bool m_showHtml = false;
  bool m_autoCalcWidth = false;
};

// Button states used by status images.
enum : UINT {
  kStateFocused = 0x01, kStateSelected = 0x02, kStateDisabled = 0x04,
  kStateHot = 0x08, kStatePushed = 0x10, kStateCaptured = 0x40,
};

// Clickable label: sends "click" when the mouse goes down and up on it (or
// Space/Enter while it has the focus). Attributes: normalimage, hotimage,
// pushedimage, focusedimage, disabledimage, foreimage, hotforeimage,
// hotbkcolor, pushedbkcolor, hottextcolor, pushedtextcolor.
class Button : public Label {
 public:
  Button();
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  void SetNormalImage(const std::wstring& d) { m_normalImage = d; Invalidate(); }
  void SetHotImage(const std::wstring& d) { m_hotImage = d; Invalidate(); }
  void SetPushedImage(const std::wstring& d) { m_pushedImage = d; Invalidate(); }
  void SetFocusedImage(const std::wstring& d) { m_focusedImage = d; Invalidate(); }
  void SetDisabledImage(const std::wstring& d) { m_disabledImage = d; Invalidate(); }
  void SetForeImage(const std::wstring& d) { m_foreImage = d; Invalidate(); }
  void SetHotBkColor(DWORD argb) { m_hotBkColor = argb; Invalidate(); }
  DWORD GetHotBkColor() const { return m_hotBkColor; }
  void SetPushedBkColor(DWORD argb) { m_pushedBkColor = argb; Invalidate(); }
  void SetHotTextColor(DWORD argb) { m_hotTextColor = argb; Invalidate(); }
  void SetPushedTextColor(DWORD argb) { m_pushedTextColor = argb; Invalidate(); }
  // Sends "click" as if the user had clicked (only when enabled).
  virtual bool Activate();
  UINT GetButtonState() const { return m_state; }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(HDC hdc) override;
  void PaintStatusImage(HDC hdc) override;
  void PaintText(HDC hdc) override;

 protected:
  UINT m_state = 0;
  std::wstring m_normalImage, m_hotImage, m_pushedImage, m_focusedImage, m_disabledImage;
  std::wstring m_foreImage, m_hotForeImage;
  DWORD m_hotBkColor = 0, m_pushedBkColor = 0, m_hotTextColor = 0, m_pushedTextColor = 0;
};

// Two-state button; in a group only one option is selected. Sends
// "selectchanged" when its state changes by the user or Selected(..., true).
// Attributes: selected, group, selectedimage, selectedhotimage,
// selectedpushedimage, selectedforeimage, selectedbkcolor, selectedtextcolor.
class Option : public Button {
 public:
  ~Option() override;
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  bool IsSelected() const { return m_selected; }
  virtual void Selected(bool selected, bool sendNotify = true);
  const std::wstring& GetGroup() const { return m_group; }
  void SetGroup(const std::wstring& group);
  void SetSelectedImage(const std::wstring& d) { m_selectedImage = d; Invalidate(); }
  void SetSelectedHotImage(const std::wstring& d) { m_selectedHotImage = d; Invalidate(); }
  void SetSelectedTextColor(DWORD argb) { m_selectedTextColor = argb; Invalidate(); }
  void SetSelectedBkColor(DWORD argb) { m_selectedBkColor = argb; Invalidate(); }
  bool Activate() override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetManager(PaintManager* manager, Control* parent, bool init = true) override;
  void PaintBkColor(HDC hdc) override;
  void PaintStatusImage(HDC hdc) override;
  void PaintText(HDC hdc) override;

 protected:
  bool m_selected = false;
  std::wstring m_group;
  std::wstring m_selectedImage, m_selectedHotImage, m_selectedPushedImage, m_selectedForeImage;
  DWORD m_selectedTextColor = 0, m_selectedBkColor = 0;
};

// Option without a group: ticking toggles it.
class CheckBox : public Option {
 public:
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  bool IsChecked() const { return IsSelected(); }
  void SetCheck(bool check, bool sendNotify = true) { Selected(check, sendNotify); }
};

// Picture that plays GIF animations: frames advance by the image's
// frame-delay property (units of 10 ms, 0 counts as 100 ms). Attributes:
// bkimage (the picture, a skin image name), autoplay (default true),
// autosize. Subclasses may paint the current frame themselves.
class AnimatedPicture : public Control {
 public:
  AnimatedPicture();
  ~AnimatedPicture() override;
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  // Load by skin image name (or file path); returns false if it cannot be decoded.
  virtual bool LoadImageByName(const std::wstring& name);
  // Decode from memory (bytes are copied).
  virtual bool LoadImageFromMemory(const void* data, size_t size);
  void PlayGif();
  void PauseGif();
  void StopGif();
  bool IsPlaying() const { return m_playing; }
  void SetAutoPlay(bool autoPlay) { m_autoPlay = autoPlay; }
  void SetVisible(bool visible = true) override;
  void SetBkImage(const std::wstring& name);
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoInit() override;
  void DoEvent(TEventUI& event) override;
  void PaintBkImage(HDC hdc) override;

  Gdiplus::Image* GetImage() const { return m_image; }
  UINT GetFrameCount() const { return m_frameCount; }
  UINT GetFrameIndex() const { return m_frameIndex; }

 protected:
  void FreeImage();
  void OnImageLoaded();
  void OnTimer();
  Gdiplus::Image* m_image = nullptr;  // owned
  void* m_stream = nullptr;           // IStream keeping memory images alive
  UINT m_frameCount = 0;
  UINT m_frameIndex = 0;
  bool m_animated = false;
  std::vector<UINT> m_delaysMs;
  bool m_playing = false;
  bool m_autoPlay = true;
  std::wstring m_loadedName;
};

// Progress bar. Attributes: min, max, value, hor (horizontal, default true),
// foreimage (drawn over the filled part), forecolor, bkimage (the empty part).
class Progress : public Label {
 public:
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  int GetValue() const { return m_value; }
  void SetValue(int value);
  int GetMinValue() const { return m_min; }
  int GetMaxValue() const { return m_max; }
  void SetMinValue(int v);
  void SetMaxValue(int v);
  void SetForeImage(const std::wstring& d) { m_foreImage = d; Invalidate(); }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void PaintStatusImage(HDC hdc) override;

 protected:
  bool m_horizontal = true;
  int m_min = 0, m_max = 100, m_value = 0;
  DWORD m_foreColor = 0;  // fill colour when there is no fore image
  std::wstring m_foreImage;
};

// Slider: a progress bar with a draggable thumb. Sends "valuechanged" when the
// user releases the thumb (or clicks the track) and "movevaluechanged" while
// dragging. Attributes: step, thumbimage, thumbhotimage, thumbpushedimage,
// thumbsize.
class Slider : public Progress {
 public:
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  void SetStep(int step) { m_step = step; }
  int GetStep() const { return m_step; }
  RECT GetThumbRect() const;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(HDC hdc) override;

 protected:
  int ValueAt(POINT pt) const;
  int m_step = 1;
  SIZE m_thumbSize{10, 10};
  bool m_dragging = false;
  bool m_thumbHot = false;
  std::wstring m_thumbImage, m_thumbHotImage, m_thumbPushedImage;
};

// Single-line (or multi-line) text entry backed by a native EDIT child
// window. Layout names "Edit" and "RichEdit". Sends "textchanged",
// "setfocus", "killfocus" and "return" (Enter, when wantreturn is false).
// Attributes: text, font, textcolor, bkcolor (native background), prompttext
// (cue text), prompttextcolor, maxchar, password, readonly, multiline,
// wantreturn, wanttab, textpadding.
class Edit : public Label {
 public:
  Edit();
  ~Edit() override;
  std::wstring GetClass() const override;
  void* GetInterface(const std::wstring& name) override;
  std::wstring GetText() const override;
  void SetText(const std::wstring& text) override;
  void SetPromptText(const std::wstring& text) { m_prompt = text; Invalidate(); }
  void SetPromptTextColor(DWORD argb) { m_promptColor = argb; Invalidate(); }
  void SetMaxChar(int n);
  void SetReadOnly(bool ro);
  void SetPasswordMode(bool pw);
  void SetSel(int start, int end);
  void SetSelAll() { SetSel(0, -1); }
  HWND GetNativeWindow() const { return m_hwnd; }
  bool IsWantReturn() const { return m_wantReturn; }
  bool IsWantTab() const { return m_wantTab; }
  void SetFocus() override;
  bool IsFocused() const override;
  void SetVisible(bool visible = true) override;
  void SetEnabled(bool enabled = true) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoInit() override;
  void DoEvent(TEventUI& event) override;
  void PaintText(HDC hdc) override;

  // Used by the kit's subclass procedure of the native edit.
  LRESULT OnNativeMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  HBRUSH OnCtlColor(HDC hdc);

 protected:
  void CreateNative();
  void UpdateNativeVisibility();
  HWND m_hwnd = nullptr;
  WNDPROC m_oldProc = nullptr;
  zq::ScopedBrush m_bkBrush;  // the native edit's background, made on first use
  DWORD m_bkBrushColor = 0;
  std::wstring m_prompt;
  DWORD m_promptColor = 0xFFABABAE;
  int m_maxChar = 255;
  bool m_readOnly = false;
  bool m_password = false;
  bool m_multiline = false;
  bool m_wantReturn = false;
  bool m_wantTab = false;
  bool m_settingText = false;
};

}  // namespace skinkit
