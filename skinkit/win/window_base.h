#pragma once
// Window base of the skin kit: a top-level window whose whole client area is
// drawn from a layout file. Derive, override the hooks, call Create.
#include <string>

#include "skinkit/win/paint_manager.h"

namespace skinkit {

class WindowImplBase : public INotifyUI, public IMessageFilterUI, public IDialogBuilderCallback {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  // Registers the class, creates the window and builds the skin (the layout's
  // <Window size> replaces cx/cy when given). Returns null on failure (no
  // window: hooks are not called).
  HWND Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
  HWND GetHWND() const { return m_hwnd; }
  operator HWND() const { return m_hwnd; }
  // Centres on the owner window, else on the monitor's work area.
  void CenterWindow();
  void ShowWindow(bool show = true, bool takeFocus = true);
  // Posts WM_CLOSE; the exit code is kept for ShowModal.
  void Close(UINT ret = IDOK);
  // Runs a modal loop until the window closes; returns the Close code.
  UINT ShowModal();
  void SetIcon(UINT resourceId);
  PaintManager& GetPaintManager() { return m_pm; }
  // Message loop of the thread (same as PaintManager::MessageLoop).
  static int MessageLoop() { return PaintManager::MessageLoop(); }

  // ---- Hooks -----------------------------------------------------------
  virtual const wchar_t* GetWindowClassName() const = 0;
  virtual UINT GetClassStyle() const { return CS_DBLCLKS; }
  // Layout file inside the package, e.g. L"main.xml".
  virtual std::wstring GetSkinFile() = 0;
  // Folder used when the resource type is File (development).
  virtual std::wstring GetSkinFolder() { return L""; }
  // Where the package comes from; the process-wide package set through
  // PaintManager::SetResource* is used when this window names none.
  virtual ResourceType GetResourceType() const { return ResourceType::File; }
  // Numeric id of the "ZIPRES" resource (ResourceType::ZipResource).
  virtual int GetResourceID() const { return 0; }
  // Zip file path (ResourceType::Zip).
  virtual std::wstring GetZIPFileName() const { return L""; }
  // Called once after the layout is built and before "windowinit".
  virtual void InitWindow() {}
  // Notifications of the window's controls.
  void Notify(TNotifyUI& msg) override {}
  // Messages the kit does not handle itself (custom and user messages come
  // here first); set handled to stop default handling.
  virtual LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  // Last message: the window is destroyed; typically `delete this`.
  virtual void OnFinalMessage(HWND hwnd) {}
  // Enter and Escape key-down: return true to swallow the key (the kit closes
  // nothing by itself).
  virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam) { return FALSE; }
  // Builder callback for custom element names.
  Control* CreateControl(const wchar_t* className) override { return nullptr; }
  // Pre-filter: sees messages before the kit (key-down reaches here first).
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // Whether layout sizes are scaled by the screen's DPI factor.
  virtual bool IsDpiScaled() const { return true; }

  // Full window procedure; override to see everything (call the base).
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  // Builds the control tree (default: the layout GetSkinFile() of the package).
  virtual Control* BuildRoot();
  virtual LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnNcHitTest(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnGetMinMaxInfo(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
  virtual LRESULT OnKeyDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) { handled = FALSE; return 0; }
  virtual LRESULT OnSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

  PaintManager m_pm;
  HWND m_hwnd = nullptr;

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool RegisterWindowClass();
  UINT m_closeCode = 0;
  bool m_modal = false;
  int m_msgDepth = 0;          // window procedure calls on the stack
  bool m_finalPending = false;  // destroyed while a message was being handled
};

}  // namespace skinkit
