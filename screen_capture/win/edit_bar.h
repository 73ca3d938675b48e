#pragma once
// The annotation toolbar: MainFrame (the library's skinned frame window) and
// CEditBarDlg, its ten buttons and option rows, the tool table, colours,
// sizes, text sizes, the blur slider, placement and the save dialog.
#include <windows.h>

#include <map>
#include <string>

#include "core/geometry.h"
#include "core/toolbar_model.h"
#include "skinkit/win/skinkit.h"

namespace zc {

class MainFrame : public skinkit::WindowImplBase {
 public:
  const wchar_t* GetWindowClassName() const override;
  void Notify(skinkit::TNotifyUI& msg) override;
};

class CaptureWindow;

class CEditBarDlg : public MainFrame {
 public:
  // The capture window owns the object; its window may go first.
  explicit CEditBarDlg(CaptureWindow* owner);
  // Creates the hidden toolbar window owned by the capture window.
  bool CreateBar(HWND captureWnd);
  // Tool table of a new capture window: every tool red at `penSize`.
  void BuildToolSettings(int penSize);

  // Hides the toolbar, or places it by the selection and shows it.
  void PlaceToolbar(bool show, const core::Rect& selection, int scale);
  // No tool, collapsed, hidden; the capture window's elements cleared.
  void ResetTools();
  void SelectTextSize(int size);
  // A click notification for the named control, as if the user clicked it.
  void ClickControl(const char* name);

  const core::ToolSettings* Current() const { return current_; }
  const std::string& SaveAsPath() const { return saveAsPath_; }
  // The current text size, shared with the text box (kept for the process).
  static int TextSize();

  std::wstring GetSkinFile() override;
  skinkit::ResourceType GetResourceType() const override { return skinkit::ResourceType::ZipResource; }
  int GetResourceID() const override;
  bool IsDpiScaled() const override { return false; }
  void InitWindow() override;
  void Notify(skinkit::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hwnd) override;

 private:
  void OnNotify(skinkit::TNotifyUI& msg);
  void OnClick(skinkit::Control* sender);
  void PickTool(skinkit::Control* option);
  void ShowOptions();
  void ShowSelectedColour();
  void Resize(bool expanded);
  bool RunSaveDialog();
  void Post(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  skinkit::Control* Find(const char* name);

  std::map<std::string, core::ToolSettings> tools_;
  core::ToolSettings* current_ = nullptr;
  CaptureWindow* owner_ = nullptr;
  HWND capture_ = nullptr;
  bool toolPicked_ = false;
  int reserved_ = 0;
  std::string saveAsPath_;
};

}  // namespace zc
