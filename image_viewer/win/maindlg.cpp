/*
 * Runs the viewer window: it builds its controls from the skin, asks the picture list (m_list)
 * what each navigation should show, and loads bytes, a folder file or the spinner into the
 * CMyImageControl, asking the host through its callbacks for any picture it lacks. Host answers
 * arrive as custom messages, are taken with TakeHostAnswer and pass through OnPicData, which keeps
 * a temporary file copy and runs the after-load steps (first window size, rotation). When a large
 * picture still decodes off the viewer thread, those steps wait in m_afterLoad until the control
 * calls OnImageDecoded. As the control's listener, and through hit testing, the window turns
 * presses over the picture into caption drags and maps keys, the wheel, clicks and timers to zoom,
 * navigation, slideshow and maximise. On destroy it kills its timers, stops thumbnail work and
 * frees the pictures before the window handle goes.
 */
#include "win/maindlg.h"

#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <versionhelpers.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <ctime>
#include <vector>

#include "common/win/scoped.h"
#include "common/win/text_win.h"
#include "core/save.h"
#include "core/forward.h"
#include "core/texts.h"
#include "win/prev_view_item.h"
#include "win/maindlg_util.h"
#include "win/viewer_host.h"

namespace pictoscope::win {

using namespace dlg;

namespace {
// How long another program's foreground window may take to answer before the
// viewer gives up joining its input.
constexpr UINT kForegroundAnswerMs = 200;
}  // namespace

// m_seq is handed to PublishViewer in InitWindow, which decides whether this window is still the
// newest viewer.
Maindlg::Maindlg(std::uint64_t seq) : m_seq(seq) {}

// Deletes every temporary file WriteTempFile recorded, including those left by failed writes, then
// posts WM_QUIT so this thread's message loop ends with the window.
Maindlg::~Maindlg() {
  ClearList();
  for (const std::wstring& path : m_list.TakeTempFiles()) DeleteFileW(path.c_str());
  PostQuitMessage(0);
}

// A description that does not parse leaves the list as it was and returns false.
bool Maindlg::InitData(const std::string& description) {
  std::optional<Description> parsed = ParseDescription(description);
  if (!parsed) return false;
  m_list.Assign(std::move(*parsed));
  return true;
}

const wchar_t* Maindlg::GetWindowClassName() const { return L"PictoscopeMainDlg"; }
std::wstring Maindlg::GetSkinFile() { return W(kSkinFile); }
int Maindlg::GetResourceID() const { return kSkinResourceId; }

// Only the skin's image-control tag is made here; null lets the kit create every other class
// itself.
skinkit::Control* Maindlg::CreateControl(const wchar_t* className) {
  if (W(kMyImageControlTag) == className) return new CMyImageControl;
  return nullptr;
}

// The window object frees itself after its last message, so nothing may touch it afterwards.
void Maindlg::OnFinalMessage(HWND) { delete this; }

// Scale against 96 dpi, e.g. 144 logical pixels per inch gives 1.5; 1.0 when no screen DC can be
// had.
float Maindlg::Dpi() const {
  const zq::ScopedGetDC screen(nullptr);
  return screen.Get() ? GetDeviceCaps(screen, LOGPIXELSX) / 96.0f : 1.0f;
}

// Uses the monitor nearest the cursor, so a cursor between monitors still gets a work area; the
// work area leaves out the taskbar.
RECT Maindlg::WorkAreaUnderCursor() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &mi);
  return mi.rcWork;
}

// Only moves the window, keeping its size; nothing happens when its rectangle cannot be read.
void Maindlg::CentreOnWorkArea() {
  RECT wr;
  if (!GetWindowRect(m_hwnd, &wr)) return;
  const RECT work = WorkAreaUnderCursor();
  const PointI p = CentreInWorkArea(SizeI{wr.right - wr.left, wr.bottom - wr.top}, ToRectI(work));
  SetWindowPos(m_hwnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sizes first because the centring reads the window's new rectangle.
void Maindlg::SizeAndCentre(SizeI size) {
  SetWindowPos(m_hwnd, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CentreOnWorkArea();
}

// ---- Initialisation -----------------------------------------------------------

void Maindlg::InitWindow() {
  // A newer openPictoscope came while this window was being made: it goes
  // at once and asks the host for nothing.
  m_published = PublishViewer(m_hwnd, m_seq);
  // wParam 1 goes with this WM_CLOSE; every other step of the set-up is skipped.
  if (!m_published) {
    PostMessageW(m_hwnd, WM_CLOSE, 1, 0);
    return;
  }
  if (!IsWindowsVistaOrGreater())
    SetWindowLongPtrW(m_hwnd, GWL_STYLE, GetWindowLongPtrW(m_hwnd, GWL_STYLE) | WS_SYSMENU);
  SetIcon(kIconResourceId);

  // dynamic_cast yields null for a missing name or another control type, which is why the code
  // checks these pointers before each use.
  auto find = [this](const wchar_t* name) { return m_pm.FindControl(name); };
  m_image = dynamic_cast<CMyImageControl*>(find(L"gif_image"));
  m_title = find(L"hor_title");
  m_titlePause = dynamic_cast<skinkit::Button*>(find(L"btn_title_pause"));
  m_titleMax = dynamic_cast<skinkit::Button*>(find(L"btn_title_max"));
  m_overlay = find(L"container_op");
  m_prev = dynamic_cast<skinkit::Button*>(find(L"btn_prev"));
  m_next = dynamic_cast<skinkit::Button*>(find(L"btn_next"));
  m_tool = find(L"hor_tool");
  m_preview = dynamic_cast<skinkit::CheckBox*>(find(L"ck_preview"));
  m_play = dynamic_cast<skinkit::Button*>(find(L"btn_play"));
  m_rotateLeft = dynamic_cast<skinkit::Button*>(find(L"btn_left_rotate"));
  m_rotateRight = dynamic_cast<skinkit::Button*>(find(L"btn_right_rotate"));
  m_enlarge = dynamic_cast<skinkit::Button*>(find(L"btn_enlarge"));
  m_makeSmall = dynamic_cast<skinkit::Button*>(find(L"btn_makesmall"));
  m_download = dynamic_cast<skinkit::Button*>(find(L"btn_download"));
  m_send = dynamic_cast<skinkit::Button*>(find(L"btn_send"));
  m_origin = dynamic_cast<skinkit::Button*>(find(L"btn_originpic"));
  m_strip = find(L"hor_preview");
  m_bottomPrev = dynamic_cast<skinkit::Button*>(find(L"btn_bottom_prev"));
  m_bottomNext = dynamic_cast<skinkit::Button*>(find(L"btn_bottom_next"));
  m_pics = dynamic_cast<skinkit::Container*>(find(L"hor_pics"));
  m_tip = find(L"ver_tip");
  m_tipImage = find(L"con_tip_image");
  m_tipText = dynamic_cast<skinkit::Label*>(find(L"label_tip_msg"));

  m_pm.SetSizeBox(RECT{10, 10, 10, 10});
  SetVisible(m_title, true);
  const SizeI minimum = MinimumWindowSize(1.0f);
  // Computed at scale 1.0 so the kit's own DPI factor is not applied twice.
  m_pm.SetMinInfo(minimum.width, minimum.height);  // scaled by the kit's DPI factor
  // Slideshow can start only when the list holds pictures.
  SetEnabled(m_play, !m_list.empty());
  // Dropped picture files switch the viewer to their folder.
  DragAcceptFiles(m_hwnd, TRUE);

  // Hints and listener are given before the first Show, so the first load fits with this window's
  // state and reports here.
  if (m_image) {
    m_image->SetHints(&m_hints);
    m_image->SetListener(this);
  }
  Show(m_list.initialIndex());
  BringToForeground();
  SetVisible(m_overlay, true);
  SetVisible(m_prev, false);
  SetVisible(m_next, false);
  SetVisible(m_tool, false);
}

// Raises the window and tries to take the foreground, joining the foreground thread's input only
// while that thread answers.
void Maindlg::BringToForeground() {
  HWND foreground = GetForegroundWindow();
  DebugLine(kDbgForeground, static_cast<void*>(foreground));
  // Already in front: no z-order or input changes.
  if (foreground == m_hwnd) return;
  DebugLine(kDbgNotForeground);
  const DWORD mine = GetCurrentThreadId();
  DWORD process = 0;
  const DWORD theirs = foreground ? GetWindowThreadProcessId(foreground, &process) : 0;
  // While the input is shared, taking the activation from their window waits
  // for their thread to answer: a busy host thread would freeze the viewer,
  // and one waiting for the viewer would never return. The host's own
  // process may take the foreground without it; another program's thread is
  // joined only while it answers.
  bool attached = false;
  if (theirs && theirs != mine && process != GetCurrentProcessId()) {
    DWORD_PTR unused = 0;
    // SMTO_ABORTIFHUNG returns at once for a hung window and the wait is capped at
    // kForegroundAnswerMs; input is joined only after a reply.
    if (SendMessageTimeoutW(foreground, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kForegroundAnswerMs, &unused))
      attached = AttachThreadInput(mine, theirs, TRUE) != FALSE;
  }
  ::ShowWindow(m_hwnd, SW_SHOWNORMAL);
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE;
  // Topmost then not topmost lifts the window to the top of the z-order without leaving it
  // topmost.
  if (SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, flags)) DebugLine(kDbgSetWindowPos1Ok);
  else DebugLine(kDbgSetWindowPos1Error, static_cast<int>(GetLastError()));
  if (SetWindowPos(m_hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, flags)) DebugLine(kDbgSetWindowPos2Ok);
  else DebugLine(kDbgSetWindowPos2Error, static_cast<int>(GetLastError()));
  if (SetForegroundWindow(m_hwnd)) DebugLine(kDbgSetForegroundOk);
  else DebugLine(kDbgSetForegroundError, static_cast<int>(GetLastError()));
  // Detached only when the attach succeeded.
  if (attached) AttachThreadInput(mine, theirs, FALSE);
}

// ---- Picture list ---------------------------------------------------------------

void Maindlg::Show(int index) {
  // The list decides what the index shows; kIgnored returns before any thumbnail selection
  // changes.
  ShowPlan plan = m_list.Show(index);
  if (plan.what == ShowPlan::What::kIgnored) return;
  if (auto* old = Thumbnail(plan.previous)) old->SetSelected(false);
  if (auto* now = Thumbnail(plan.index)) now->SetSelected(true);
  ScrollStripToCurrent();
  if (!m_image) return;
  switch (plan.what) {
    case ShowPlan::What::kFolderFile:
      m_image->LoadByName(plan.folderFile);
      break;
    case ShowPlan::What::kBytes:
      m_shownKind = plan.kind;
      // Known bytes never resize the window (firstSize false); the stored angle is applied only to
      // a preview.
      m_image->LoadFromMemory(plan.bytes->data(), plan.bytes->size());
      AfterLoad(AfterLoadSteps{false, plan.kind == PictureKind::kPreview, plan.angle});
      SetEnabled(m_origin, plan.originEnabled);
      break;
    case ShowPlan::What::kPlaceholder: {
      // The spinner shows while the host is asked, and only when there is an address and a
      // getPicData callback.
      m_image->LoadByName(W(kLoaderImage));
      const HostCallbacks cb = Callbacks();
      if (!plan.requestUrl.empty() && cb.getPicData) cb.getPicData(plan.index, plan.requestUrl.c_str());
      break;
    }
    case ShowPlan::What::kIgnored:
      break;
  }
  // Runs for every shown case, after the load set HasPicture.
  UpdateActionButtons();
}

// Send needs a real picture (not a placeholder) and a record that allows it; the original-picture
// button is only ever disabled here, its enabling comes from each plan's originEnabled.
void Maindlg::UpdateActionButtons() {
  const PictureRecord* record = m_list.Current();
  SetEnabled(m_send, m_image && m_image->HasPicture() && record && record->canSend);
  // "查看原图" only where there is an address to ask for and a host to ask.
  if (!record || record->fullUrl.empty() || (!record->isSvg && !Callbacks().getPicData)) SetEnabled(m_origin, false);
}

// Nothing is asked when the list gives no address for this kind or the host has no getPicData.
void Maindlg::Request(int index, PictureKind kind) {
  const std::optional<std::string> url = m_list.RequestUrl(index, kind);
  const HostCallbacks cb = Callbacks();
  if (url && cb.getPicData) cb.getPicData(index, url->c_str());
}

bool Maindlg::WriteTempFile(const ByteBuffer& bytes) {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  // A return above MAX_PATH is the size the path would need, so the buffer was too small.
  if (n == 0 || n > MAX_PATH) return false;
  GUID guid;
  if (FAILED(CoCreateGuid(&guid))) return false;
  std::uint8_t data4[8];
  std::copy(std::begin(guid.Data4), std::end(guid.Data4), data4);
  // A fresh GUID makes each file name unique within the temp folder.
  const std::wstring path = std::wstring(folder) + W(TempFileName(guid.Data1, guid.Data2, guid.Data3, data4));
  // Recorded before writing: a file left by a failed write goes with the window too.
  m_list.AddTempFile(path);
  DWORD written = 0;
  BOOL ok = FALSE;
  {
    // No sharing while open; OPEN_ALWAYS with append access adds to any file of that name.
    const zq::ScopedHandle file(
        CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The path is already recorded, so the destructor still tries to delete it.
    if (!file) return false;
    ok = WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }  // closed before a short file is deleted
  // A failed or short write deletes the file at once and reports false.
  if (!ok || written != bytes.size()) {
    DeleteFileW(path.c_str());
    return false;
  }
  return true;
}

// Sizes the window to the first picture once per window, and never while maximised; the size
// depends on DPI and the work area under the cursor.
void Maindlg::FirstSize(SizeI picture) {
  if (IsZoomed(m_hwnd) || m_firstSizeDone) return;
  const RECT work = WorkAreaUnderCursor();
  SizeAndCentre(FirstWindowSize(picture, Dpi(), SizeI{work.right - work.left, work.bottom - work.top}));
  m_firstSizeDone = true;
}

// Handles one host answer; the list decides whether it is still wanted, for the shown picture, a
// thumbnail or both.
void Maindlg::OnPicData(std::unique_ptr<PicDataRecord> record, std::unique_ptr<ByteBuffer> bytes) {
  const int index = record->index;
  ArrivalPlan plan = m_list.Arrive(index, record->url, std::move(bytes));
  // An answer the list no longer wants changes nothing.
  if (plan.dropped) return;
  if (plan.hostFailure) {
    if (plan.isCurrent) {
      ShowTip(plan.failureMessage, TipKind::kError);
      // The error image and tip appear only for the picture being shown; a thumbnail only marks
      // its own error.
      if (m_image) m_image->LoadByName(W(kErrorImage));
      UpdateActionButtons();
      // A failed full-size answer still ends the wait of a deferred maximise.
      if (plan.startDeferredMaximise) ::SetTimer(m_hwnd, kTimerDeferredMaximise, kDeferredMaximiseMs, nullptr);
    }
    if (plan.thumbnailError)
      if (auto* item = Thumbnail(index)) item->ShowError();
    return;
  }
  const ByteBuffer* data = plan.bytes;
  if (plan.isCurrent && m_image) {
    if (plan.networkTip) ShowTip(kTipNetwork, TipKind::kWarn);
    // The window is first-sized only when the bytes were non-empty and reached a temporary file,
    // since this flag becomes AfterLoad's firstSize.
    const bool written = data && !data->empty() && WriteTempFile(*data);
    m_shownKind = plan.kind;
    // No data is passed as null and 0, which leaves the control showing its error image.
    m_image->LoadFromMemory(data ? data->data() : nullptr, data ? data->size() : 0);
    // The rotation is set only when it is not 0.
    AfterLoad(AfterLoadSteps{written, plan.rotation != 0, plan.rotation});
    SetEnabled(m_origin, plan.originEnabled);
    if (plan.startDeferredMaximise) ::SetTimer(m_hwnd, kTimerDeferredMaximise, kDeferredMaximiseMs, nullptr);
    m_pictureArrived = true;
    UpdateActionButtons();
  }
  // A thumbnail is loaded from the same bytes whether or not they are the shown picture.
  if (plan.thumbnailLoad && data)
    LoadThumbnail(index, data->data(), data->size());
}

// Keeps the steps each time, so a newer load overwrites any steps still waiting for a decode.
void Maindlg::AfterLoad(const AfterLoadSteps& steps) {
  // A large picture still decoding: the steps wait for it (a newer load
  // replaces them, as it cancels the decode).
  m_afterLoad = steps;
  m_afterLoadPending = m_image && m_image->IsDecoding();
  // Nothing runs for a placeholder, an error image or a missing control.
  if (m_afterLoadPending || !m_image || !m_image->HasPicture()) return;
  // The window is sized from the natural size before rotation is applied.
  if (steps.firstSize) FirstSize(m_image->NaturalSize());
  if (steps.setRotation) m_image->SetRotation(steps.rotation);
}

// By the time this listener call arrives the decode is over, so AfterLoad runs the stored steps
// and clears the pending flag.
void Maindlg::OnImageDecoded() {
  if (m_afterLoadPending) AfterLoad(m_afterLoad);
  UpdateActionButtons();
}

// Empties the list and strip and stops any slideshow; the timer is killed only while the window
// handle exists.
void Maindlg::ClearList() {
  m_list.Clear();
  StopThumbnails();
  if (m_pics) m_pics->RemoveAll();
  m_stripBuilt = false;
  if (m_slideshow && m_hwnd) KillTimer(m_hwnd, kTimerSlideshow);
  m_slideshow = false;
  m_hints.slideshowRunning = false;
}

// ---- Listener ---------------------------------------------------------------------

void Maindlg::OnImageStatusChanged() {
  // These six controls follow HasPicture; UpdateActionButtons may then disable the
  // original-picture button again.
  const bool picture = m_image && m_image->HasPicture();
  for (skinkit::Control* c : {static_cast<skinkit::Control*>(m_rotateLeft), static_cast<skinkit::Control*>(m_rotateRight),
                              static_cast<skinkit::Control*>(m_enlarge), static_cast<skinkit::Control*>(m_makeSmall),
                              static_cast<skinkit::Control*>(m_download), static_cast<skinkit::Control*>(m_origin)})
    SetEnabled(c, picture);
  UpdateActionButtons();
}

void Maindlg::OnImageScaleChanged(float) {}

// Only logs whether the paint rectangle lies inside the control.
void Maindlg::OnImagePaintRectChanged(const RectF& paint) {
  if (!m_image) return;
  const bool inside = PaintRectInside(paint, 0, ToRectI(m_image->GetPos()));
  DebugLine(inside ? kDbgPaintRectInside : kDbgPaintRectOutside);
}

// Fills the listener's drag limits from the client size and the side buttons, picture, title and
// toolbar sizes, via the core bounds function.
void Maindlg::GetDragBounds(int* left, int* top, int* right, int* bottom) {
  RECT wr;
  GetClientRect(m_hwnd, &wr);
  DragLayout l;
  l.window = SizeI{wr.right - wr.left, wr.bottom - wr.top};
  l.prevWidth = Width(m_prev);
  l.nextWidth = Width(m_next);
  l.image = m_image ? SizeI{Width(m_image), Height(m_image)} : SizeI{};
  l.titleHeight = Height(m_title);
  l.toolHeight = Height(m_tool);
  const RectI b = pictoscope::GetDragBounds(l);
  *left = b.left;
  *top = b.top;
  *right = b.right;
  *bottom = b.bottom;
}

// ---- Notifications ------------------------------------------------------------------

void Maindlg::Notify(skinkit::TNotifyUI& msg) {
  // Clicks are matched in order against the known controls; thumbnails are recognised by their
  // interface, not by name.
  skinkit::Control* sender = msg.pSender;
  if (msg.sType == L"click" && sender) {
    if (sender == m_play) StartSlideshow();
    else if (sender == m_rotateLeft && m_image) m_image->Rotate(false);
    else if (sender == m_rotateRight && m_image) m_image->Rotate(true);
    else if (sender == m_enlarge && m_image) m_image->ZoomIn();
    else if (sender == m_makeSmall && m_image) m_image->ZoomOut();
    else if (sender == m_download) SaveAs();
    else if (sender == m_send) Forward();
    else if (sender == m_origin) FullSize();
    else if (sender == m_bottomPrev) {
      // The bottom buttons scroll the strip by a line as well as moving to the neighbouring
      // picture.
      if (m_pics) m_pics->LineLeft();
      Previous();
    } else if (sender == m_bottomNext) {
      if (m_pics) m_pics->LineRight();
      Next();
    } else if (sender == m_prev) Previous();
    else if (sender == m_next) Next();
    else if (sender == m_titlePause) StopSlideshow();
    else if (sender->GetName() == L"btn_title_min") ::ShowWindow(m_hwnd, SW_MINIMIZE);
    else if (sender == m_titleMax) OnMaximiseButton();
    else if (sender->GetName() == L"btn_title_close") Close(1);
    else if (sender->GetInterface(W(kThumbnailClass)) && m_pics) {
      // A jump from the strip has no direction hint.
      m_hints.direction = NavDirection::kNone;
      Show(m_pics->GetItemIndex(sender));
    } else if (sender == m_image) {
      const PictureRecord* record = m_list.Current();
      // Clicking the picture asks for the full size only for an SVG record that shows a real
      // picture.
      if (m_image->HasPicture() && record && record->isSvg) FullSize();
    }
    // Any click resets the idle count.
    m_idleCount = 0;
  } else if (msg.sType == L"selectchanged" && sender == m_preview && m_preview) {
    if (m_preview->IsChecked()) {
      // The strip is built the first time the preview box is checked.
      if (!m_stripBuilt) BuildStrip();
      SetVisible(m_strip, true);
    } else {
      SetVisible(m_strip, false);
    }
  } else if (msg.sType == L"scroll") {
    m_idleCount = 0;
  } else if (msg.sType == L"menu" && sender == m_image && m_image && !m_image->IsPlaceholder()) {
    POINT pt = msg.ptMouse;
    ClientToScreen(m_hwnd, &pt);
    skinkit::MenuWnd::Show(m_hwnd, W(kMenuFile), pt, m_pm.GetPackage());
  }
  // Every notification still reaches the kit's base handler.
  WindowImplBase::Notify(msg);
}

// ---- Navigation, slideshow, tips, strip ----------------------------------------------

void Maindlg::Previous() {
  // The core step wraps or stops at the ends of the active pictures; when it does not move, its
  // tip, if any, is shown.
  const NavStep step = PreviousStep(m_list.current(), static_cast<int>(m_list.activeCount()));
  if (step.moves) {
    m_hints.direction = step.direction;
    Show(step.index);
  } else if (!step.tip.text.empty()) {
    ShowTip(step.tip);
  }
}

void Maindlg::Next() {
  const NavStep step = NextStep(m_list.current(), static_cast<int>(m_list.activeCount()));
  if (step.moves) {
    m_hints.direction = step.direction;
    Show(step.index);
  } else if (!step.tip.text.empty()) {
    ShowTip(step.tip);
  }
}

// True only for a visible, enabled button under the client point; null buttons never hold.
bool Maindlg::HoldableAt(const skinkit::Control* button, POINT client) const {
  // A disabled zoom button does nothing, held or clicked.
  return button && button->IsVisible() && button->IsEnabled() && PtInRect(&button->GetPos(), client);
}

void Maindlg::Maximise(bool maximise) { ::ShowWindow(m_hwnd, maximise ? SW_MAXIMIZE : SW_RESTORE); }

// The maximised hint is read fresh from the window before the core decides; kDefer lets the list
// wait for the full-size answer, which then starts kTimerDeferredMaximise.
void Maindlg::OnMaximiseButton() {
  m_hints.maximised = IsZoomed(m_hwnd) != FALSE;
  switch (pictoscope::OnMaximiseButton(m_hints, m_list.fullSizePending())) {
    case MaximiseAction::kRestore: Maximise(false); break;
    case MaximiseAction::kMaximise: Maximise(true); break;
    case MaximiseAction::kDefer: m_list.DeferMaximise(); break;
  }
}

void Maindlg::OnKeyDown(WPARAM vk) {
  KeyState state;
  // A negative GetKeyState means the key is down.
  state.ctrl = GetKeyState(VK_CONTROL) < 0;
  state.shift = GetKeyState(VK_SHIFT) < 0;
  state.alt = GetKeyState(VK_MENU) < 0;
  state.slideshowRunning = m_slideshow;
  state.prevEnabled = m_prev && m_prev->IsEnabled();
  state.nextEnabled = m_next && m_next->IsEnabled();
  switch (ActionForKey(static_cast<unsigned>(vk), state)) {
    case KeyAction::kStopSlideshow: StopSlideshow(); break;
    case KeyAction::kClose: Close(1); break;
    case KeyAction::kPrevious: Previous(); break;
    case KeyAction::kNext: Next(); break;
    case KeyAction::kToggleActualSize: if (m_image) m_image->ToggleActualSize(); break;
    case KeyAction::kCopy: Copy(); break;
    case KeyAction::kZoomIn: if (m_image) m_image->ZoomIn(); break;
    case KeyAction::kZoomOut: if (m_image) m_image->ZoomOut(); break;
    case KeyAction::kNone: break;
  }
}

void Maindlg::OnWheel(WPARAM wParam, LPARAM lParam) {
  if (!m_image || m_slideshow) return;
  // The short casts keep negative screen coordinates from monitors left of or above the primary
  // one.
  POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(m_hwnd, &pt);
  // Wheel turns over the visible strip are left to the strip.
  if (m_pics && StripVisible() && PtInRect(&m_pics->GetPos(), pt)) return;
  // Turning up always zooms in; turning down zooms out only when the core says the picture may
  // shrink further.
  if (GET_WHEEL_DELTA_WPARAM(wParam) > 0) {
    m_image->ZoomIn();
    return;
  }
  const RECT cr = m_image->GetPos();
  const RectF paint = m_image->View().paint;
  if (!CanWheelZoomOut(ToRectI(cr), AvailableImageHeight(), paint, Dpi())) return;
  DebugLine(kDbgZoomOutControl, static_cast<double>(cr.left), static_cast<double>(cr.top),
            static_cast<double>(cr.right - cr.left), static_cast<double>(cr.bottom - cr.top));
  DebugLine(kDbgZoomOutPaint, paint.x, paint.y, paint.width, paint.height);
  m_image->ZoomOut();
}

// ---- Messages -----------------------------------------------------------------------

LRESULT Maindlg::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  switch (msg) {
    case WM_KEYDOWN:
      OnKeyDown(wParam);
      // Returning here keeps keys from the kit's own handling.
      handled = true;  // every key counts as handled
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(wParam, lParam);
      return 0;  // and on to the kit
    case WM_MOUSEMOVE:
      OnMouseMoved(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_NCMOUSEMOVE: {
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(m_hwnd, &pt);
      OnMouseMoved(pt);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const bool overEnlarge = HoldableAt(m_enlarge, pt);
      const bool overSmall = HoldableAt(m_makeSmall, pt);
      // Pressing an enabled zoom button starts the repeat timer; the single click itself still
      // goes through Notify.
      if (overEnlarge || overSmall) ::SetTimer(m_hwnd, kTimerZoomRepeat, kZoomRepeatMs, nullptr);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      // Release or lost capture ends the repeat.
      KillTimer(m_hwnd, kTimerZoomRepeat);
      return 0;
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
      // A right click whose press was hit-tested before the button went down
      // (no move in between) arrives as a caption click: over the picture it
      // still opens the picture's menu, and never the system's caption handling.
      if (wParam == HTCAPTION && m_image && !m_image->IsPlaceholder()) {
        POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        POINT client = pt;
        ScreenToClient(m_hwnd, &client);
        if (PtInRect(&m_image->GetPos(), client)) {
          if (msg == WM_NCRBUTTONUP) skinkit::MenuWnd::Show(m_hwnd, W(kMenuFile), pt, m_pm.GetPackage());
          handled = true;
        }
      }
      return 0;
    // The core decides from the hints whether a caption double click maximises or restores.
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION) {
        m_hints.maximised = IsZoomed(m_hwnd) != FALSE;
        Maximise(pictoscope::OnCaptionDoubleClick(m_hints) == MaximiseAction::kMaximise);
        handled = true;
      }
      return 0;
    default:
      return WindowImplBase::MessageHandler(msg, wParam, lParam, handled);
  }
}

LRESULT Maindlg::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  // Cases that break instead of returning fall to the end, where handled is reset to FALSE.
  handled = TRUE;
  switch (msg) {
    case kMsgPicData:
      // An answer is used only with both its record and bytes.
      if (auto answer = TakeHostAnswer(m_hwnd, msg, wParam); answer && answer->record && answer->bytes)
        OnPicData(std::move(answer->record), std::move(answer->bytes));
      return 0;
    case kMsgAddFace:
      if (auto answer = TakeHostAnswer(m_hwnd, msg, wParam)) OnAddFaceAnswer(answer->index, std::move(answer->bytes));
      return 0;
    case kMsgSendResult:
      ShowTip(SendResultTip(static_cast<int>(static_cast<INT_PTR>(wParam))));
      return 0;
    case skinkit::kMenuClickMessage: {
      const std::wstring item = skinkit::TakeMenuItemName(m_hwnd, wParam);
      if (item == W(kMenuCopy)) Copy();
      else if (item == W(kMenuFace) && m_image && m_image->HasPicture()) AddFace();
      else if (item == W(kMenuSave)) SaveAs();
      else if (item == W(kMenuSend)) Forward();
      return 0;
    }
    case WM_TIMER:
      switch (wParam) {
        case kTimerSlideshow:
          // Each slideshow tick shows the picture the core picks after the current one.
          Show(SlideshowNext(m_list.current(), static_cast<int>(m_list.activeCount())));
          return 0;
        case kTimerIdle:
          OnIdleTick();
          return 0;
        case kTimerZoomRepeat: {
          POINT pt;
          GetCursorPos(&pt);
          ScreenToClient(m_hwnd, &pt);
          if (!m_image) return 0;
          if (HoldableAt(m_enlarge, pt)) {
            // A zoom that reaches its limit shows a tip at each repeat.
            if (!m_image->ZoomIn()) ShowTip(ZoomLimitTip(true));
          } else if (HoldableAt(m_makeSmall, pt)) {
            if (!m_image->ZoomOut()) ShowTip(ZoomLimitTip(false));
          }
          return 0;
        }
        case kTimerHideTip:
          // One-shot timers are killed on their first tick.
          KillTimer(m_hwnd, kTimerHideTip);
          SetVisible(m_tip, false);
          return 0;
        case kTimerScrollStrip:
          KillTimer(m_hwnd, kTimerScrollStrip);
          m_pm.UpdateLayout();
          ScrollStripToCurrent();
          return 0;
        case kTimerThumbnails:
          OnThumbnailTick();
          return 0;
        case kTimerDeferredMaximise:
          // The change is recorded before maximising so fitting sees it.
          KillTimer(m_hwnd, kTimerDeferredMaximise);
          m_hints.maxChange = MaxChange::kMaximised;
          Maximise(true);
          return 0;
        default:
          break;
      }
      break;
    case WM_MOVE: {
      RECT wr;
      GetWindowRect(m_hwnd, &wr);
      // Moves the window down to the returned top when the core gives one; the message still goes
      // on unhandled.
      if (const std::optional<int> top = LiftedTop(wr.top, ToRectI(WorkAreaUnderCursor()), Dpi()))
        SetWindowPos(m_hwnd, nullptr, wr.left, *top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    case WM_DPICHANGED:
      // The picture is refitted and the message is left unhandled for the kit.
      if (m_image) m_image->Refit();
      break;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    default:
      break;
  }
  handled = FALSE;
  return 0;
}

// Decides per point whether a press drags the window (caption) or reaches the picture.
LRESULT Maindlg::OnNcHitTest(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  handled = TRUE;
  // In the hit test of the press itself, GetKeyState still reads the button
  // as up; only the asynchronous state lets a right click reach the picture.
  if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) {
    DebugLine(kDbgHitRButton);
    return HTCLIENT;
  }
  if (m_image) {
    POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ScreenToClient(m_hwnd, &pt);
    const RectI control = ToRectI(m_image->GetPos());
    if (OverImage(PointI{pt.x, pt.y}, control, AvailableImageHeight())) {
      const skinkit::Control* top = m_pm.FindControl(pt);
      // Buttons over the picture (the side buttons) keep their clicks.
      if (top == m_image || !top) {
        // The core decides from the paint rectangle and rotation which parts of the picture drag
        // the window.
        if (HitOverImage(m_image->View().paint, m_image->View().rotation, control) == ImageHit::kCaption) {
          DebugLine(kDbgHitInside);
          return HTCAPTION;
        }
        DebugLine(kDbgHitOutside);
        return HTCLIENT;
      }
    }
  }
  DebugLine(kDbgHitDefault);
  return WindowImplBase::OnNcHitTest(msg, wParam, lParam, handled);
}

LRESULT Maindlg::OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  // The kit lays out first; a minimised window or no image control stops here.
  LRESULT r = WindowImplBase::OnSize(msg, wParam, lParam, handled);
  if (wParam == SIZE_MINIMIZED || !m_image) return r;
  const bool zoomed = IsZoomed(m_hwnd) != FALSE;
  m_hints.maximised = zoomed;
  if (m_titleMax) {
    m_titleMax->SetNormalImage(W(zoomed ? kTitleRestore : kTitleMax));
    m_titleMax->SetHotImage(W(zoomed ? kTitleRestoreHot : kTitleMaxHot));
    // Its name says what a click does now.
    m_titleMax->SetToolTip(W(zoomed ? kTooltipRestore : kTooltipMaximise));
  }
  // A restore counts as a change only once the first fit is done.
  if (!zoomed && !m_hints.firstFitPending) m_hints.maxChange = MaxChange::kRestored;
  // Layout runs before Refit so the control fits into its new position.
  m_pm.UpdateLayout();
  m_image->Refit();
  return r;
}

// Retires the viewer first, then kills every timer and stops thumbnail work and its decoder before
// the picture is unloaded and the list emptied.
LRESULT Maindlg::OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  RetireViewer(m_hwnd);
  for (UINT id : {kTimerSlideshow, kTimerIdle, kTimerZoomRepeat, kTimerHideTip, kTimerScrollStrip,
                  kTimerDeferredMaximise, kTimerThumbnails})
    KillTimer(m_hwnd, id);
  // The decoder's worker ends with the window, before the thread's GDI+ does.
  StopThumbnails();
  m_thumbDecoder.reset();
  // The pictures go with the window, not later when the window object is
  // freed: a host that sees the window gone has its memory back.
  if (m_image) m_image->Unload();
  m_list.Clear();
  return WindowImplBase::OnDestroy(msg, wParam, lParam, handled);
}


}  // namespace pictoscope::win
