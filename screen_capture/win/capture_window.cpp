#include "win/capture_window.h"

#include <objidl.h>
#include <gdiplus.h>
#include <process.h>
#include <shlwapi.h>

#include <algorithm>

#include "common/win/text_win.h"
#include "core/cursors.h"
#include "core/magnifier.h"
#include "core/texts.h"
#include "skinkit/win/skinkit.h"
#include "win/capture_globals.h"
#include "win/capture_helpers.h"
#include "win/edit_bar.h"
#include "win/output_win.h"
#include "win/text_box.h"

namespace zc {

namespace {

CaptureWindow* g_instance = nullptr;

// The hover tree and the hovered rectangle: rebuilt at each grab (on the
// host's thread, before the capture thread runs or while its window is hidden).
std::vector<core::WindowNode> g_hoverTree;
core::Rect g_hovered;

// Mosaic cell size: 18 until the blur slider is first released; kept for the
// life of the process.
int g_mosaicCell = core::kInitialMosaicCell;

void WalkChildren(HWND parent, std::vector<core::WindowNode>& out, int depth) {
  if (depth >= core::kMaxHoverDepth) return;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r;
    if (!GetWindowRect(child, &r)) continue;
    core::WindowNode node;
    node.handle = reinterpret_cast<std::uintptr_t>(child);
    node.rect = FromRECT(r);
    WalkChildren(child, node.children, depth + 1);
    out.push_back(std::move(node));
  }
}

core::Size ScreenSize() { return core::Size{g_screen.width, g_screen.height}; }

std::wstring Wide(const char* utf8) { return zq::Utf8ToWide(utf8); }

}  // namespace

void ResetHover() {
  g_hovered = core::Rect{};
  g_hoverTree.clear();
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindow(w) || !IsWindowVisible(w)) continue;
    wchar_t cls[256] = {};
    GetClassNameW(w, cls, 256);
    if (!core::IsHoverCandidateClass(std::u16string(reinterpret_cast<const char16_t*>(cls)))) continue;
    RECT r;
    if (!GetWindowRect(w, &r)) continue;
    core::WindowNode node;
    node.handle = reinterpret_cast<std::uintptr_t>(w);
    node.rect = FromRECT(r);
    WalkChildren(w, node.children, 1);
    g_hoverTree.push_back(std::move(node));
  }
}

namespace {
unsigned __stdcall CaptureThreadProc(void*) { return CaptureWindow::RunThread(); }
}  // namespace

bool StartCaptureThread() {
  uintptr_t h = _beginthreadex(nullptr, 0, CaptureThreadProc, nullptr, 0, nullptr);
  if (!h) return false;
  CloseHandle(reinterpret_cast<HANDLE>(h));
  return true;
}

CaptureWindow* CaptureWindow::Instance() { return g_instance; }

int CaptureWindow::scale() const { return g_settings.scale; }
int CaptureWindow::mosaicCell() const { return g_mosaicCell; }

core::Rect CaptureWindow::SelectionRect() const {
  return core::SelectionRect(status_.hasSelection, g_hovered, selection_.rect);
}

const core::ToolSettings* CaptureWindow::CurrentTool() const { return bar_ ? bar_->Current() : nullptr; }

LRESULT CALLBACK CaptureWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CaptureWindow* self = g_instance;
  if (msg == WM_NCCREATE && self) self->hwnd_ = hwnd;
  if (!self || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  try {
    return self->Handle(msg, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

unsigned CaptureWindow::RunThread() {
  static const std::wstring kClass = Wide(core::texts::kWindowClass);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = CaptureWndProc;
  wc.hInstance = g_module;
  wc.hCursor = LoadCursorW(g_module, MAKEINTRESOURCEW(core::kCursorResourceDefault));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClass.c_str();
  RegisterClassExW(&wc);  // already registered by an earlier capture: fine

  static bool handleSizeRead = false;
  if (!handleSizeRead) {
    core::CRectTracker::SetProcessHandleSize(GetProfileIntW(Wide(core::texts::kHandleSizeSection).c_str(),
                                                            Wide(core::texts::kHandleSizeKey).c_str(), 4));
    handleSizeRead = true;
  }

  auto* self = new CaptureWindow;
  g_instance = self;
  self->bar_ = new CEditBarDlg;
  self->textBox_ = std::make_unique<CResizeEdit>();
  HWND hwnd = CreateWindowExW(WS_EX_COMPOSITED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass.c_str(),
                              Wide(core::texts::kWindowTitle).c_str(), WS_POPUP, g_screen.originX,
                              g_screen.originY, g_screen.width, g_screen.height, nullptr, nullptr, g_module,
                              nullptr);
  if (!hwnd) {
    // Without a window nothing could ever show this capture again: let the
    // next StartScreenCapture begin afresh.
    g_instance = nullptr;
    delete self->bar_;
    delete self;
    ReleaseScreen();
    g_running = false;
    return 0;
  }
  g_captureWnd = hwnd;

  skinkit::PaintManager::SetInstance(g_module);
  self->bar_->CreateBar(hwnd);
  self->selection_.toolbar = self->bar_->GetHWND();

  self->selection_.style = core::CRectTracker::kSelectionStyle;
  self->selection_.rect = core::kNoSelection;
  self->selection_.color = g_settings.highlight;
  self->selection_.handleSize = core::CRectTracker::ProcessHandleSize();
  LoadCursorTable();
  self->status_.phase = core::CapturePhase::kChoosing;
  self->status_.running = true;

  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  PostMessageW(hwnd, kMsgStart, 0, 0);
  self->RunLoop();

  g_instance = nullptr;
  delete self;
  return 0;
}

CaptureWindow::~CaptureWindow() {
  if (backDC_) {
    SelectObject(backDC_, backOld_);
    DeleteDC(backDC_);
  }
  if (backBmp_) DeleteObject(backBmp_);
}

void CaptureWindow::RunLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    PreTranslate(msg);
    if (skinkit::PaintManager::TranslateMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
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
  int w = std::max(1, g_screen.width), h = std::max(1, g_screen.height);
  in[3].mi.dx = static_cast<LONG>((static_cast<long long>(saved.x) * 65536 + 32768) / w);
  in[3].mi.dy = static_cast<LONG>((static_cast<long long>(saved.y) * 65536 + 32768) / h);
  SendInput(4, in, sizeof(INPUT));
}

LRESULT CaptureWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      if (bar_) bar_->BuildToolSettings(g_settings.penSize);
      selection_.minSize = core::Size{0, 0};
      return 0;
    case WM_DESTROY:
      ReleaseScreen();
      if (g_captureWnd.load() == hwnd_) g_captureWnd = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_CLOSE:
      // A close request from outside ends the capture like Esc: no output,
      // no callback, and nothing left behind to block the next capture.
      status_.hasSelection = false;
      StepBack();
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
        Finish(g_host.outputPath);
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
      Finish(g_host.outputPath);
      return 0;
    case kMsgClose:
      status_.hasSelection = false;
      StepBack();
      return 0;
    case kMsgCommitText:
      if (textBox_ && textBox_->Shown()) CommitTextBox();
      Invalidate();
      return 0;
    case kMsgFinishSaveAs:
      if (bar_) Finish(bar_->SaveAsPath());
      return 0;
    case kMsgMosaicCell:
      if (wParam) g_mosaicCell = core::MosaicCellFromSlider(*reinterpret_cast<const int*>(wParam));
      Invalidate();
      return 0;
    case kMsgMosaicCursor: {
      const core::ToolSettings* t = CurrentTool();
      selection_.customCursor = (t && t->tool == core::kToolMosaic) ? core::MosaicCursorIndex(t->size) : 0;
      return 0;
    }
    case kMsgStart:
      OnStartMessage();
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
  if (drawing_ && tool) {
    core::Point cp{p.x, p.y};
    switch (tool->tool) {
      case core::kToolBrush:
        brushPoints_.push_back(cp);
        break;
      case core::kToolMosaic:
        if (mosaicPending_) mosaicPending_->AddPoint(cp, core::MosaicDiscSize(tool->size, scale()));
        break;
      case core::kToolRectangle:
      case core::kToolEllipse:
      case core::kToolArrow:
        drawCurrent_ = core::ClampToSelection(cp, SelectionRect());
        break;
      default:
        break;
    }
  } else if (!tool && !status_.rubberBand) {
    POINT sp = CaptureToScreen(p);
    core::Rect h = core::HoveredRect(g_hoverTree, core::Point{sp.x, sp.y},
                                     core::Point{g_screen.originX, g_screen.originY}, ScreenSize());
    g_hovered = h;
    if (bar_ && IsWindowVisible(bar_->GetHWND())) PlaceToolbar(true);
  } else if (tool && !drawing_ && !(keys & MK_LBUTTON)) {
    // A text element under the pointer turns back into an editable box.
    core::Element* e = elements_.TopmostAt(core::Point{p.x, p.y});
    if (e && e->kind == core::ElementKind::kText && textBox_) {
      CommitTextBox();
      textBox_->ReEdit(static_cast<core::CText&>(*e));
      elements_.Take(e);  // destroyed here
    }
  }
  Invalidate();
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
    status_.rubberBand = status_.hasSelection = true;
    selection_.rect = core::RubberBandStart(cp);
    bool changed = TrackDrag(selection_, hwnd_, core::kHitBottomRight, p, true, bar_ ? bar_->GetHWND() : nullptr);
    Sleep(core::kClickSettleMs);
    if (!changed && core::HoveredRectSet(g_hovered)) {
      selection_.rect = g_hovered;
      // The toolbar was placed by the click's 1 x 1 rectangle: follow the window's.
      if (bar_ && IsWindowVisible(bar_->GetHWND())) PlaceToolbar(true);
    }
    Invalidate();
  } else if (hit == core::kHitMiddle) {
    if (tool) {
      drawing_ = true;
      drawStart_ = drawCurrent_ = cp;
      brushPoints_.clear();
      textPending_ = false;
      switch (tool->tool) {
        case core::kToolBrush:
          brushPoints_.push_back(cp);
          break;
        case core::kToolMosaic:
          mosaicPending_ = std::make_unique<core::MosaicRegion>();
          mosaicPending_->AddPoint(cp, core::MosaicDiscSize(tool->size, scale()));
          break;
        case core::kToolText:
          textPending_ = !closedBox;
          break;
        default:
          break;
      }
      SetCapture(hwnd_);
      Invalidate();
    } else {
      Track(selection_, hwnd_, p, true, bar_ ? bar_->GetHWND() : nullptr);
      Invalidate();
    }
  } else if (hit >= 0 && hit <= 7) {
    if (tool) return;
    if (bar_) bar_->PlaceToolbar(false, SelectionRect(), scale());
    TrackDrag(selection_, hwnd_, hit, p, true, bar_ ? bar_->GetHWND() : nullptr);
    Invalidate();
  }
  // 9: over the toolbar's rectangle: nothing.
}

void CaptureWindow::OnLButtonUp(POINT p) {
  const core::ToolSettings* tool = CurrentTool();
  if (drawing_) {
    drawing_ = false;
    if (GetCapture() == hwnd_) ReleaseCapture();
    core::Rect sel = SelectionRect();
    if (tool) {
      int width = core::PenWidth(tool->size, scale());
      switch (tool->tool) {
        case core::kToolRectangle:
          core::AddRectangle(elements_, drawStart_, drawCurrent_, width, tool->color, sel);
          break;
        case core::kToolEllipse:
          core::AddCircle(elements_, drawStart_, drawCurrent_, width, tool->color, sel);
          break;
        case core::kToolArrow:
          core::AddArrow(elements_, drawStart_, drawCurrent_, width, tool->color, sel);
          break;
        case core::kToolBrush:
          core::AddBrush(elements_, std::move(brushPoints_), width, tool->color, sel);
          break;
        case core::kToolMosaic:
          if (mosaicPending_ && g_screen.Held()) core::AddMosaic(elements_, std::move(*mosaicPending_), sel);
          break;
        case core::kToolText:
          if (textPending_ && textBox_ && !textBox_->Shown())
            textBox_->Open(POINT{drawStart_.x, drawStart_.y}, sel);
          break;
        default:
          break;
      }
    }
    brushPoints_.clear();
    mosaicPending_.reset();
    textPending_ = false;
    drawStart_ = drawCurrent_ = core::Point{};
    Invalidate();
    PlaceToolbar(true);
    return;
  }
  if (status_.rubberBand) {
    core::CaptureStep step = core::Advance(status_, core::CaptureEvent::kRubberBandUp);
    status_ = step.next;
  }
  status_.rubberBand = false;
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
  brushPoints_.clear();
  mosaicPending_.reset();
  drawing_ = false;
  textPending_ = false;
}

void CaptureWindow::CommitTextBox() {
  if (!textBox_ || !textBox_->Shown()) return;
  const core::ToolSettings* tool = CurrentTool();
  if (!tool) return;
  textBox_->Commit(elements_, tool->color, SelectionRect());
}

void CaptureWindow::StepBack() {
  if (bar_) bar_->ResetTools();
  ClearElements();
  if (textBox_) textBox_->HideAndClear();
  core::CaptureStep step = core::Advance(status_, core::CaptureEvent::kStepBack);
  mouseDown_ = POINT{-1, -1};
  selection_.rect = core::kNoSelection;
  status_ = step.next;
  status_.hasSelection = false;
  status_.rubberBand = false;
  if (step.action == core::CaptureAction::kDropSelection) {
    Invalidate();
    return;
  }
  EndCapture();
}

void CaptureWindow::EndCapture() {
  HWND w = hwnd_;
  if (w && IsWindow(w)) DestroyWindow(w);
  g_running = false;
}

void CaptureWindow::Finish(const std::string& path) {
  if (!status_.hasSelection) return;
  std::string outputPath = path;  // copied: the contract may change under us
  status_.rubberBand = false;
  elements_.Unselect();
  core::Rect s = core::Normalized(SelectionRect());
  HBITMAP image = nullptr;
  if (g_screen.Held()) {
    // Burn the elements into the frozen screen, one after the other, so a
    // mosaic pixelates the shapes drawn before it.
    EnsureBackBuffer();
    EnsureBrightPixels();
    BitBlt(backDC_, 0, 0, backW_, backH_, g_screen.brightDC, 0, 0, SRCCOPY);
    core::PixelView target{backBits_, backW_, backH_, static_cast<std::ptrdiff_t>(backW_) * 4};
    for (size_t i = 0; i < elements_.Size(); ++i) {
      GdiFlush();
      DrawElement(backDC_, elements_.At(i), target, target, g_mosaicCell * scale(), s);
    }
    GdiFlush();
    BitBlt(g_screen.brightDC, 0, 0, backW_, backH_, backDC_, 0, 0, SRCCOPY);
    HDC screen = GetDC(nullptr);
    image = CreateCompatibleBitmap(screen, std::max(1, s.Width()), std::max(1, s.Height()));
    ReleaseDC(nullptr, screen);
    if (image) {
      HDC dc = CreateCompatibleDC(g_screen.brightDC);
      HGDIOBJ old = SelectObject(dc, image);
      BitBlt(dc, 0, 0, s.Width(), s.Height(), g_screen.brightDC, s.left, s.top, SRCCOPY);
      SelectObject(dc, old);
      DeleteDC(dc);
    }
  }
  if (image) {
    PutBitmapOnClipboard(hwnd_, image);
    if (!outputPath.empty()) {
      SaveBitmapToFile(image, outputPath);
    } else if (g_autoSave && !g_autoSaveFolder.empty()) {
      SaveBitmapToFile(image, core::AutoSavePath(g_autoSaveFolder, AnsiFileName(LocalNow())));
    }
    DeleteObject(image);
  }
  ReleaseScreen();
  if (bar_) bar_->ResetTools();
  ClearElements();
  if (textBox_) textBox_->HideAndClear();
  mouseDown_ = POINT{-1, -1};
  selection_.rect = core::kNoSelection;
  status_.hasSelection = status_.rubberBand = false;
  HostContract host = g_host;
  EndCapture();
  if (host.notifyWindow) PostMessageW(host.notifyWindow, host.notifyMessage, 1, 1);
  if (host.done) host.done(outputPath);
}

// ---- painting ---------------------------------------------------------------

void CaptureWindow::EnsureBackBuffer() {
  int w = std::max(1, g_screen.width), h = std::max(1, g_screen.height);
  if (backDC_ && backW_ == w && backH_ == h) return;
  if (backDC_) {
    SelectObject(backDC_, backOld_);
    DeleteDC(backDC_);
    backDC_ = nullptr;
  }
  if (backBmp_) DeleteObject(backBmp_);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  backBmp_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  backBits_ = static_cast<uint8_t*>(bits);
  backDC_ = CreateCompatibleDC(nullptr);
  backOld_ = SelectObject(backDC_, backBmp_);
  backW_ = w;
  backH_ = h;
}

void CaptureWindow::EnsureBrightPixels() {
  if (brightPixelsValid_ || !g_screen.Held()) return;
  int w = g_screen.width, h = g_screen.height;
  brightPixels_.assign(static_cast<size_t>(w) * h * 4, 0);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  // The bitmap must not be selected into a DC for GetDIBits.
  SelectObject(g_screen.brightDC, g_screen.brightOld);
  GetDIBits(g_screen.brightDC, g_screen.bright, 0, h, brightPixels_.data(), &bi, DIB_RGB_COLORS);
  SelectObject(g_screen.brightDC, g_screen.bright);
  brightPixelsValid_ = true;
}

void CaptureWindow::DrawShapes(HDC dc, bool preview) {
  core::Rect sel = core::Normalized(SelectionRect());
  core::PixelView target{backBits_, backW_, backH_, static_cast<std::ptrdiff_t>(backW_) * 4};
  core::ConstPixelView source;
  bool needSource = mosaicPending_ != nullptr;
  for (size_t i = 0; i < elements_.Size() && !needSource; ++i)
    needSource = elements_.At(i).kind == core::ElementKind::kMosaic;
  if (needSource) {
    EnsureBrightPixels();
    if (brightPixelsValid_)
      source = core::ConstPixelView(brightPixels_.data(), g_screen.width, g_screen.height,
                                    static_cast<std::ptrdiff_t>(g_screen.width) * 4);
  }
  int cell = g_mosaicCell * scale();
  for (size_t i = 0; i < elements_.Size(); ++i) {
    GdiFlush();
    DrawElement(dc, elements_.At(i), target, source, cell, sel);
    if (elements_.At(i).selected) DrawElementTracker(dc, elements_.At(i));
  }
  const core::ToolSettings* tool = CurrentTool();
  if (!preview || !drawing_ || !tool) return;
  GdiFlush();
  DrawPreview(dc, *tool, scale(), drawStart_, drawCurrent_, brushPoints_, mosaicPending_.get(), target, source,
              cell, sel);
}

void CaptureWindow::Paint() {
  PAINTSTRUCT ps;
  HDC wdc = BeginPaint(hwnd_, &ps);
  if (!g_screen.Held()) {
    EndPaint(hwnd_, &ps);
    return;
  }
  EnsureBackBuffer();
  HDC dc = backDC_;
  core::Rect sel = core::Normalized(SelectionRect());
  if (status_.hasSelection) {
    BitBlt(dc, sel.left, sel.top, sel.Width(), sel.Height(), g_screen.brightDC, sel.left, sel.top, SRCCOPY);
  } else {
    BitBlt(dc, 0, 0, g_screen.width, g_screen.height, g_screen.dimDC, 0, 0, SRCCOPY);
    if (core::HoveredRectSet(g_hovered)) {
      const core::Rect& h = g_hovered;
      BitBlt(dc, h.left, h.top, h.Width(), h.Height(), g_screen.brightDC, h.left, h.top, SRCCOPY);
      Gdiplus::Graphics g(dc);
      COLORREF c = g_settings.highlight;
      Gdiplus::Pen pen(Gdiplus::Color(0xFF, GetRValue(c), GetGValue(c), GetBValue(c)), 4.0f);
      g.DrawRectangle(&pen, h.left, h.top, h.Width(), h.Height());
    }
  }
  DrawShapes(dc, true);
  GdiFlush();
  if (status_.hasSelection) {
    for (const core::Rect& r : core::DimAreasAround(sel, ScreenSize())) {
      if (r.IsEmpty()) continue;
      BitBlt(dc, r.left, r.top, r.Width(), r.Height(), g_screen.dimDC, r.left, r.top, SRCCOPY);
    }
    DrawTracker(dc, selection_);
  }
  DrawMagnifier(dc);
  BitBlt(wdc, 0, 0, backW_, backH_, dc, 0, 0, SRCCOPY);
  EndPaint(hwnd_, &ps);
}

void CaptureWindow::DrawMagnifier(HDC dc) {
  Gdiplus::Bitmap* frame = MagnifierFrame(scale());
  if (!frame) return;
  core::MagnifierInput in;
  in.screen = ScreenSize();
  in.scale = scale();
  in.frame = core::Size{static_cast<int>(frame->GetWidth()), static_cast<int>(frame->GetHeight())};
  in.gap = g_settings.gap;
  in.pointer = core::Point{pointer_.x, pointer_.y};
  in.hasSelection = status_.hasSelection;
  in.selection = core::Normalized(SelectionRect());
  if (bar_ && IsWindowVisible(bar_->GetHWND())) {
    in.toolbarVisible = selection_.ToolbarRect(&in.toolbar);
  }
  core::MagnifierLayout m = core::PlaceMagnifier(in);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, m.zoomDest.left, m.zoomDest.top, m.zoomDest.Width(), m.zoomDest.Height(), g_screen.brightDC,
             m.zoomSource.left, m.zoomSource.top, m.zoomSource.Width(), m.zoomSource.Height(), SRCCOPY);
  Gdiplus::Graphics g(dc);
  g.DrawImage(frame, m.frame.left, m.frame.top, m.frame.Width(), m.frame.Height());
  core::Rect s = core::Normalized(SelectionRect());
  COLORREF px = GetPixel(g_screen.brightDC, pointer_.x, pointer_.y);
  if (px == CLR_INVALID) px = 0;
  DrawCentredText(g, zq::Utf8ToWide(core::MagnifierSizeText(s.Width(), s.Height())), m.sizeText, 12 * scale());
  DrawCentredText(g, zq::Utf8ToWide(core::MagnifierColorText(GetRValue(px), GetGValue(px), GetBValue(px))),
                  m.colorText, 12 * scale());
}

}  // namespace zc
