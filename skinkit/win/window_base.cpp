/*
 * Ties a Win32 window to a PaintManager that draws and lays out a skinned control tree. Create
 * registers a class for the kit's own module and passes the object as the creation parameter;
 * WndProc binds it to the window through GWLP_USERDATA and counts nested calls so the final
 * message waits until they unwind. HandleMessage sends each message through the paint manager's
 * pre-filters, the window's own handlers, HandleCustomMessage, the paint manager and finally
 * DefWindowProcW. OnCreate chooses a skin package, builds the root control and sizes the window.
 * The whole window is client area, and OnNcHitTest turns the size box and caption rectangle into
 * resize and caption hit codes.
 */
#include "skinkit/win/window_base.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "skinkit/win/containers.h"
#include "skinkit/win/menu.h"
#include "skinkit/win/package.h"
#include "skinkit/win/util.h"

namespace skinkit {

namespace {

// Class registration and CreateWindowExW both use this module, so the class lookup always matches
// the module that registered it.
HINSTANCE ThisModule() { return util::KitModule(); }

// Folder of the module PaintManager::GetInstance names, keeping the trailing separator:
// "C:\app\my.exe" gives "C:\app\". A path with no separator, including an empty one from a failed
// call, gives an empty string.
std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH * 2] = {};
  GetModuleFileNameW(PaintManager::GetInstance(), path, MAX_PATH * 2);
  std::wstring p = path;
  size_t slash = p.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1);
}

// Controls that take clicks keep their area out of the caption: anything
// that is not a plain picture/text/layout, anything inside such a control
// (labels of list rows), scroll bars, and controls with event listeners.
bool TakesMouse(Control* hit, POINT pt) {
  static const wchar_t* kPlain[] = {L"Control", L"Label", L"Text", L"Container", L"VerticalLayout",
                                    L"HorizontalLayout", L"TabLayout", L"GifAnim", L"Progress"};
  // Walks from the hit control up to the root. One non-plain ancestor or one with listeners is
  // enough to keep the point for the client. A null hit skips the loop and counts as caption.
  for (Control* c = hit; c; c = c->GetParent()) {
    bool plain = false;
    std::wstring cls = c->GetClass();
    for (const wchar_t* p : kPlain)
      if (util::IEquals(cls, p)) plain = true;
    if (!plain || !c->OnEvent.empty()) return true;
    // Only controls answering to the Container interface have a vertical scroll bar to test
    // against the same client point.
    if (auto* box = static_cast<Container*>(c->GetInterface(L"Container"))) {
      RECT bar = box->GetVScrollBarRect();
      if (PtInRect(&bar, pt)) return true;
    }
  }
  return false;
}

}  // namespace

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() {
  if (m_hwnd) {
    // Deleted while the window still exists: detach so no message reaches a
    // dead object.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    // The user data is already cleared here, so WndProc sends the remaining destroy messages to
    // DefWindowProcW, and OnFinalMessage never runs for this object.
    DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
  }
}

// Succeeds at once when this module already has the class. ERROR_CLASS_ALREADY_EXISTS from
// RegisterClassExW also counts as success.
bool WindowImplBase::RegisterWindowClass() {
  HINSTANCE inst = ThisModule();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(inst, GetWindowClassName(), &wc)) return true;
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof wc;
  wc.style = GetClassStyle();
  wc.lpfnWndProc = WndProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = GetWindowClassName();
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND WindowImplBase::Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, int x, int y, int cx,
                            int cy) {
  // m_hwnd is set during WM_NCCREATE, so an object that already owns a window refuses to make a
  // second one.
  if (m_hwnd || !RegisterWindowClass()) return nullptr;
  HWND hwnd = CreateWindowExW(exStyle, GetWindowClassName(), title ? title : L"", style, x, y, cx, cy, parent,
                              nullptr, ThisModule(), this);
  return hwnd;
}

LRESULT CALLBACK WindowImplBase::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowImplBase* self = nullptr;
  // Only WM_NCCREATE carries the object. Messages that arrive before it, such as WM_GETMINMAXINFO,
  // find no user data and go to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = static_cast<WindowImplBase*>(cs->lpCreateParams);
    self->m_hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<WindowImplBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // A window destroyed from inside one of its own handlers (a notification
  // calling DestroyWindow) still has the kit's frames on the stack: the final
  // message, which typically deletes the object, waits until they unwind.
  ++self->m_msgDepth;
  LRESULT r = 0;
  // No exception may reach the system's dispatcher (or the host's message
  // loop): a handler that throws fails its message, the window lives on.
  try {
    r = self->HandleMessage(msg, wParam, lParam);
  } catch (...) {
    r = msg == WM_CREATE ? -1 : 0;  // a failed creation leaves no window
  }
  // WM_NCDESTROY is the window's last message. Clearing the user data sends any later message for
  // this handle to DefWindowProcW.
  if (msg == WM_NCDESTROY) {
    DropMenuChoices(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->m_hwnd = nullptr;
    self->m_finalPending = true;
  }
  // Example: a click notification at depth 1 calls DestroyWindow, and WM_NCDESTROY runs at depth
  // 2. Its decrement leaves 1, so the final message runs only when the outer click handler returns
  // to 0.
  if (--self->m_msgDepth == 0 && self->m_finalPending) {
    self->m_finalPending = false;
    // Kit code outside this procedure (a native edit's handler, the message
    // pre-translation) may still be unwinding: then it runs the final message.
    self->m_pm.RunWhenIdle([self, hwnd] { self->OnFinalMessage(hwnd); });  // may delete self
  }
  return r;
}

LRESULT WindowImplBase::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT res = 0;
  // Pre-filters (the window's own MessageHandler first) see every message
  // before the kit, key-down included.
  if (msg != WM_CREATE && msg != WM_NCCREATE && m_pm.PreMessageHandler(msg, wParam, lParam, res)) return res;
  BOOL handled = TRUE;
  switch (msg) {
    case WM_CREATE: res = OnCreate(msg, wParam, lParam, handled); break;
    case WM_CLOSE: res = OnClose(msg, wParam, lParam, handled); break;
    case WM_DESTROY: res = OnDestroy(msg, wParam, lParam, handled); break;
    case WM_NCHITTEST: res = OnNcHitTest(msg, wParam, lParam, handled); break;
    case WM_GETMINMAXINFO: res = OnGetMinMaxInfo(msg, wParam, lParam, handled); break;
    case WM_SIZE: res = OnSize(msg, wParam, lParam, handled); break;
    case WM_SYSCOMMAND: res = OnSysCommand(msg, wParam, lParam, handled); break;
    case WM_KEYDOWN: res = OnKeyDown(msg, wParam, lParam, handled); break;
    case WM_NCCALCSIZE:
      // The whole window is client area: the kit draws the frame.
      if (wParam) return 0;
      handled = FALSE;
      break;
    case WM_NCACTIVATE:
      // For a window that is not minimised, the default non-client drawing is skipped. A
      // deactivation is still allowed because TRUE is returned when wParam is 0.
      if (!IsIconic(m_hwnd)) return wParam == 0 ? TRUE : FALSE;
      handled = FALSE;
      break;
    case WM_NCPAINT:
      return 0;
    default:
      handled = FALSE;
      break;
  }
  // Unhandled messages go on to HandleCustomMessage, then to the paint manager, and only then to
  // DefWindowProcW.
  if (handled) return res;
  res = HandleCustomMessage(msg, wParam, lParam, handled);
  if (handled) return res;
  if (m_pm.MessageHandler(msg, wParam, lParam, res)) return res;
  return DefWindowProcW(m_hwnd, msg, wParam, lParam);
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  return 0;
}

// Runs as a pre-filter, before the kit handles any key. Enter or Escape is consumed only when
// ResponseDefaultKeyEvent accepts it; every other message passes on untouched.
LRESULT WindowImplBase::MessageHandler(UINT msg, WPARAM wParam, LPARAM, bool& handled) {
  if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    if (ResponseDefaultKeyEvent(wParam)) {
      handled = true;
      return 0;
    }
  }
  return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = TRUE;
  // The kit draws the caption itself.
  LONG_PTR style = GetWindowLongPtrW(m_hwnd, GWL_STYLE);
  SetWindowLongPtrW(m_hwnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  m_pm.Init(m_hwnd);
  // A scale of 100 means layout values are used unscaled.
  m_pm.SetDpiScale(IsDpiScaled() ? PaintManager::GetScreenScale() : 100);

  // Package order: this window's zip resource or zip file, then the shared resource package, then
  // a folder, first as given and then beside the module.
  std::shared_ptr<Package> package;
  switch (GetResourceType()) {
    case ResourceType::ZipResource:
      // A resource ID of 0 or less means there is no zip resource, so the shared package is used.
      if (GetResourceID() > 0) package = Package::SharedFromResource(PaintManager::GetInstance(), GetResourceID());
      break;
    case ResourceType::Zip: {
      std::wstring zip = GetZIPFileName();
      if (!zip.empty()) {
        if (zip.find(L':') == std::wstring::npos) zip = ModuleFolder() + GetSkinFolder() + zip;
        package = Package::FromZipFile(zip);
      }
      break;
    }
    case ResourceType::File:
      break;
  }
  if (!package) package = PaintManager::GetResourcePackage();
  if (!package) {
    std::wstring folder = GetSkinFolder();
    if (!folder.empty()) {
      package = Package::FromFolder(folder);
      if (!package) package = Package::FromFolder(ModuleFolder() + folder);
    }
  }
  m_pm.SetPackage(package);

  // The root may be null when the skin file is missing; AttachDialog still runs.
  Control* root = BuildRoot();
  // This window joins the paint manager as a pre-message filter (MessageHandler) and as the
  // receiver of notifications (Notify).
  m_pm.AddPreMessageFilter(this);
  m_pm.AddNotifier(this);
  // A missing skin leaves an empty window rather than no window.
  m_pm.AttachDialog(root);
  // Layered mode and transparency come from the loaded skin, so they can only be applied after
  // attaching it.
  if (m_pm.IsLayered()) SetWindowLongPtrW(m_hwnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  if (m_pm.GetTransparent() < 255) m_pm.SetTransparent(m_pm.GetTransparent());
  SIZE init = m_pm.GetInitSize();
  if (init.cx > 0 && init.cy > 0) {
    // Never larger than a window can be dragged to (the whole desktop): an
    // absurd layout size must not ask for a gigantic surface.
    int cx = m_pm.Scale(init.cx), cy = m_pm.Scale(init.cy);
    if (GetSystemMetrics(SM_CXMAXTRACK) > 0) cx = std::min(cx, GetSystemMetrics(SM_CXMAXTRACK));
    if (GetSystemMetrics(SM_CYMAXTRACK) > 0) cy = std::min(cy, GetSystemMetrics(SM_CYMAXTRACK));
    SetWindowPos(m_hwnd, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  }
  // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, so the removed caption and the
  // whole-client frame take effect.
  SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  m_pm.UpdateLayout();
  // InitWindow runs after the first layout, so the controls it looks up already have their
  // positions.
  InitWindow();
  return 0;
}

Control* WindowImplBase::BuildRoot() {
  DialogBuilder builder;
  return builder.Create(GetSkinFile(), this, &m_pm);
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  // Falling through reaches DefWindowProcW, which destroys the window; ShowModal reads the close
  // code from this message's wParam.
  handled = FALSE;  // DefWindowProc destroys the window
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  handled = FALSE;
  LRESULT r = 0;
  m_pm.MessageHandler(msg, wParam, lParam, r);
  return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  handled = TRUE;
  // The signed casts keep negative screen coordinates from monitors left of or above the primary
  // one.
  POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(m_hwnd, &pt);
  RECT client;
  GetClientRect(m_hwnd, &client);
  // A maximised window has no resize borders.
  if (!IsZoomed(m_hwnd)) {
    RECT box = m_pm.ScaleRect(m_pm.GetSizeBox());
    // Example: with a size box of 4 and a client width of 800, x below 4 counts as left and x of
    // 796 or more counts as right. Corners are tested before edges.
    bool left = pt.x < client.left + box.left, right = pt.x >= client.right - box.right;
    bool top = pt.y < client.top + box.top, bottom = pt.y >= client.bottom - box.bottom;
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }
  // Caption: left/right are insets from the sides, top from the top, bottom
  // the caption's lower edge (negative: the whole height).
  RECT cap = m_pm.ScaleRect(m_pm.GetCaptionRect());
  RECT raw = m_pm.GetCaptionRect();
  // Example: a caption bottom of -1 in the skin lets the whole client height drag the window.
  int capBottom = raw.bottom < 0 ? client.bottom : cap.bottom;
  if (pt.x >= client.left + cap.left && pt.x < client.right - cap.right && pt.y >= cap.top && pt.y < capBottom) {
    Control* c = m_pm.FindControl(pt);
    // Inside the caption band, only points over controls that don't take the mouse move the
    // window.
    if (!TakesMouse(c, pt)) return HTCAPTION;
  }
  return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  handled = TRUE;
  auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST), &mi)) {
    RECT work = mi.rcWork, mon = mi.rcMonitor;
    // The position is relative to the monitor's origin, so a maximised window fills the work area
    // and leaves the taskbar uncovered.
    mmi->ptMaxPosition = POINT{work.left - mon.left, work.top - mon.top};
    mmi->ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
  }
  SIZE mn = m_pm.GetMinInfo(), mx = m_pm.GetMaxInfo();
  // A zero or negative skin value keeps the system's default track size.
  if (mn.cx > 0) mmi->ptMinTrackSize.x = m_pm.Scale(mn.cx);
  if (mn.cy > 0) mmi->ptMinTrackSize.y = m_pm.Scale(mn.cy);
  if (mx.cx > 0) mmi->ptMaxTrackSize.x = m_pm.Scale(mx.cx);
  if (mx.cy > 0) mmi->ptMaxTrackSize.y = m_pm.Scale(mx.cy);
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  handled = TRUE;
  SIZE round = m_pm.GetRoundCorner();
  // Layered windows get their shape from per-pixel alpha, so only other windows get a rounded
  // region. The +1 is there because CreateRoundRectRgn leaves out the right and bottom edges.
  if (!IsIconic(m_hwnd) && (round.cx > 0 || round.cy > 0) && !m_pm.IsLayered()) {
    RECT wr;
    GetWindowRect(m_hwnd, &wr);
    HRGN rgn = CreateRoundRectRgn(0, 0, wr.right - wr.left + 1, wr.bottom - wr.top + 1, m_pm.Scale(round.cx),
                                  m_pm.Scale(round.cy));
    SetWindowRgn(m_hwnd, rgn, TRUE);  // the system owns rgn now
  }
  LRESULT r = 0;
  // The paint manager still sees the new size so it can lay out again.
  m_pm.MessageHandler(msg, wParam, lParam, r);
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  handled = FALSE;
  return 0;
}

void WindowImplBase::CenterWindow() {
  if (!m_hwnd) return;
  RECT rc;
  GetWindowRect(m_hwnd, &rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  RECT area;
  HWND owner = GetWindow(m_hwnd, GW_OWNER);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(owner ? owner : m_hwnd, MONITOR_DEFAULTTONEAREST), &mi);
  // Centres over a visible, non-minimised owner, or otherwise in the monitor's work area.
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
  else area = mi.rcWork;
  int x = area.left + (area.right - area.left - w) / 2;
  int y = area.top + (area.bottom - area.top - h) / 2;
  // Stay on the monitor.
  x = std::max<int>(mi.rcWork.left, std::min<int>(x, mi.rcWork.right - w));
  y = std::max<int>(mi.rcWork.top, std::min<int>(y, mi.rcWork.bottom - h));
  SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowImplBase::ShowWindow(bool show, bool takeFocus) {
  if (m_hwnd) ::ShowWindow(m_hwnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void WindowImplBase::Close(UINT ret) {
  m_closeCode = ret;
  // Posting lets Close return at once. The code reaches ShowModal through the WM_CLOSE wParam; a
  // close from the system menu carries 0.
  if (m_hwnd) PostMessageW(m_hwnd, WM_CLOSE, ret, 0);
}

UINT WindowImplBase::ShowModal() {
  if (!m_hwnd) return 0;
  HWND owner = GetWindow(m_hwnd, GW_OWNER);
  ::ShowWindow(m_hwnd, SW_SHOWNORMAL);
  if (owner) EnableWindow(owner, FALSE);
  HWND self = m_hwnd;
  MSG msg;
  UINT code = 0;
  m_modal = true;
  while (IsWindow(self) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The owner is enabled again before the close is dispatched, so activation can return to the
    // owner when this window goes.
    if (msg.hwnd == self && msg.message == WM_CLOSE) {
      code = static_cast<UINT>(msg.wParam);
      if (owner) {
        EnableWindow(owner, TRUE);
        SetFocus(owner);
      }
    }
    // The paint manager gets the first look at each message of this nested loop.
    if (!PaintManager::TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  if (owner) EnableWindow(owner, TRUE);
  // A WM_QUIT ends this loop, so it is posted again to end the outer loop as well.
  if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
  return code;
}

void WindowImplBase::SetIcon(UINT resourceId) {
  if (!m_hwnd) return;
  HINSTANCE inst = PaintManager::GetInstance();
  // Big and small icons are loaded from the PaintManager instance at the system's icon sizes; each
  // one that fails to load is skipped.
  HICON big = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  HICON small = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                              LR_DEFAULTCOLOR));
  if (big) SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (small) SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

}  // namespace skinkit
