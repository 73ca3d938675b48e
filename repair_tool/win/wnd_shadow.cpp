/*
 * Draws a soft drop shadow behind a top-level window using a separate layered popup window.
 * Initialize looks up UpdateLayeredWindow once and registers the popup's class. Create links the
 * parent to its CWndShadow in a process-wide map, makes the popup and then subclasses the parent.
 * From then on ParentProc follows the parent's moves, sizes, visibility and composition changes
 * through the SS_ bits in m_Status. Update paints the shadow image into a top-down DIB, moves the
 * popup and hands the pixels over with per-pixel alpha. Every message still reaches the parent's
 * original procedure.
 */
#include "win/wnd_shadow.h"

#include <algorithm>
#include <vector>

#include "common/win/dib.h"
#include "common/win/scoped.h"

namespace fixbrowser {

namespace {

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                            BLENDFUNCTION*, DWORD);
using DwmIsCompositionEnabledFn = HRESULT(WINAPI*)(BOOL*);

// Set only by Initialize. Null means every shadow call does nothing, because Usable tests this
// pointer.
UpdateLayeredWindowFn g_updateLayeredWindow = nullptr;
// Stays null when dwmapi.dll or its export is missing; composition is then treated as off.
DwmIsCompositionEnabledFn g_dwmIsCompositionEnabled = nullptr;
// Instance used for the shadow window class and for every shadow window.
HINSTANCE g_instance = nullptr;
// Lets Initialize run only once; later calls just report whether the first call found
// UpdateLayeredWindow.
bool g_initialized = false;
const wchar_t kShadowClass[] = L"ZenqoFixBrowserShadow";

#ifndef WM_DWMCOMPOSITIONCHANGED
// Defined here because older SDK headers may lack the composition-change message.
#define WM_DWMCOMPOSITIONCHANGED 0x031E
#endif

// The window's shape as rows of covered columns: its region when it has one.
std::vector<Span> WindowSpans(HWND parent, int w, int h) {
  // An empty region for GetWindowRgn to copy into. If it cannot be created, kind becomes ERROR and
  // the full rectangle is used.
  const zq::ScopedRegion rgn(CreateRectRgn(0, 0, 0, 0));
  std::vector<Span> spans;
  const int kind = rgn ? GetWindowRgn(parent, rgn) : ERROR;
  if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
    // A call with size 0 returns the number of bytes needed. The second call must return exactly
    // that many for the rectangles to be used.
    const DWORD bytes = GetRegionData(rgn, 0, nullptr);
    std::vector<unsigned char> buf(bytes);
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    if (bytes && GetRegionData(rgn, bytes, data) == bytes) {
      // The region's rectangles follow the header as rdh.nCount RECTs, relative to the window's
      // top-left corner.
      const RECT* rc = reinterpret_cast<const RECT*>(data->Buffer);
      std::vector<IntRect> rects;
      for (DWORD i = 0; i < data->rdh.nCount; ++i)
        rects.push_back(IntRect{rc[i].left, rc[i].top, rc[i].right, rc[i].bottom});
      spans = SpansFromRects(w, h, rects);
    }
  }
  // Covers both the case where the window has no region and the case where its region produced no
  // spans: the whole w by h window then casts the shadow.
  if (spans.empty()) spans = FullSpans(w, h);
  return spans;
}

}  // namespace

std::map<HWND, CWndShadow*>& CWndShadow::Map() {
  // Allocated and never deleted, so ParentProc never reads a destroyed map during process exit.
  static auto* map = new std::map<HWND, CWndShadow*>;  // lives as long as the process
  return *map;
}

bool CWndShadow::Initialize(HINSTANCE instance) {
  if (g_initialized) return g_updateLayeredWindow != nullptr;
  g_initialized = true;
  HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
  if (user32)
    g_updateLayeredWindow =
        reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
  // Without the export no class is registered, and Initialize returns false on this call and on
  // every later one.
  if (!g_updateLayeredWindow) return false;
  if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll"))
    g_dwmIsCompositionEnabled = reinterpret_cast<DwmIsCompositionEnabledFn>(
        reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
  g_instance = instance;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  // The popup only shows the layered bitmap, so it needs no procedure of its own.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kShadowClass;
  RegisterClassExW(&wc);
  return true;
}

bool CWndShadow::Usable() const { return g_updateLayeredWindow != nullptr; }

void CWndShadow::Create(HWND parent) {
  if (!Usable() || !parent) return;
  // The map entry is added before the popup exists, so ParentProc can find this object as soon as
  // it is installed.
  Map()[parent] = this;
  HWND shadow = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, nullptr, WS_POPUPWINDOW,
                                CW_USEDEFAULT, 0, 0, 0, parent, nullptr, g_instance, nullptr);
  m_hWnd = shadow ? static_cast<HANDLE>(shadow) : INVALID_HANDLE_VALUE;
  m_Status = SS_ENABLED;
  Show(parent);
  // The original procedure is saved before the replacement is installed. ParentProc forwards every
  // message to it.
  m_OriParentProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(parent, GWLP_WNDPROC));
  SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc));
}

void CWndShadow::Show(HWND parent) {
  // Keeps only the enable and composition bits, then recomputes both visibility bits from the
  // parent's current style.
  m_Status &= SS_ENABLED | SS_DISABLEDBYAERO;
  if ((m_Status & SS_ENABLED) && !(m_Status & SS_DISABLEDBYAERO)) {
    const LONG_PTR style = GetWindowLongPtrW(parent, GWL_STYLE);
    if (style & WS_VISIBLE) {
      m_Status |= SS_PARENTVISIBLE;
      // A maximized or minimized parent casts no shadow, but SS_PARENTVISIBLE is still recorded.
      if (!(style & WS_MAXIMIZE) && !(style & WS_MINIMIZE)) m_Status |= SS_VISABLE;
    }
  }
  HWND shadow = GetShadowWindow();
  if (!shadow) return;
  if (m_Status & SS_VISABLE) {
    ShowWindow(shadow, SW_SHOWNOACTIVATE);
    Update(parent);
  } else {
    ShowWindow(shadow, SW_HIDE);
  }
}

void CWndShadow::Update(HWND parent) {
  HWND shadow = GetShadowWindow();
  if (!shadow || !Usable()) return;
  RECT rc;
  if (!GetWindowRect(parent, &rc)) return;
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  ShadowSettings s;
  s.darkness = m_nDarkness;
  s.sharpness = m_nSharpness;
  s.size = m_nSize;
  s.xOffset = m_nxOffset;
  s.yOffset = m_nyOffset;
  s.color = m_Color;
  // The image extends m_nSize pixels past each edge. For example, a 300 by 200 window with size 0
  // gives a 300 by 200 image.
  const int sw = w + 2 * m_nSize, sh = h + 2 * m_nSize;
  // A negative m_nSize can make the image smaller than the window, or empty; nothing is drawn
  // then.
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  std::vector<std::uint32_t> image(static_cast<std::size_t>(sw) * sh);
  if (!MakeShadowImageInto(w, h, WindowSpans(parent, w, h), s, image.data())) return;

  const BITMAPINFO bmi = zq::TopDownBitmapInfo(sw, sh);
  void* bits = nullptr;
  const zq::ScopedBitmap bmp(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bmp || !bits) return;
  // Both buffers hold 32-bit pixels with the top row first, so they are copied unchanged.
  std::copy(image.begin(), image.end(), static_cast<std::uint32_t*>(bits));  // both top row first

  const zq::ScopedMemDC mem(nullptr);
  const zq::ScopedSelect selected(mem, bmp);
  // Shifted by the offsets and pulled out by the size. For example, with rc.left 100, x offset 5
  // and size 0, the shadow's left edge is at 105.
  POINT dstPt{rc.left + m_nxOffset - m_nSize, rc.top + m_nyOffset - m_nSize};
  SetWindowPos(shadow, nullptr, dstPt.x, dstPt.y, sw, sh, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  SIZE size{sw, sh};
  POINT src{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Replaces the popup's contents with the DIB, using per-pixel alpha at full constant opacity.
  g_updateLayeredWindow(shadow, nullptr, &dstPt, &size, mem, &src, 0, &blend, ULW_ALPHA);
}

void CWndShadow::SetSize(signed char size) {
  m_nSize = size;
  // GetParent returns the popup's owner, which is the shadowed window.
  if (m_Status & SS_VISABLE) Update(GetParent(GetShadowWindow()));
}

void CWndShadow::SetSharpness(BYTE sharpness) {
  m_nSharpness = sharpness;
  if (m_Status & SS_VISABLE) Update(GetParent(GetShadowWindow()));
}

void CWndShadow::SetDarkness(BYTE darkness) {
  m_nDarkness = darkness;
  if (m_Status & SS_VISABLE) Update(GetParent(GetShadowWindow()));
}

void CWndShadow::SetPosition(signed char x, signed char y) {
  m_nxOffset = x;
  m_nyOffset = y;
  if (m_Status & SS_VISABLE) Update(GetParent(GetShadowWindow()));
}

void CWndShadow::SetColor(COLORREF color) {
  m_Color = color;
  if (m_Status & SS_VISABLE) Update(GetParent(GetShadowWindow()));
}

LRESULT CALLBACK CWndShadow::ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& map = Map();
  auto it = map.find(hwnd);
  // Windows not in the map, including windows whose entry WM_NCDESTROY already removed, get
  // default processing.
  if (it == map.end()) return DefWindowProcW(hwnd, msg, wParam, lParam);
  CWndShadow* self = it->second;
  // Copied before the switch because WM_NCDESTROY erases the entry, yet the message must still be
  // forwarded through this pointer.
  const WNDPROC original = self->m_OriParentProc;
  HWND shadow = self->GetShadowWindow();
  const bool active = (self->m_Status & SS_ENABLED) && !(self->m_Status & SS_DISABLEDBYAERO);

  switch (msg) {
    case WM_MOVE:
      if ((self->m_Status & SS_VISABLE) && shadow) {
        RECT rc;
        GetWindowRect(hwnd, &rc);
        // Only the position changes, with the same offset-minus-size formula as Update; a move
        // never needs a repaint.
        SetWindowPos(shadow, nullptr, rc.left + self->m_nxOffset - self->m_nSize,
                     rc.top + self->m_nyOffset - self->m_nSize, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    case WM_SIZE:
      if (active) {
        if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
          if (shadow) ShowWindow(shadow, SW_HIDE);
          self->m_Status &= ~SS_VISABLE;
        } else if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) {
          self->m_Status |= SS_PARENTVISIBLE;
          if (!(self->m_Status & SS_VISABLE)) {
            self->m_Status |= SS_VISABLE;
            self->Update(hwnd);
            if (shadow) ShowWindow(shadow, SW_SHOWNOACTIVATE);
          } else if (LOWORD(lParam) <= LOWORD(self->m_WndSize) && HIWORD(lParam) <= HIWORD(self->m_WndSize)) {
            self->Update(hwnd);  // shrinking: redraw at once
          } else {
            self->m_bUpdate = true;  // growing: at the next paint, when the window has its new size
          }
        }
        // Recorded after maximize and minimize too, so the next restore compares against that
        // size.
        self->m_WndSize = lParam;
      }
      break;
    case WM_PAINT:
      if (self->m_bUpdate) {
        self->Update(hwnd);
        self->m_bUpdate = false;
      }
      break;
    case WM_EXITSIZEMOVE:
      if (self->m_Status & SS_VISABLE) self->Update(hwnd);
      break;
    case WM_SHOWWINDOW:
      if (active) {
        // The original procedure runs first, so the shadow is shown only after the parent's own
        // handling. Its result is returned directly so the message is not forwarded twice.
        const LRESULT r = CallWindowProcW(original, hwnd, msg, wParam, lParam);
        if (wParam) {
          self->m_Status |= SS_VISABLE | SS_PARENTVISIBLE;
          if (shadow) ShowWindow(shadow, SW_SHOWNOACTIVATE);
          self->Update(hwnd);
        } else {
          if (shadow) ShowWindow(shadow, SW_HIDE);
          self->m_Status &= ~(SS_VISABLE | SS_PARENTVISIBLE);
        }
        return r;
      }
      break;
    case WM_DESTROY:
      if (shadow) DestroyWindow(shadow);
      // Marks the shadow window as gone, so GetShadowWindow returns null from here on.
      self->m_hWnd = INVALID_HANDLE_VALUE;
      break;
    case WM_NCDESTROY:
      map.erase(it);
      break;
    case WM_KEYDOWN:
      // Escape on the parent becomes a posted close request and is still passed to the original
      // procedure.
      if (wParam == VK_ESCAPE) PostMessageW(hwnd, WM_CLOSE, 0, 0);
      break;
    case WM_DWMCOMPOSITIONCHANGED: {
      BOOL on = FALSE;
      // Enabled composition sets SS_DISABLEDBYAERO, and Show then hides the shadow. With
      // composition off or unknown, the layered shadow comes back.
      if (!g_dwmIsCompositionEnabled || FAILED(g_dwmIsCompositionEnabled(&on))) on = FALSE;
      if (on)
        self->m_Status |= SS_DISABLEDBYAERO;
      else
        self->m_Status &= ~SS_DISABLEDBYAERO;
      self->Show(hwnd);
      break;
    }
    default:
      break;
  }
  return CallWindowProcW(original, hwnd, msg, wParam, lParam);
}

}  // namespace fixbrowser
