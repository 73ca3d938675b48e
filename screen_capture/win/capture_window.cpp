#include "win/capture_window.h"

#include <objbase.h>
#include <objidl.h>
#include <gdiplus.h>
#include <process.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "common/win/dib.h"
#include "common/win/scoped.h"
#include "common/win/text_win.h"
#include "core/cursors.h"
#include "core/magnifier.h"
#include "core/texts.h"
#include "skinkit/win/skinkit.h"
#include "win/capture_globals.h"
#include "win/capture_helpers.h"
#include "win/edit_bar.h"
#include "win/elements_win.h"
#include "win/output_win.h"
#include "win/text_box.h"

namespace zc {

namespace {

// The capture of this thread (each capture has a thread of its own).
thread_local CaptureWindow* t_instance = nullptr;

// Mosaic cell size: 18 until the blur slider is first released; kept for the
// life of the process.
std::atomic<int> g_mosaicCell{core::kInitialMosaicCell};

std::wstring Wide(const char* utf8) { return zq::Utf8ToWide(utf8); }

struct ThreadStart {
  std::shared_ptr<LiveCapture> live;
  std::unique_ptr<StartRecord> record;
};

unsigned __stdcall CaptureThreadProc(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  return CaptureWindow::RunThread(std::move(start->live), std::move(start->record));
}

}  // namespace

const CaptureSettings& CurrentSettings() {
  static const CaptureSettings kDefaults;
  return t_instance ? t_instance->settings() : kDefaults;
}

const ScreenCopies& CurrentScreen() {
  static const ScreenCopies kNone;
  return t_instance ? t_instance->screen() : kNone;
}

bool StartCaptureThread(std::shared_ptr<LiveCapture> live, std::unique_ptr<StartRecord> record) {
  auto* start = new ThreadStart{std::move(live), std::move(record)};
  uintptr_t h = _beginthreadex(nullptr, 0, CaptureThreadProc, start, 0, nullptr);
  if (!h) {
    delete start;  // the thread never took it
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(h));  // not kept: the thread reports by messages
  return true;
}

CaptureWindow* CaptureWindow::Instance() { return t_instance; }

CaptureWindow::CaptureWindow(std::shared_ptr<LiveCapture> live, std::unique_ptr<StartRecord> record)
    : live_(std::move(live)),
      host_(std::move(record->host)),
      settings_(record->settings),
      screen_(std::move(record->screen)),
      hoverTree_(std::move(record->hoverTree)) {
  if (!screen_) screen_ = std::make_unique<ScreenCopies>();
}

int CaptureWindow::scale() const { return settings_.scale; }
int CaptureWindow::mosaicCell() const { return g_mosaicCell; }

core::Rect CaptureWindow::SelectionRect() const {
  return core::SelectionRect(status_.hasSelection, hovered_, selection_.rect);
}

const core::ToolSettings* CaptureWindow::CurrentTool() const { return bar_ ? bar_->Current() : nullptr; }

LRESULT CALLBACK CaptureWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Each capture window carries its own object: a second capture (started
  // from the callback, or while this one winds down) never shares it.
  CaptureWindow* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<CaptureWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (self) {
      self->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  } else {
    self = reinterpret_cast<CaptureWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  try {
    return self->Handle(msg, wParam, lParam);
  } catch (...) {
    // Whatever went wrong, the capture ends like a cancel.
    try {
      self->EndCapture();
    } catch (...) {
    }
    return 0;
  }
}

unsigned CaptureWindow::RunThread(std::shared_ptr<LiveCapture> live, std::unique_ptr<StartRecord> record) {
  // COM for this thread as a single-threaded apartment, for as long as the
  // capture runs: the toolbar's accessible objects are served from here.
  zq::ScopedCom apartment(COINIT_APARTMENTTHREADED);
  std::unique_ptr<CaptureWindow> self;
  try {
    static const std::wstring kClass = Wide(core::texts::kWindowClass);
    static std::once_flag registered;
    std::call_once(registered, [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
      wc.lpfnWndProc = CaptureWndProc;
      wc.hInstance = g_module;
      wc.hCursor = LoadCursorW(g_module, MAKEINTRESOURCEW(core::kCursorResourceDefault));
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = kClass.c_str();
      RegisterClassExW(&wc);
      core::CRectTracker::SetProcessHandleSize(GetProfileIntW(Wide(core::texts::kHandleSizeSection).c_str(),
                                                              Wide(core::texts::kHandleSizeKey).c_str(), 4));
      LoadCursorTable();
    });

    self.reset(new CaptureWindow(live, std::move(record)));
    t_instance = self.get();
    self->bar_ = std::make_unique<CEditBarDlg>(self.get());
    self->textBox_ = std::make_unique<CResizeEdit>();
    const ScreenCopies& sc = *self->screen_;
    self->status_ = core::Advance(self->status_, core::CaptureEvent::kStart).next;
    HWND hwnd = sc.Held() ? CreateWindowExW(WS_EX_COMPOSITED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass.c_str(),
                                            Wide(core::texts::kWindowTitle).c_str(), WS_POPUP, sc.originX,
                                            sc.originY, sc.width, sc.height, nullptr, nullptr, g_module,
                                            self.get())
                          : nullptr;
    if (hwnd) {
      {
        std::lock_guard<std::mutex> hold(LiveLock());
        self->live_->wnd = hwnd;
      }
      skinkit::PaintManager::SetInstance(g_module);
      self->bar_->CreateBar(hwnd);
      self->selection_.toolbar = self->bar_->GetHWND();
      self->selection_.style = core::CRectTracker::kSelectionStyle;
      self->selection_.rect = core::kNoSelection;
      self->selection_.color = self->settings_.highlight;
      self->selection_.handleSize = core::CRectTracker::ProcessHandleSize();
      self->status_ = core::Advance(self->status_, core::CaptureEvent::kWindowShown).next;
      // A contract handed over while the window was being made.
      self->TakeOver();
      ShowWindow(hwnd, SW_SHOWNORMAL);
      UpdateWindow(hwnd);
      PostMessageW(hwnd, kMsgStart, 0, 0);
      self->RunLoop();
    } else {
      // The running flag goes below, as at every end: the next start is fresh.
      self->status_ = core::Advance(self->status_, core::CaptureEvent::kWindowFailed).next;
    }
  } catch (...) {
    // Ends like a cancel: no output, no callback.
  }
  try {
    if (self) {
      if (self->hwnd_ && IsWindow(self->hwnd_)) DestroyWindow(self->hwnd_);
      self->LeaveLive();
    } else if (live) {
      std::lock_guard<std::mutex> hold(LiveLock());
      if (Live() == live) Live().reset();
    }
    self.reset();
  } catch (...) {
  }
  t_instance = nullptr;
  return 0;
}

void CaptureWindow::LeaveLive() {
  std::lock_guard<std::mutex> hold(LiveLock());
  if (live_ && Live() == live_) Live().reset();
}

void CaptureWindow::TakeOver(bool contractOnly) {
  std::unique_ptr<StartRecord> record;
  {
    std::lock_guard<std::mutex> hold(LiveLock());
    if (live_) record = std::move(live_->pending);
  }
  if (!record) return;  // nothing was handed over (or a stranger posted the message)
  host_ = std::move(record->host);
  if (contractOnly || !record->screen || !record->screen->Held() || !hwnd_) return;
  // Shown again over a new grab: every cache that the old grab fed goes.
  screen_ = std::move(record->screen);
  hoverTree_ = std::move(record->hoverTree);
  hovered_ = core::Rect{};
  brightPixelsValid_ = false;
  // Back on top of whatever came up while it was hidden, and active.
  SetWindowPos(hwnd_, HWND_TOPMOST, screen_->originX, screen_->originY, screen_->width, screen_->height,
               SWP_SHOWWINDOW);
  SetForegroundWindow(hwnd_);
  RaiseOwned();
  Invalidate();
}

CaptureWindow::~CaptureWindow() {
  if (bar_ && bar_->GetHWND() && IsWindow(bar_->GetHWND())) DestroyWindow(bar_->GetHWND());
}

void CaptureWindow::RunLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    try {
      PreTranslate(msg);
      if (skinkit::PaintManager::TranslateMessage(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } catch (...) {
      // The capture ends like a cancel; the loop runs on until the window's
      // destruction posts the quit.
      EndCapture();
    }
  }
}

bool CaptureWindow::PreTranslate(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !IsWindow(hwnd_)) return false;
  HWND barWnd = bar_ ? bar_->GetHWND() : nullptr;
  bool forUs = msg.hwnd == hwnd_ || (barWnd && msg.hwnd == barWnd);
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (core::ClassifyLoopKey(static_cast<int>(msg.wParam), ctrl, forUs, status_.hasSelection)) {
    case core::LoopKey::kPostClose:
      PostMessageW(hwnd_, kMsgClose, 0, 0);
      return true;
    case core::LoopKey::kCommitAndFinish:
      PostMessageW(hwnd_, kMsgCommitText, 1, 0);
      PostMessageW(hwnd_, kMsgFinish, 0, 0);
      return true;
    case core::LoopKey::kClickUndo:
      if (bar_) bar_->ClickControl(core::texts::kBtnUndo);
      return true;
    case core::LoopKey::kClickSave:
      if (bar_) bar_->ClickControl(core::texts::kBtnSave);
      return true;
    case core::LoopKey::kNothing:
      return false;
    case core::LoopKey::kArrowHandler:
      OnArrowKey(msg.hwnd, static_cast<int>(msg.wParam));
      return false;
  }
  return false;
}

void CaptureWindow::OnStartMessage() {
  armed_ = false;
  POINT saved = PointerInCapture();
  // A click through the system's input queue at the virtual desktop's corner
  // activates this topmost window; the library ignores that press and release.
  DWORD down = MOUSEEVENTF_LEFTDOWN, up = MOUSEEVENTF_LEFTUP;
  if (GetSystemMetrics(SM_SWAPBUTTON)) {
    down = MOUSEEVENTF_RIGHTDOWN;
    up = MOUSEEVENTF_RIGHTUP;
  }
  INPUT in[4] = {};
  for (INPUT& i : in) i.type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  in[0].mi.dx = 0;
  in[0].mi.dy = 0;
  in[1].mi.dwFlags = down;
  in[2].mi.dwFlags = up;
  in[3].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  int w = std::max(1, screen_->width), h = std::max(1, screen_->height);
  in[3].mi.dx = static_cast<LONG>((static_cast<long long>(saved.x) * 65536 + 32768) / w);
  in[3].mi.dy = static_cast<LONG>((static_cast<long long>(saved.y) * 65536 + 32768) / h);
  SendInput(4, in, sizeof(INPUT));
}

LRESULT CaptureWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      if (bar_) bar_->BuildToolSettings(settings_.penSize);
      selection_.minSize = core::Size{0, 0};
      return 0;
    case WM_DESTROY:
      // From here on a start makes a new capture (even one from the callback).
      LeaveLive();
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_CLOSE:
      // A close request from outside ends the capture like Esc: no output,
      // no callback, and nothing left behind to block the next capture.
      Cancel();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_ACTIVATE:
      RaiseOwned();
      break;
    case WM_WINDOWPOSCHANGED:
      if (!(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOZORDER)) RaiseOwned();
      break;
    case WM_SETCURSOR:
      if (OnSetCursor(LOWORD(lParam))) return TRUE;
      break;
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_UPDATE && textBox_ && reinterpret_cast<HWND>(lParam) == textBox_->hwnd())
        textBox_->GrowToText();
      break;
    case WM_CTLCOLOREDIT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (const core::ToolSettings* t = CurrentTool()) SetTextColor(dc, static_cast<COLORREF>(t->color));
      SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_MOUSEMOVE:
      OnMouseMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      if (armed_) OnLButtonDown(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONUP:
      if (!armed_) {
        armed_ = true;
        return 0;
      }
      OnLButtonUp(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONDBLCLK: {
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (status_.hasSelection && selection_.HitTest(core::Point{p.x, p.y}) == core::kHitMiddle)
        Finish(false);
      return 0;
    }
    case WM_RBUTTONUP:
      StepBack();
      return 0;
    case kMsgPlaceToolbar:
      if (wParam == 1 && lParam == 1 && IsWindowVisible(hwnd_)) PlaceToolbar(true);
      return 0;
    case kMsgUndo:
      if (!elements_.Undo())
        StepBack();
      else
        Invalidate();
      return 0;
    case kMsgTextFont:
      if (textBox_) textBox_->ApplyFont();
      return 0;
    case kMsgTextColour:
      if (textBox_) textBox_->Repaint();
      return 0;
    case kMsgFinish:
      Finish(false);
      return 0;
    case kMsgClose:
      Cancel();
      return 0;
    case kMsgCommitText:
      if (textBox_ && textBox_->Shown()) CommitTextBox();
      Invalidate();
      return 0;
    case kMsgFinishSaveAs:
      Finish(true);
      return 0;
    case kMsgMosaicCell:
      // A value, never a pointer: anyone can post this message.
      g_mosaicCell = core::MosaicCellFromSlider(static_cast<int>(static_cast<INT_PTR>(wParam) & 0x7FFFFFFF));
      Invalidate();
      return 0;
    case kMsgMosaicCursor: {
      const core::ToolSettings* t = CurrentTool();
      selection_.customCursor = (t && t->tool == core::kToolMosaic) ? core::MosaicCursorIndex(t->size) : 0;
      return 0;
    }
    case kMsgStart:
      // Once per window: a repeat (from anyone) would click the desktop again.
      if (!started_) {
        started_ = true;
        OnStartMessage();
      }
      return 0;
    case kMsgTakeOver:
      TakeOver();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

// ---- selection, hover and tools -------------------------------------------

void CaptureWindow::OnMouseMove(POINT p, WPARAM keys) {
  pointer_ = p;
  const core::ToolSettings* tool = CurrentTool();
  // What moved: the shape being drawn, the hovered window, or only the
  // magnifier (whose new place the paint adds).
  bool everything = false;
  if (drawing_) {
    const core::Rect before = drawing_->Extent();
    drawing_->Move(core::Point{p.x, p.y});
    InvalidateArea(core::Union(before, drawing_->Extent()));
  } else if (!tool && !status_.rubberBand) {
    POINT sp = CaptureToScreen(p);
    core::Rect h = core::HoveredRect(hoverTree_, core::Point{sp.x, sp.y},
                                     core::Point{screen_->originX, screen_->originY}, ScreenSize());
    // The hovered window shows only while nothing is selected.
    everything = !status_.hasSelection && h != hovered_;
    hovered_ = h;
    // While the selection is dragged, this move reaches us before the drag
    // applies it: the drag places the toolbar once the selection has moved.
    if (GetCapture() != hwnd_ && bar_ && IsWindowVisible(bar_->GetHWND())) PlaceToolbar(true);
  } else if (tool && !(keys & MK_LBUTTON)) {
    // A text element under the pointer turns back into an editable box.
    core::Element* e = elements_.TopmostAt(core::Point{p.x, p.y});
    if (e && e->kind == core::ElementKind::kText && textBox_) {
      CommitTextBox();
      textBox_->ReEdit(static_cast<core::CText&>(*e));
      elements_.Take(e);  // destroyed here
      everything = true;
    }
  }
  if (everything) {
    Invalidate();
  } else {
    InvalidateArea(magnifierShown_);
  }
}

void CaptureWindow::OnLButtonDown(POINT p) {
  bool closedBox = false;
  if (textBox_ && textBox_->Shown()) {
    CommitTextBox();
    closedBox = true;
  }
  if (PickElement(p)) return;
  core::Point cp{p.x, p.y};
  int hit = selection_.HitTest(cp);
  const core::ToolSettings* tool = CurrentTool();
  if (hit == core::kHitNothing) {
    if (status_.hasSelection) return;
    mouseDown_ = p;
    core::CaptureStep step = core::Advance(status_, core::CaptureEvent::kRubberBandDown);
    status_ = step.next;
    selection_.rect = core::RubberBandStart(cp);
    // The first step turns the hovered view into the selection view.
    bool first = true;
    bool changed = TrackDrag(selection_, hwnd_, core::kHitBottomRight, p, true, bar_ ? bar_->GetHWND() : nullptr,
                             nullptr, [this, &first](const core::Rect& before, const core::Rect& after) {
                               if (first) Invalidate();
                               first = false;
                               SelectionChanged(before, after);
                             });
    Sleep(core::kClickSettleMs);
    if (!changed && core::HoveredRectSet(hovered_)) {
      selection_.rect = hovered_;
      // The toolbar was placed by the click's 1 x 1 rectangle: follow the window's.
      if (bar_ && IsWindowVisible(bar_->GetHWND())) PlaceToolbar(true);
    }
    Invalidate();
  } else if (hit == core::kHitMiddle) {
    if (tool) {
      drawing_ = core::MakeDrawingTool(*tool, scale(), SelectionRect(), closedBox);
      if (drawing_) {
        drawing_->Press(cp);
        SetCapture(hwnd_);
      }
      Invalidate();
    } else {
      Track(selection_, hwnd_, p, true, bar_ ? bar_->GetHWND() : nullptr, nullptr,
            [this](const core::Rect& before, const core::Rect& after) { SelectionChanged(before, after); });
      Invalidate();
    }
  } else if (hit >= core::kHitTopLeft && hit <= core::kHitLeft) {
    if (tool) return;
    if (bar_) bar_->PlaceToolbar(false, SelectionRect(), scale());
    TrackDrag(selection_, hwnd_, hit, p, true, bar_ ? bar_->GetHWND() : nullptr, nullptr,
              [this](const core::Rect& before, const core::Rect& after) { SelectionChanged(before, after); });
    Invalidate();
  }
  // kHitToolbar: over the toolbar's rectangle: nothing.
}

void CaptureWindow::OnLButtonUp(POINT p) {
  const core::ToolSettings* tool = CurrentTool();
  if (drawing_) {
    std::unique_ptr<core::DrawingTool> drawn = std::move(drawing_);
    if (GetCapture() == hwnd_) ReleaseCapture();
    if (tool && screen_->Held()) {
      drawn->Release(elements_);
      std::optional<core::Point> box = drawn->TextBoxAt();
      if (box && textBox_ && !textBox_->Shown()) textBox_->Open(POINT{box->x, box->y}, SelectionRect());
    }
    Invalidate();
    PlaceToolbar(true);
    return;
  }
  if (status_.rubberBand) {
    core::CaptureStep step = core::Advance(status_, core::CaptureEvent::kRubberBandUp);
    status_ = step.next;
  }
  if (!status_.hasSelection) return;
  // With the text tool picked the toolbar only follows clicks inside the selection.
  if (tool && tool->tool == core::kToolText) {
    if (!core::ContainsInclusive(SelectionRect(), core::Point{mouseDown_.x, mouseDown_.y})) return;
  }
  PlaceToolbar(true);
}

bool CaptureWindow::PickElement(POINT p) {
  core::Point cp{p.x, p.y};
  bool hitPrevious = false;
  if (core::Element* sel = elements_.Selected()) {
    if (TrackElement(*sel, hwnd_, p, true)) {
      Invalidate();
      return true;
    }
    hitPrevious = sel->HitTestTracker(cp);
    elements_.Unselect();
  }
  if (core::Element* e = elements_.TopmostAt(cp)) {
    elements_.Select(e);
    if (!hitPrevious) TrackElement(*e, hwnd_, p, true);
    Invalidate();
    return true;
  }
  Invalidate();
  return hitPrevious;
}

void CaptureWindow::OnArrowKey(HWND target, int vk) {
  if (textBox_ && target == textBox_->hwnd()) return;
  if (!status_.hasSelection) return;
  core::ArrowKey key;
  if (!core::ArrowKeyFromVirtualKey(vk, &key)) return;
  if (core::Element* sel = elements_.Selected()) {
    if (sel->OnArrowKey(vk, scale())) {
      Invalidate();
      return;
    }
  }
  // An annotated selection stays where it is.
  if (!elements_.Empty()) return;
  selection_.rect = core::NudgeSelection(SelectionRect(), key, scale(), ScreenSize());
  PlaceToolbar(true);
  Invalidate();
}

bool CaptureWindow::OnSetCursor(UINT hitArea) {
  POINT p = PointerInCapture();
  core::Point cp{p.x, p.y};
  bool trackerSet = false;
  if (core::Element* sel = elements_.Selected()) trackerSet = ElementSetCursor(*sel, hwnd_, hitArea);
  bool under = !trackerSet && elements_.TopmostAt(cp) != nullptr;
  int index = -1;
  if (hitArea == HTCLIENT) index = selection_.CursorIndex(selection_.HitTest(cp), ToolSelected());
  switch (core::ChooseCaptureCursor(trackerSet, under, index, status_.rubberBand, status_.hasSelection)) {
    case core::CaptureCursor::kElementTracker:
      break;
    case core::CaptureCursor::kHand:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      break;
    case core::CaptureCursor::kSelection:
      SetCursor(CursorAt(index));
      break;
    case core::CaptureCursor::kDefault:
      SetCursor(LoadCursorW(g_module, MAKEINTRESOURCEW(core::kCursorResourceDefault)));
      break;
  }
  return true;
}

void CaptureWindow::RaiseOwned() {
  // Owned windows belong above their owner; not every window system keeps
  // them there when the owner is clicked (wine without a window manager).
  HWND owned[] = {bar_ ? bar_->GetHWND() : nullptr, textBox_ ? textBox_->hwnd() : nullptr};
  for (HWND w : owned) {
    if (w && IsWindow(w) && IsWindowVisible(w))
      SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void CaptureWindow::PlaceToolbar(bool show) {
  if (bar_) bar_->PlaceToolbar(show, SelectionRect(), scale());
}

void CaptureWindow::ClearElements() {
  elements_.Clear();
  drawing_.reset();
}

void CaptureWindow::CommitTextBox() {
  if (!textBox_ || !textBox_->Shown()) return;
  const core::ToolSettings* tool = CurrentTool();
  if (!tool) return;
  textBox_->Commit(elements_, tool->color, SelectionRect());
}

void CaptureWindow::DropSelection() {
  if (bar_) bar_->ResetTools();
  ClearElements();
  if (textBox_) textBox_->HideAndClear();
  mouseDown_ = POINT{-1, -1};
  selection_.rect = core::kNoSelection;
}

void CaptureWindow::StepBack() {
  core::CaptureStep step = core::Advance(status_, core::CaptureEvent::kStepBack);
  status_ = step.next;
  DropSelection();
  if (step.action == core::CaptureAction::kDropSelection) {
    Invalidate();
    return;
  }
  EndCapture();
}

void CaptureWindow::Cancel() {
  core::CaptureStep step = core::Advance(status_, core::CaptureEvent::kCancel);
  status_ = step.next;
  DropSelection();
  EndCapture();
}

void CaptureWindow::EndCapture() {
  HWND w = hwnd_;
  if (w && IsWindow(w)) DestroyWindow(w);
  LeaveLive();
}

void CaptureWindow::Finish(bool saveAs) {
  core::CaptureStep step = core::Advance(status_, core::CaptureEvent::kFinish);
  if (step.action != core::CaptureAction::kFinishAndNotify) return;
  const core::Rect s = core::Normalized(SelectionRect());
  status_ = step.next;
  // A contract handed over a moment ago is the one this output answers.
  TakeOver(true);
  const std::string outputPath = saveAs && bar_ ? bar_->SaveAsPath() : host_.outputPath;
  elements_.Unselect();
  HBITMAP rendering = nullptr;
  const OutputStatus rendered = RenderSelection(back_, *screen_, elements_, s, g_mosaicCell * scale(), &rendering);
  zq::ScopedBitmap image(rendering);
  // The host hears of a file only when it was written; with nothing rendered
  // the clipboard keeps what it had.
  const Delivery delivery = rendered == OutputStatus::kOk ? Deliver(hwnd_, image, outputPath, host_) : Delivery{};
  image.Reset();
  screen_ = std::make_unique<ScreenCopies>();
  brightPixelsValid_ = false;
  DropSelection();
  HostContract host = host_;
  EndCapture();
  if (host.notifyWindow) PostMessageW(host.notifyWindow, host.notifyMessage, 1, 1);
  if (host.done) host.done(delivery.reportedPath);
}

// ---- painting ---------------------------------------------------------------

void CaptureWindow::EnsureBrightPixels() {
  if (brightPixelsValid_ || !screen_->Held()) return;
  int w = screen_->width, h = screen_->height;
  brightPixels_.assign(static_cast<size_t>(w) * h * 4, 0);
  BITMAPINFO bi = zq::TopDownBitmapInfo(w, h);  // GetDIBits may fill in its colour table
  // The bitmap must not be selected into a DC for GetDIBits.
  SelectObject(screen_->brightDC, screen_->brightOld);
  GetDIBits(screen_->brightDC, screen_->bright, 0, h, brightPixels_.data(), &bi, DIB_RGB_COLORS);
  SelectObject(screen_->brightDC, screen_->bright);
  brightPixelsValid_ = true;
}

void CaptureWindow::DrawShapes(HDC dc, bool preview, const core::Rect& area) {
  core::Rect sel = core::Normalized(SelectionRect());
  core::PixelView target = back_.pixels();
  core::ConstPixelView source;
  const core::Element* shape = preview && drawing_ ? drawing_->Shape() : nullptr;
  bool needSource = shape && shape->kind == core::ElementKind::kMosaic;
  for (size_t i = 0; i < elements_.Size() && !needSource; ++i)
    needSource = elements_.At(i).kind == core::ElementKind::kMosaic;
  if (needSource) {
    EnsureBrightPixels();
    if (brightPixelsValid_)
      source = core::ConstPixelView(brightPixels_.data(), screen_->width, screen_->height,
                                    static_cast<std::ptrdiff_t>(screen_->width) * 4);
  }
  int cell = g_mosaicCell * scale();
  for (size_t i = 0; i < elements_.Size(); ++i) {
    const core::Element& e = elements_.At(i);
    // An element that cannot touch the area is left out (drawing costs the
    // same whatever the clip).
    if (!core::Intersects(e.PaintBounds(), area) && !e.selected) continue;
    GdiFlush();
    DrawElement(dc, e, target, source, cell, sel, false, area);
    if (e.selected) DrawElementTracker(dc, e);
  }
  if (!shape || !core::Intersects(shape->PaintBounds(), area)) return;
  GdiFlush();
  DrawElement(dc, *shape, target, source, cell, sel, true, area);
}

void CaptureWindow::InvalidateArea(const core::Rect& area) {
  if (area.IsEmpty()) return;
  RECT r = ToRECT(area);
  InvalidateRect(hwnd_, &r, FALSE);
}

void CaptureWindow::SelectionChanged(const core::Rect& before, const core::Rect& after) {
  // The frame line, its handles and a pixel of slack on either side.
  const int margin = selection_.HandleSize() + selection_.penWidth + 2;
  for (const core::Rect& band : core::FrameChangeBands(before, after, margin)) InvalidateArea(band);
  InvalidateArea(magnifierShown_);
  // A toolbar on screen moves with the selection in the same step.
  if (bar_ && IsWindowVisible(bar_->GetHWND())) PlaceToolbar(true);
}

namespace {

// The rectangles of the window's update region, clipped to the frame; the
// whole frame when the region has many pieces (composing each costs more
// than composing their bounds).
std::vector<core::Rect> UpdateAreas(HWND hwnd, const core::Rect& frame) {
  constexpr DWORD kMostPieces = 16;
  std::vector<core::Rect> areas;
  zq::ScopedRegion rgn(CreateRectRgn(0, 0, 0, 0));
  if (!rgn) return {frame};
  int kind = GetUpdateRgn(hwnd, rgn, FALSE);
  DWORD size = kind == ERROR ? 0 : GetRegionData(rgn, 0, nullptr);
  std::vector<BYTE> data(size);
  auto* rd = reinterpret_cast<RGNDATA*>(data.data());
  if (size >= sizeof(RGNDATAHEADER) && GetRegionData(rgn, size, rd) == size && rd->rdh.nCount <= kMostPieces) {
    const RECT* rects = reinterpret_cast<const RECT*>(rd->Buffer);
    for (DWORD i = 0; i < rd->rdh.nCount; ++i) {
      core::Rect a = core::Intersection(FromRECT(rects[i]), frame);
      if (!a.IsEmpty()) areas.push_back(a);
    }
  } else if (kind != NULLREGION) {
    areas.push_back(frame);
  }
  // Pieces that overlap much (the magnifier's old and new place, the bands
  // of a region) are composed as one: each composition draws with GDI+,
  // whose cost hardly depends on the size drawn.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < areas.size() && !merged; ++i)
      for (size_t j = i + 1; j < areas.size() && !merged; ++j) {
        const core::Rect u = core::Union(areas[i], areas[j]);
        auto size = [](const core::Rect& r) { return static_cast<long long>(r.Width()) * r.Height(); };
        if (size(u) > 2 * (size(areas[i]) + size(areas[j]))) continue;
        areas[i] = u;
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
  }
  return areas;
}

// Everything the magnifier draws.
core::Rect MagnifierArea(const core::MagnifierLayout& m) {
  return core::Union(core::Union(m.frame, m.zoomDest), core::Union(m.sizeText, m.colorText));
}

}  // namespace

void CaptureWindow::Paint() {
  core::MagnifierLayout magnifier;
  if (screen_->Held()) {
    // The magnifier follows the pointer: where it was and where it goes now
    // are repainted with whatever else changed.
    magnifier = MagnifierNow();
    InvalidateArea(magnifierShown_);
    InvalidateArea(MagnifierArea(magnifier));
  }
  const core::Rect frame{0, 0, screen_->width, screen_->height};
  std::vector<core::Rect> areas = UpdateAreas(hwnd_, frame);
  zq::ScopedPaint wdc(hwnd_);
  if (!screen_->Held() || !back_.Ensure(screen_->width, screen_->height)) return;
  if (areas.empty()) areas.push_back(core::Intersection(FromRECT(wdc.Area()), frame));
  for (const core::Rect& a : areas) {
    Compose(a, magnifier);
    BitBlt(wdc, a.left, a.top, a.Width(), a.Height(), back_.dc(), a.left, a.top, SRCCOPY);
  }
  magnifierShown_ = MagnifierArea(magnifier);
}

void CaptureWindow::Compose(const core::Rect& area, const core::MagnifierLayout& magnifier) {
  HDC dc = back_.dc();
  zq::ScopedSaveDC saved(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  core::Rect sel = core::Normalized(SelectionRect());
  if (status_.hasSelection) {
    const core::Rect b = core::Intersection(sel, area);
    if (!b.IsEmpty()) BitBlt(dc, b.left, b.top, b.Width(), b.Height(), screen_->brightDC, b.left, b.top, SRCCOPY);
  } else {
    BitBlt(dc, area.left, area.top, area.Width(), area.Height(), screen_->dimDC, area.left, area.top, SRCCOPY);
    if (core::HoveredRectSet(hovered_)) {
      const core::Rect& h = hovered_;
      const core::Rect b = core::Intersection(h, area);
      if (!b.IsEmpty()) BitBlt(dc, b.left, b.top, b.Width(), b.Height(), screen_->brightDC, b.left, b.top, SRCCOPY);
      Gdiplus::Graphics g(dc);
      g.SetClip(Gdiplus::Rect(area.left, area.top, area.Width(), area.Height()));
      COLORREF c = settings_.highlight;
      Gdiplus::Pen pen(Gdiplus::Color(0xFF, GetRValue(c), GetGValue(c), GetBValue(c)), 4.0f);
      g.DrawRectangle(&pen, h.left, h.top, h.Width(), h.Height());
    }
  }
  DrawShapes(dc, true, area);
  GdiFlush();
  if (status_.hasSelection) {
    for (const core::Rect& r : core::DimAreasAround(sel, ScreenSize())) {
      const core::Rect b = core::Intersection(r, area);
      if (b.IsEmpty()) continue;
      BitBlt(dc, b.left, b.top, b.Width(), b.Height(), screen_->dimDC, b.left, b.top, SRCCOPY);
    }
    DrawTracker(dc, selection_);
  }
  DrawMagnifier(dc, magnifier, area);
  GdiFlush();
}

core::MagnifierLayout CaptureWindow::MagnifierNow() const {
  Gdiplus::Bitmap* frame = MagnifierFrame(scale());
  if (!frame) return core::MagnifierLayout{};
  core::MagnifierInput in;
  in.screen = ScreenSize();
  in.scale = scale();
  in.frame = core::Size{static_cast<int>(frame->GetWidth()), static_cast<int>(frame->GetHeight())};
  in.gap = settings_.gap;
  in.pointer = core::Point{pointer_.x, pointer_.y};
  in.hasSelection = status_.hasSelection;
  in.selection = core::Normalized(SelectionRect());
  if (bar_ && IsWindowVisible(bar_->GetHWND())) {
    in.toolbarVisible = selection_.ToolbarRect(&in.toolbar);
  }
  return core::PlaceMagnifier(in);
}

void CaptureWindow::DrawMagnifier(HDC dc, const core::MagnifierLayout& m, const core::Rect& area) {
  Gdiplus::Bitmap* frame = MagnifierFrame(scale());
  if (!frame || !core::Intersects(MagnifierArea(m), area)) return;
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, m.zoomDest.left, m.zoomDest.top, m.zoomDest.Width(), m.zoomDest.Height(), screen_->brightDC,
             m.zoomSource.left, m.zoomSource.top, m.zoomSource.Width(), m.zoomSource.Height(), SRCCOPY);
  Gdiplus::Graphics g(dc);
  g.SetClip(Gdiplus::Rect(area.left, area.top, area.Width(), area.Height()));
  g.DrawImage(frame, m.frame.left, m.frame.top, m.frame.Width(), m.frame.Height());
  core::Rect s = core::Normalized(SelectionRect());
  COLORREF px = GetPixel(screen_->brightDC, pointer_.x, pointer_.y);
  if (px == CLR_INVALID) px = 0;
  DrawCentredText(g, zq::Utf8ToWide(core::MagnifierSizeText(s.Width(), s.Height())), m.sizeText, 12 * scale());
  DrawCentredText(g, zq::Utf8ToWide(core::MagnifierColorText(GetRValue(px), GetGValue(px), GetBValue(px))),
                  m.colorText, 12 * scale());
}

}  // namespace zc
