#pragma once
// The paint manager: one per window. Owns the control tree built from the
// layout, the fonts and default attribute lists, routes input to controls,
// keeps focus, timers and notifications, and paints double-buffered.
// Also the process-wide skin package settings (module, zip, folder).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/win/scoped.h"
#include "skinkit/win/control.h"

namespace skinkit {

class AccessBridge;
class Package;
class PaintManager;
class WindowImplBase;

// While alive, *slot is set to null if the control it points to is taken out
// of the paint manager's tree (kit code holding a control across a call that
// raises notifications). Used inside the kit.
class WatchControl {
 public:
  WatchControl(PaintManager* pm, Control** slot);
  ~WatchControl();
  WatchControl(const WatchControl&) = delete;
  WatchControl& operator=(const WatchControl&) = delete;

 private:
  PaintManager* pm_;
  Control** slot_;
};

// Marks a paint manager as busy dispatching (an input event, a notification,
// a native child's message) for the scope's lifetime; see ReleaseControl and
// RunWhenIdle. Used inside the kit.
class DispatchScope {
 public:
  explicit DispatchScope(PaintManager* pm);
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  PaintManager* pm_;
};

// Where a window's skin comes from.
enum class ResourceType {
  File,         // a folder on disk: the skin folder (relative to the module's folder, or absolute)
  Zip,          // a zip file on disk (GetZIPFileName)
  ZipResource,  // a zip held in a module resource of type "ZIPRES" and id GetResourceID()
};

struct FontInfo {
  zq::ScopedFont hFont;  // made on first use, at the window's scale
  std::wstring faceName;  // as asked by the layout
  int size = 12;          // pixel height at 100 %
  bool bold = false, underline = false, italic = false;
  TEXTMETRICW tm{};
};

class PaintManager {
 public:
  PaintManager();
  ~PaintManager();
  PaintManager(const PaintManager&) = delete;
  PaintManager& operator=(const PaintManager&) = delete;

  // ---- Process-wide settings --------------------------------------------
  // Module whose resources hold the skin package (default: the exe).
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  // Default package for windows that do not name their own: a folder, a zip
  // held in memory (bytes are copied), or a module resource. Each returns
  // false (and leaves no package) when the source cannot be read.
  static bool SetResourcePath(const std::wstring& folder);
  static bool SetResourceZip(const void* data, size_t size);
  static bool SetResourceZipResource(int id, const wchar_t* type = L"ZIPRES");
  static std::shared_ptr<Package> GetResourcePackage();
  // Loads an optional resource index file of the package; a missing file is
  // fine (returns false, changes nothing).
  static bool LoadResourceIndex(const std::wstring& file);
  // DPI factor in percent used by new windows; 0 = from the screen (100 below
  // 144 dpi, else dpi*100/96 rounded to 25). Tests force 100 or 200.
  static void SetDpiOverride(int percent);
  static int GetScreenScale();
  // Runs GetMessage/TranslateMessage/DispatchMessage until WM_QUIT, letting
  // each window's pre-translate see messages first. Returns the quit code.
  static int MessageLoop();
  // Gives the paint managers of the thread a look at msg before dispatch
  // (key-down, Tab focus); returns true when handled.
  static bool TranslateMessage(const MSG* msg);

  // ---- The window ------------------------------------------------------
  void Init(HWND hwnd, const std::wstring& name = L"");
  HWND GetPaintWindow() const { return m_hwnd; }
  HDC GetPaintDC() const { return m_hdcPaint; }
  void SetPackage(std::shared_ptr<Package> package) { m_package = std::move(package); }
  std::shared_ptr<Package> GetPackage() const;

  // DPI factor of this window in percent (100, 200...) and scaling helpers.
  int GetDpiScale() const { return m_scale; }
  void SetDpiScale(int percent);
  int Scale(int v) const;  // rounds; never overflows (cut to the int range)
  RECT ScaleRect(RECT rc) const;

  // Root of the control tree; attaching builds the tree into the window.
  bool AttachDialog(Control* root);
  Control* GetRoot() const { return m_root; }
  // Named lookup over the whole tree (null when absent).
  Control* FindControl(const std::wstring& name) const;
  Control* FindControl(POINT pt) const;
  template <class T>
  T* FindControlAs(const std::wstring& name) const {
    return dynamic_cast<T*>(FindControl(name));
  }
  // Named lookup inside one subtree (rows from templates).
  static Control* FindSubControlByName(Control* parent, const std::wstring& name);

  // Window settings from the layout's <Window> element (100 %).
  SIZE GetInitSize() const { return m_initSize; }
  void SetInitSize(int cx, int cy);
  SIZE GetMinInfo() const { return m_minInfo; }
  void SetMinInfo(int cx, int cy);
  SIZE GetMaxInfo() const { return m_maxInfo; }
  void SetMaxInfo(int cx, int cy);
  RECT GetSizeBox() const { return m_sizeBox; }
  void SetSizeBox(RECT rc);
  RECT GetCaptionRect() const { return m_caption; }  // right/bottom -1 = to the edge
  void SetCaptionRect(RECT rc);
  SIZE GetRoundCorner() const { return m_roundCorner; }
  void SetRoundCorner(int cx, int cy);
  void SetTransparent(int alpha);  // 0..255, whole-window alpha
  int GetTransparent() const { return m_alpha; }
  // Layered mode: the window is drawn with per-pixel alpha (UpdateLayeredWindow).
  void SetLayered(bool layered);
  bool IsLayered() const { return m_layered; }
  void SetDefaultTextColor(DWORD argb) { m_defaultTextColor = argb; }
  DWORD GetDefaultTextColor() const { return m_defaultTextColor; }
  void SetDefaultDisabledColor(DWORD argb) { m_defaultDisabledColor = argb; }
  DWORD GetDefaultDisabledColor() const { return m_defaultDisabledColor; }
  void SetDefaultLinkColor(DWORD argb) { m_defaultLinkColor = argb; }
  DWORD GetDefaultLinkColor() const { return m_defaultLinkColor; }

  // Fonts: index as declared by <Font id=...> (or order); -1 = default.
  int AddFont(int id, const std::wstring& face, int size, bool bold, bool underline, bool italic,
              bool isDefault = false);
  HFONT GetFont(int index);
  const FontInfo* GetFontInfo(int index);
  // Default attribute list for a control class ("CheckBox" -> "textpadding=...").
  void AddDefaultAttributeList(const std::wstring& controlClass, const std::wstring& list);
  std::wstring GetDefaultAttributeList(const std::wstring& controlClass) const;

  // ---- Input, focus, notifications ---------------------------------------
  // Handles one window message for the tree; returns true with res set when
  // consumed.
  bool MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
  bool PreMessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
  Control* GetFocus() const { return m_focus; }
  void SetFocus(Control* control);
  void SetFocusNeeded(Control* control);
  // Moves focus to the next (or previous) keyboard-enabled control.
  bool SetNextTabControl(bool forward = true);
  // Tab key moves focus between controls unless this is turned off.
  void SetTabCycling(bool enabled) { m_tabCycling = enabled; }
  bool IsTabCycling() const { return m_tabCycling; }
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const { return m_captured; }
  Control* GetHotControl() const { return m_hot; }

  void AddNotifier(INotifyUI* notifier);
  void RemoveNotifier(INotifyUI* notifier);
  void AddPreMessageFilter(IMessageFilterUI* filter);
  void RemovePreMessageFilter(IMessageFilterUI* filter);
  void AddMessageFilter(IMessageFilterUI* filter);
  void RemoveMessageFilter(IMessageFilterUI* filter);
  // Raises a notification: synchronously, or queued and delivered by the
  // window's own message handling (async) - both on the window's thread.
  void SendNotify(Control* control, const std::wstring& type, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool async = false);
  void SendNotify(TNotifyUI& msg, bool async = false);

  // Timers per control; the control gets EventType::Timer with wParam = id.
  bool SetTimer(Control* control, UINT id, UINT elapseMs);
  bool KillTimer(Control* control, UINT id);
  void KillTimers(Control* control);

  // ---- Layout and painting ---------------------------------------------
  void Invalidate(const RECT& rc);
  void Invalidate();
  void NeedUpdate() { m_updateNeeded = true; }
  // Lays the tree out at once (normally done before painting).
  void UpdateLayout();
  // Lays the tree out only when something changed since the last layout:
  // what is read before the next paint (MSAA) sees the places it will paint.
  void EnsureLayout() {
    if (m_updateNeeded || m_firstLayout) UpdateLayout();
  }
  // Paints the whole window into hdc (client coordinates), as the screen
  // would show it; used by WM_PAINT and by screenshots.
  void PaintTo(HDC hdc);
  // Pixels of the off-screen surface while painting a layered window
  // (top-down BGRA), else null.
  BYTE* GetOffscreenBits(SIZE* size) const;

  // ---- Accessibility (MSAA) ----------------------------------------------
  // Answers WM_GETOBJECT: the client area's accessible object for
  // OBJID_CLIENT, else 0 (the caller then lets the system answer).
  LRESULT GetAccessibleObject(WPARAM wParam, LPARAM lParam);
  // Raises an MSAA event (EVENT_OBJECT_...) about control (null: the client
  // area) for screen readers; nothing while the window is hidden.
  void NotifyAccessible(DWORD event, Control* control);
  // Runs control's default action (what a click does) from the window's own
  // message handling, soon after the caller has returned.
  void QueueDefaultAction(Control* control);
  // The control a screen reader sees focused: the focused control, or the
  // selected row of a focused list. Null when none.
  Control* GetAccessibleFocus() const;
  // Whether a click or Tab can give c the focus (visible, enabled, a kind
  // that takes keys).
  static bool IsFocusable(Control* c);

  // ---- Control bookkeeping (used by controls and the builder) ----------
  void InitControls(Control* control, Control* parent = nullptr);
  void ReapObjects(Control* control);  // a control is going away
  // Deletes a control already taken out of the tree. While the kit is
  // dispatching an input event or a notification (the control, or one inside
  // it, may be the one whose handler is running) the deletion waits until
  // that dispatch has unwound; it then happens from the window's own message
  // handling, or when the paint manager goes away.
  void ReleaseControl(Control* control);
  // True while an input event or a notification is being handled.
  bool IsDispatching() const { return m_dispatchDepth > 0; }
  // Runs fn at once when nothing is being dispatched, else when the
  // outermost dispatch has unwound. fn may delete the paint manager.
  void RunWhenIdle(std::function<void()> fn);
  void AddOptionGroup(const std::wstring& group, Control* option);
  const std::vector<Control*>* GetOptionGroup(const std::wstring& group) const;
  void RemoveOptionGroup(const std::wstring& group, Control* option);
  void NameControl(Control* control);
  void UnnameControl(Control* control);
  // Native edit windows the kit created inside this window.
  void RegisterNativeEdit(HWND hwnd, Control* edit);
  void UnregisterNativeEdit(HWND hwnd);
  // Frees what the kit holds process-wide (cached images, GDI+): call after
  // the last window of the process/library is gone. Optional.
  static void Term();

 private:
  void DoPaint();
  void PaintLayered();
  void UpdateTooltip(POINT pt);
  void SetHot(Control* control, POINT pt);
  void FireTimers(UINT_PTR idEvent);
  void DeliverAsync();
  void FlushDelayedCleanup();
  friend class DispatchScope;
  friend class WatchControl;

  HWND m_hwnd = nullptr;
  HDC m_hdcPaint = nullptr;
  BYTE* m_bits = nullptr;
  SIZE m_bitsSize{};
  HWND m_tooltip = nullptr;
  std::wstring m_tooltipText;
  std::shared_ptr<Package> m_package;
  int m_scale = 100;
  Control* m_root = nullptr;
  Control* m_focus = nullptr;
  Control* m_hot = nullptr;
  Control* m_click = nullptr;
  Control* m_focusNeeded = nullptr;
  std::vector<Control**> m_watches;  // pointers ReapObjects clears (WatchControl)
  bool m_captured = false;
  bool m_tabCycling = true;
  bool m_mouseTracking = false;
  bool m_updateNeeded = true;
  bool m_firstLayout = true;
  bool m_layered = false;
  int m_alpha = 255;
  SIZE m_initSize{};
  SIZE m_minInfo{}, m_maxInfo{};
  RECT m_sizeBox{};
  RECT m_caption{};
  SIZE m_roundCorner{};
  DWORD m_defaultTextColor = 0xFF000000;
  DWORD m_defaultDisabledColor = 0xFFA7A6AA;
  DWORD m_defaultLinkColor = 0xFF0000FF;
  std::map<int, FontInfo> m_fonts;
  int m_defaultFont = -1;
  FontInfo m_systemFont;
  std::map<std::wstring, std::wstring> m_defaults;
  std::map<std::wstring, std::vector<Control*>> m_optionGroups;
  std::multimap<std::wstring, Control*> m_names;
  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_preFilters;
  std::vector<IMessageFilterUI*> m_filters;
  struct Timer {
    Control* control;
    UINT id;
    UINT_PTR winId;
    bool killed;
  };
  std::vector<Timer> m_timers;
  // Window timer ids of the kit's control timers: a range far from the small
  // ids windows give their own timers (10001...), so neither side can kill or
  // take the other's timer.
  static constexpr UINT_PTR kFirstTimerId = 0x7E000000, kLastTimerId = 0x7FFFFFFF;
  UINT_PTR m_nextTimerId = kFirstTimerId;
  std::vector<TNotifyUI> m_asyncNotify;
  std::map<HWND, Control*> m_nativeEdits;
  bool m_destroying = false;
  int m_dispatchDepth = 0;                // events/notifications being handled
  std::vector<Control*> m_delayedCleanup;  // removed controls awaiting deletion
  std::function<void()> m_whenIdle;
  // The back buffer: the DC keeps the bitmap selected for its whole life, so
  // the DC is declared after it and goes first.
  zq::ScopedBitmap m_offscreen;
  zq::ScopedMemDC m_offscreenDC;
  std::shared_ptr<AccessBridge> m_access;  // created on the first WM_GETOBJECT or event
  std::vector<Control*> m_accActions;      // default actions waiting for the window's next message
  std::vector<Control*> m_accReordered;    // lists whose rows changed, told once per batch
  AccessBridge& Access();
  void DeliverAccessible();
};

// Builds control trees from layout files of a package.
class DialogBuilder {
 public:
  // Builds the tree of layout file xmlFile (a name inside the package of pm).
  // For a full window layout, the <Window> element's settings, fonts and
  // defaults are applied to pm. Returns the root control, or null.
  Control* Create(const std::wstring& xmlFile, IDialogBuilderCallback* callback, PaintManager* pm,
                  Control* parent = nullptr);
  // Same from XML text (UTF-8).
  Control* CreateFromString(const std::string& xml, IDialogBuilderCallback* callback, PaintManager* pm,
                            Control* parent = nullptr);
  // Creates one control by its layout class name ("Button"...), or null.
  static Control* CreateControlByClass(const std::wstring& className);
};

}  // namespace skinkit
