#pragma once
// Soft drop shadow of a top-level window: a layered, click-through popup
// kept behind the window by subclassing the window's procedure. The same
// procedure turns Escape into a close request for the window.
#include <windows.h>

#include <map>

#include "core/shadow_image.h"

namespace fixbrowser {

class CWndShadow {
 public:
  CWndShadow() = default;
  virtual ~CWndShadow() = default;
  CWndShadow(const CWndShadow&) = delete;
  CWndShadow& operator=(const CWndShadow&) = delete;

  // Once per process; without UpdateLayeredWindow every later call does nothing.
  static bool Initialize(HINSTANCE instance);
  // Creates the shadow window for `parent` and subclasses the parent.
  void Create(HWND parent);

  // Settings, stored as given; each redraws at once when the shadow is visible.
  void SetSize(signed char size);
  void SetSharpness(BYTE sharpness);
  void SetDarkness(BYTE darkness);
  void SetPosition(signed char x, signed char y);
  void SetColor(COLORREF color);

  HWND GetShadowWindow() const { return m_hWnd == INVALID_HANDLE_VALUE ? nullptr : static_cast<HWND>(m_hWnd); }

 private:
  enum : BYTE {
    SS_ENABLED = 1,
    SS_VISABLE = 2,
    SS_PARENTVISIBLE = 4,
    SS_DISABLEDBYAERO = 8,
  };
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Show(HWND parent);
  void Update(HWND parent);
  bool Usable() const;

  HANDLE m_hWnd = INVALID_HANDLE_VALUE;  // the shadow window
  WNDPROC m_OriParentProc = nullptr;
  BYTE m_Status = 0;
  unsigned char m_nDarkness = 150;
  unsigned char m_nSharpness = 5;
  signed char m_nSize = 0;
  signed char m_nxOffset = 5;
  signed char m_nyOffset = 5;
  COLORREF m_Color = RGB(0, 0, 0);
  LPARAM m_WndSize = 0;
  bool m_bUpdate = false;

  static std::map<HWND, CWndShadow*>& Map();
};

}  // namespace fixbrowser
