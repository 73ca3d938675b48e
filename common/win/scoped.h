#pragma once
// Small owners for the handles our Win32 code would otherwise release by hand
// on every path: registry keys, kernel handles, directory searches, device
// contexts, paint cycles and what is selected into them, GDI objects, COM and
// GDI+ sessions, the open clipboard. Each releases in its destructor, is
// movable where that is safe and never copies.
#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <gdiplus.h>

#include <utility>

namespace zq {

// An open registry key (RegOpenKeyExW / RegCreateKeyExW), closed on scope exit.
class ScopedHKEY {
 public:
  ScopedHKEY() = default;
  explicit ScopedHKEY(HKEY key) : key_(key) {}
  ScopedHKEY(ScopedHKEY&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  ScopedHKEY& operator=(ScopedHKEY&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.key_, nullptr));
    return *this;
  }
  ScopedHKEY(const ScopedHKEY&) = delete;
  ScopedHKEY& operator=(const ScopedHKEY&) = delete;
  ~ScopedHKEY() { Reset(); }

  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }
  // For the out-parameter of RegOpenKeyExW and friends: closes what was held.
  HKEY* Receive() {
    Reset();
    return &key_;
  }
  void Reset(HKEY key = nullptr) {
    if (key_) RegCloseKey(key_);
    key_ = key;
  }

 private:
  HKEY key_ = nullptr;
};

// A kernel handle (file, thread, event, process), closed on scope exit.
// INVALID_HANDLE_VALUE and null both mean "none".
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE h) : h_(h) {}
  ScopedHandle(ScopedHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ~ScopedHandle() { Reset(); }

  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return Valid(); }
  void Reset(HANDLE h = nullptr) {
    if (Valid()) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

// A directory search (FindFirstFileW), ended with FindClose on scope exit: the
// search handle is not a kernel handle, so CloseHandle would not do.
class ScopedFind {
 public:
  explicit ScopedFind(HANDLE h) : h_(h) {}
  ScopedFind(const ScopedFind&) = delete;
  ScopedFind& operator=(const ScopedFind&) = delete;
  ~ScopedFind() {
    if (Valid()) FindClose(h_);
  }
  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

 private:
  HANDLE h_;
};

// A window's (or the screen's, for null) DC from GetDC, released on scope exit.
class ScopedGetDC {
 public:
  explicit ScopedGetDC(HWND wnd) : wnd_(wnd), dc_(GetDC(wnd)) {}
  ScopedGetDC(const ScopedGetDC&) = delete;
  ScopedGetDC& operator=(const ScopedGetDC&) = delete;
  ~ScopedGetDC() {
    if (dc_) ReleaseDC(wnd_, dc_);
  }
  HDC Get() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HWND wnd_;
  HDC dc_;
};

// A memory DC (CreateCompatibleDC), deleted on scope exit. Movable, so a
// window can keep one for its back buffer and replace it when resized.
class ScopedMemDC {
 public:
  ScopedMemDC() = default;
  explicit ScopedMemDC(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ScopedMemDC(ScopedMemDC&& other) noexcept : dc_(std::exchange(other.dc_, nullptr)) {}
  ScopedMemDC& operator=(ScopedMemDC&& other) noexcept {
    if (this != &other) {
      Reset();
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }
  ScopedMemDC(const ScopedMemDC&) = delete;
  ScopedMemDC& operator=(const ScopedMemDC&) = delete;
  ~ScopedMemDC() { Reset(); }
  HDC Get() const { return dc_; }
  operator HDC() const { return dc_; }
  void Reset() {
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
  }

 private:
  HDC dc_ = nullptr;
};

// A WM_PAINT cycle: BeginPaint here, EndPaint on scope exit, so every return
// of a paint handler validates the window.
class ScopedPaint {
 public:
  explicit ScopedPaint(HWND wnd) : wnd_(wnd), dc_(BeginPaint(wnd, &ps_)) {}
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;
  ~ScopedPaint() { EndPaint(wnd_, &ps_); }
  HDC Get() const { return dc_; }
  operator HDC() const { return dc_; }
  // The part of the window that needs painting.
  const RECT& Area() const { return ps_.rcPaint; }

 private:
  HWND wnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// A GDI object (bitmap, brush, pen, font, region), deleted on scope exit.
// Declare it before the ScopedSelect that selects it, so it is deselected
// first and deleted after.
template <class T>
class ScopedGdiObj {
 public:
  ScopedGdiObj() = default;
  explicit ScopedGdiObj(T obj) : obj_(obj) {}
  ScopedGdiObj(ScopedGdiObj&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)) {}
  ScopedGdiObj& operator=(ScopedGdiObj&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.obj_, nullptr));
    return *this;
  }
  ScopedGdiObj(const ScopedGdiObj&) = delete;
  ScopedGdiObj& operator=(const ScopedGdiObj&) = delete;
  ~ScopedGdiObj() { Reset(); }

  T Get() const { return obj_; }
  operator T() const { return obj_; }
  explicit operator bool() const { return obj_ != nullptr; }
  // Hands the object over (to the clipboard, a window) without deleting it.
  T Release() { return std::exchange(obj_, nullptr); }
  void Reset(T obj = nullptr) {
    if (obj_) DeleteObject(obj_);
    obj_ = obj;
  }

 private:
  T obj_ = nullptr;
};
using ScopedBitmap = ScopedGdiObj<HBITMAP>;
using ScopedBrush = ScopedGdiObj<HBRUSH>;
using ScopedPen = ScopedGdiObj<HPEN>;
using ScopedFont = ScopedGdiObj<HFONT>;
using ScopedRegion = ScopedGdiObj<HRGN>;

// Selects an object into a DC and puts the previous one back on scope exit.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;
  ~ScopedSelect() {
    if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Saves a DC's whole state (objects, modes, clipping) and restores it.
class ScopedSaveDC {
 public:
  explicit ScopedSaveDC(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ScopedSaveDC(const ScopedSaveDC&) = delete;
  ScopedSaveDC& operator=(const ScopedSaveDC&) = delete;
  ~ScopedSaveDC() {
    if (saved_) RestoreDC(dc_, saved_);
  }

 private:
  HDC dc_;
  int saved_;
};

// COM on this thread for the scope. Uninitialises only when this call
// initialised (S_OK or S_FALSE); RPC_E_CHANGED_MODE leaves the thread's
// existing apartment alone.
class ScopedCom {
 public:
  explicit ScopedCom(DWORD model = COINIT_APARTMENTTHREADED) : hr_(CoInitializeEx(nullptr, model)) {}
  ScopedCom(const ScopedCom&) = delete;
  ScopedCom& operator=(const ScopedCom&) = delete;
  ~ScopedCom() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  // COM is usable on this thread (ours or an apartment already there).
  bool Usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
  HRESULT Result() const { return hr_; }

 private:
  HRESULT hr_;
};

// The clipboard, opened for the scope. Another program may hold it for a
// moment, so opening is retried for up to `waitMs`.
class ScopedClipboard {
 public:
  explicit ScopedClipboard(HWND owner = nullptr, DWORD waitMs = 0) {
    const DWORD start = GetTickCount();
    while (!(open_ = OpenClipboard(owner) != FALSE) && GetTickCount() - start < waitMs) Sleep(10);
  }
  ScopedClipboard(const ScopedClipboard&) = delete;
  ScopedClipboard& operator=(const ScopedClipboard&) = delete;
  ~ScopedClipboard() {
    if (open_) CloseClipboard();
  }
  bool Opened() const { return open_; }

 private:
  bool open_ = false;
};

// A GDI+ session for the scope (GdiplusStartup / GdiplusShutdown).
class ScopedGdiplus {
 public:
  ScopedGdiplus() {
    Gdiplus::GdiplusStartupInput input;
    ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  }
  ScopedGdiplus(const ScopedGdiplus&) = delete;
  ScopedGdiplus& operator=(const ScopedGdiplus&) = delete;
  ~ScopedGdiplus() {
    if (ok_) Gdiplus::GdiplusShutdown(token_);
  }
  bool Started() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

}  // namespace zq
