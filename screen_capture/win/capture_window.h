#pragma once
// The capture window: full-screen overlay over the frozen screen, its
// thread, message loop and window procedure, the selection, the hovered
// window, the magnifier, the drawing tools and finishing.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/capture_state.h"
#include "core/drawing_tool.h"
#include "core/elements.h"
#include "core/hover_tree.h"
#include "core/magnifier.h"
#include "core/mosaic.h"
#include "core/toolbar_model.h"
#include "win/capture_globals.h"
#include "win/output_win.h"
#include "win/tracker_win.h"

namespace zc {

class CEditBarDlg;
class CResizeEdit;

class CaptureWindow {
 public:
  // The capture running on the calling thread; null on any other thread.
  static CaptureWindow* Instance();

  // Creates the window and the toolbar and runs the loop (capture thread).
  static unsigned RunThread(std::shared_ptr<LiveCapture> live, std::unique_ptr<StartRecord> record);

  HWND hwnd() const { return hwnd_; }
  CEditBarDlg* bar() const { return bar_.get(); }
  const CaptureSettings& settings() const { return settings_; }
  const ScreenCopies& screen() const { return *screen_; }
  int scale() const;
  core::Rect SelectionRect() const;
  const core::ToolSettings* CurrentTool() const;
  bool ToolSelected() const { return CurrentTool() != nullptr; }
  // Destroys every element and the drawing in progress (toolbar reset).
  void ClearElements();
  // Places and shows the toolbar by the selection.
  void PlaceToolbar(bool show);
  int mosaicCell() const;

 private:
  friend LRESULT CALLBACK CaptureWndProc(HWND, UINT, WPARAM, LPARAM);
  CaptureWindow(std::shared_ptr<LiveCapture> live, std::unique_ptr<StartRecord> record);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  // Takes a newer contract (and screen) StartScreenCapture left for us.
  void TakeOver(bool contractOnly = false);
  void RunLoop();
  bool PreTranslate(const MSG& msg);
  void OnStartMessage();
  void OnMouseMove(POINT p, WPARAM keys);
  void OnLButtonDown(POINT p);
  void OnLButtonUp(POINT p);
  void OnArrowKey(HWND target, int vk);
  bool PickElement(POINT p);
  bool OnSetCursor(UINT hitArea);
  // The capture's state changes only through core::Advance; these apply
  // what it answers.
  void StepBack();
  void Cancel();
  void DropSelection();
  // Output, then the window goes, then the host hears (the path of the
  // save dialog's file with `saveAs`, else the contract's).
  void Finish(bool saveAs);
  void Paint();
  // Composes the frame inside `area` of the off-screen surface, which holds
  // the previous frame everywhere else.
  void Compose(const core::Rect& area, const core::MagnifierLayout& magnifier);
  // Where the magnifier goes for the pointer and selection now.
  core::MagnifierLayout MagnifierNow() const;
  void DrawMagnifier(HDC dc, const core::MagnifierLayout& m, const core::Rect& area);
  void DrawShapes(HDC dc, bool preview, const core::Rect& area);
  // Repaints `area` only (nothing when empty).
  void InvalidateArea(const core::Rect& area);
  // A drag step of the selection: repaints the bands its frame swept over.
  void SelectionChanged(const core::Rect& before, const core::Rect& after);
  void EnsureBrightPixels();
  core::Size ScreenSize() const { return core::Size{screen_->width, screen_->height}; }
  void Invalidate() { InvalidateRect(hwnd_, nullptr, FALSE); }
  void EndCapture();
  // The running capture no longer is ours to report: the next start is fresh.
  void LeaveLive();
  void RaiseOwned();

  std::shared_ptr<LiveCapture> live_;
  HostContract host_;
  CaptureSettings settings_;
  std::unique_ptr<ScreenCopies> screen_;
  std::vector<core::WindowNode> hoverTree_;
  core::Rect hovered_;
  bool started_ = false;
  HWND hwnd_ = nullptr;
  // Owned here: the toolbar's window may go before the capture does.
  std::unique_ptr<CEditBarDlg> bar_;
  std::unique_ptr<CResizeEdit> textBox_;
  SelectionTracker selection_;
  core::CaptureStatus status_;
  bool armed_ = false;
  POINT mouseDown_{-1, -1};
  POINT pointer_{0, 0};
  core::ElementList elements_;
  // The shape being drawn, while the button is down.
  std::unique_ptr<core::DrawingTool> drawing_;
  // Off-screen frame of the virtual screen's size.
  DibSurface back_;
  // Everything the magnifier covered when last painted.
  core::Rect magnifierShown_;
  // Pixels of the bright copy, for the mosaic's samples.
  std::vector<uint8_t> brightPixels_;
  bool brightPixelsValid_ = false;
  friend class CResizeEdit;
  friend class CEditBarDlg;
 public:
  ~CaptureWindow();
  // Commits an open text box into a text element (only while a tool is selected).
  void CommitTextBox();
};

}  // namespace zc
