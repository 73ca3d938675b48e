/*
 * Runs the kit's windows: one PaintManager per host window owns the control tree, turns Win32
 * messages into control events, paints through an offscreen DIB, and tracks focus, hot and pressed
 * controls, timers, fonts and names. Process-wide state (module, global skin package, DPI
 * override, GDI+ session) sits in file statics, and a per-thread list of managers lets the static
 * TranslateMessage route keys meant for child windows. Event and notification dispatch runs inside
 * a DispatchScope. A removed control is first reaped of every pointer the manager keeps, and its
 * deletion waits until the outermost scope ends. One posted message then delivers queued
 * notifications, accessibility events and actions, and flushes deferred deletions.
 */
#include "common/win/dib.h"
#include "skinkit/win/paint_manager.h"

#include "skinkit/win/accessible.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "skinkit/win/containers.h"
#include "skinkit/win/controls.h"
#include "skinkit/win/package.h"
#include "skinkit/win/render.h"
#include "skinkit/win/util.h"

namespace skinkit {

namespace {

// Module used for resources; null means the process executable (see GetInstance).
HINSTANCE g_instance = nullptr;
// Guards g_package and the GDI+ session.
std::mutex g_mutex;
std::shared_ptr<Package> g_package;
// Percentage forced by SetDpiOverride; 0 or less lets GetScreenScale read the screen.
int g_dpiOverride = 0;
// Managers whose Init ran on this thread; the static TranslateMessage searches only this thread's
// list.
thread_local std::vector<PaintManager*> t_managers;

// Registered once (function-local static); the same name gives the same id in every module. One
// message wakes the window for queued notifications, accessibility work and deferred deletions.
UINT AsyncMessage() {
  static UINT msg = RegisterWindowMessageW(L"SkinKitAsyncNotify");
  return msg;
}

// The process's GDI+ session: started by the first window, ended only by
// Term(). Never destroyed at exit, where ending GDI+ is not allowed.
std::optional<zq::ScopedGdiplus>& GdiplusSession() {
  // Allocated and never freed, so no static destructor ends GDI+ at process exit; only Term resets
  // the optional.
  static auto* session = new std::optional<zq::ScopedGdiplus>;
  return *session;
}

void EnsureGdiplus() {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& session = GdiplusSession();
  // A started session is kept; one that exists but failed to start is dropped and constructed
  // again.
  if (session && session->Started()) return;
  session.reset();
  session.emplace();  // a failed start is tried again by the next window
}

// Any match sets the flag; returning 0 stops the enumeration at the first face.
int CALLBACK FontExists(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  *reinterpret_cast<bool*>(lParam) = true;
  return 0;
}

bool HasFace(const std::wstring& face) {
  // An empty face, or one too long for LOGFONTW's face buffer with its terminator (32 characters
  // or more), counts as not installed.
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  bool found = false;
  // Screen DC: installed faces do not depend on the window.
  const zq::ScopedGetDC dc(nullptr);
  EnumFontFamiliesExW(dc, &lf, FontExists, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// A requested face that is not installed falls back to a CJK-capable face
// that is, so Chinese captions never render as boxes.
std::wstring ResolveFace(const std::wstring& face) {
  // Results, fallbacks included, are cached per requested name for the life of the process, so a
  // face installed later is not seen.
  static std::mutex m;
  static std::map<std::wstring, std::wstring> cache;
  std::lock_guard<std::mutex> lock(m);
  auto it = cache.find(face);
  if (it != cache.end()) return it->second;
  std::wstring result = face;
  if (!HasFace(face)) {
    result.clear();
    // The first installed face in this order wins.
    for (const wchar_t* f : {L"Microsoft YaHei", L"\x5FAE\x8F6F\x96C5\x9ED1", L"WenQuanYi Micro Hei",
                             L"Noto Sans CJK SC", L"SimSun", L"Tahoma"}) {
      if (HasFace(f)) {
        result = f;
        break;
      }
    }
    // With no fallback installed the requested name is kept and GDI's font mapper chooses.
    if (result.empty()) result = face;
  }
  cache[face] = result;
  return result;
}

}  // namespace

// When the outermost dispatch ends, a pending "when idle" action runs (it may
// delete the paint manager, so it is the last thing done); otherwise, with
// removed controls still waiting, the window is asked (by a posted message)
// to delete them once nothing of the kit is on the stack any more.
DispatchScope::DispatchScope(PaintManager* pm) : pm_(pm) {
  // A null manager makes the scope do nothing.
  if (pm_) ++pm_->m_dispatchDepth;
}

DispatchScope::~DispatchScope() {
  PaintManager* pm = pm_;
  // Only the scope that brings the depth back to zero acts; inner scopes just count down.
  if (!pm || --pm->m_dispatchDepth != 0) return;
  if (pm->m_whenIdle) {
    // Moved into a local and the member cleared explicitly (a moved-from std::function need not be
    // empty), so an action that calls RunWhenIdle again stores a fresh one, and nothing touches pm
    // after fn returns.
    std::function<void()> fn = std::move(pm->m_whenIdle);
    pm->m_whenIdle = nullptr;
    fn();  // may delete pm
    return;
  }
  // Deletion is not done here: the posted message reaches MessageHandler, whose DeliverAsync
  // flushes the queue once no dispatch is running.
  if (!pm->m_delayedCleanup.empty() && pm->m_hwnd) PostMessageW(pm->m_hwnd, AsyncMessage(), 0, 0);
}

WatchControl::WatchControl(PaintManager* pm, Control** slot) : pm_(pm), slot_(slot) {
  // ReapObjects sets the watched slot to null if its control is removed while the watch lives;
  // watches nest, so slots are kept in a list.
  pm_->m_watches.push_back(slot_);
}

WatchControl::~WatchControl() {
  auto& w = pm_->m_watches;
  // Removes only one equal slot, matching the one push of this watch.
  auto it = std::find(w.begin(), w.end(), slot_);
  if (it != w.end()) w.erase(it);
}

// Runs fn at once when no dispatch is on the stack; otherwise the outermost DispatchScope runs it.
// Only one action is kept: a second call during the same dispatch replaces the first.
void PaintManager::RunWhenIdle(std::function<void()> fn) {
  if (m_dispatchDepth == 0) {
    fn();
    return;
  }
  m_whenIdle = std::move(fn);
}

namespace {

}  // namespace

bool PaintManager::IsFocusable(Control* c) {
  // Tab order and click focus accept only visible, enabled, keyboard-enabled controls exposing one
  // of these five interfaces.
  if (!c || !c->IsVisible() || !c->IsEnabled() || !c->IsKeyboardEnabled()) return false;
  return c->GetInterface(L"Button") || c->GetInterface(L"Edit") || c->GetInterface(L"List") ||
         c->GetInterface(L"Combo") || c->GetInterface(L"Slider");
}

// ---- Process-wide ------------------------------------------------------------
void PaintManager::SetInstance(HINSTANCE instance) { g_instance = instance; }
// Falls back to the executable's module when SetInstance was never called.
HINSTANCE PaintManager::GetInstance() { return g_instance ? g_instance : GetModuleHandleW(nullptr); }

bool PaintManager::SetResourcePath(const std::wstring& folder) {
  // Built outside the lock, then swapped in; a failure stores null, so the previous global package
  // is dropped either way.
  auto p = Package::FromFolder(folder);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_package = p;
  return p != nullptr;
}

bool PaintManager::SetResourceZip(const void* data, size_t size) {
  // Same pattern: a failed load also clears the global package.
  auto p = Package::FromZipMemory(data, size);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_package = p;
  return p != nullptr;
}

bool PaintManager::SetResourceZipResource(int id, const wchar_t* type) {
  // The resource is looked up in GetInstance's module.
  auto p = Package::FromResource(GetInstance(), id, type);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_package = p;
  return p != nullptr;
}

// Returns a copy of the shared_ptr, so the caller keeps the package alive if another thread
// replaces it.
std::shared_ptr<Package> PaintManager::GetResourcePackage() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_package;
}

bool PaintManager::LoadResourceIndex(const std::wstring& file) {
  auto p = GetResourcePackage();
  // Images and layouts are found by name on demand; an index only confirms
  // the file exists.
  return p && p->HasFile(file);
}

void PaintManager::SetDpiOverride(int percent) { g_dpiOverride = percent; }

int PaintManager::GetScreenScale() {
  if (g_dpiOverride > 0) return g_dpiOverride;
  // Vertical logical dpi of the screen; 96 is 100 %.
  const int dpi = GetDeviceCaps(zq::ScopedGetDC(nullptr), LOGPIXELSY);
  // Anything under 144 dpi (150 %) counts as 100 %, so a 120 dpi (125 %) screen gets unscaled
  // sizes.
  if (dpi < 144) return 100;
  int pct = dpi * 100 / 96;
  // Rounds to the nearest 25 %: 168 dpi gives 175, (175+12)/25*25 = 175; 156 dpi gives 162,
  // 174/25*25 = 150.
  return (pct + 12) / 25 * 25;
}

void PaintManager::Term() {
  std::shared_ptr<Package> p;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the pointer is copied under the lock; the cache is cleared outside it.
    p = g_package;
  }
  // Order matters: cached GDI+ images of the global and shared packages are freed before the
  // session ends below.
  if (p) p->ClearImageCache();
  // Windows built from a module's resource share packages of their own.
  Package::ClearSharedImageCaches();
  std::lock_guard<std::mutex> lock(g_mutex);
  // A window initialised after this starts GDI+ again through EnsureGdiplus.
  GdiplusSession().reset();
}

int PaintManager::MessageLoop() {
  MSG msg;
  BOOL r;
  // GetMessageW returns 0 for WM_QUIT and -1 on error.
  while ((r = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    if (r == -1) return -1;
    // Keys the kit's filters handled are neither translated nor dispatched.
    if (!TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // The exit code carried by WM_QUIT.
  return static_cast<int>(msg.wParam);
}

bool PaintManager::TranslateMessage(const MSG* msg) {
  // Only keyboard messages are routed; the rest return false and the host dispatches them
  // normally.
  if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return false;
  // Keys for a child window (a native edit) reach the kit window's filters
  // first; keys for the kit window itself are filtered in its procedure.
  // Runs inside the host's message loop: nothing thrown may escape into it.
  try {
    // Iterates a copy: a handler that creates or destroys a manager on this thread changes
    // t_managers.
    std::vector<PaintManager*> managers = t_managers;
    for (PaintManager* pm : managers) {
      // Only the first manager whose window is a strict ancestor of the target is asked, and its
      // answer is final.
      if (pm->m_hwnd && msg->hwnd != pm->m_hwnd && IsChild(pm->m_hwnd, msg->hwnd)) {
        LRESULT res = 0;
        return pm->PreMessageHandler(msg->message, msg->wParam, msg->lParam, res);
      }
    }
  } catch (...) {
    return true;  // the key is dropped rather than handled twice
  }
  return false;
}

// ---- Window -----------------------------------------------------------------
PaintManager::PaintManager() {
  // An empty face makes GetFontInfo use the system message font, at 12 px before scaling.
  m_systemFont.faceName = L"";
  m_systemFont.size = 12;
}

PaintManager::~PaintManager() {
  // Set first: control destructors call back into name, reap, option-group and native-edit
  // bookkeeping, which returns early while it is set.
  m_destroying = true;
  if (m_access) m_access->Detach();
  for (auto& t : m_timers)
    if (m_hwnd && !t.killed) ::KillTimer(m_hwnd, t.winId);
  m_timers.clear();
  // Forced to zero so ReleaseControl deletes at once instead of queueing, and queued controls are
  // freed before the root.
  m_dispatchDepth = 0;
  FlushDelayedCleanup();
  delete m_root;
  m_root = nullptr;
  if (m_tooltip) DestroyWindow(m_tooltip);
  // Only this thread's list is searched.
  t_managers.erase(std::remove(t_managers.begin(), t_managers.end(), this), t_managers.end());
}

void PaintManager::Init(HWND hwnd, const std::wstring&) {
  // GDI+ must be running before any image is decoded for this window.
  EnsureGdiplus();
  m_hwnd = hwnd;
  // Calling Init again does not add the manager twice.
  if (std::find(t_managers.begin(), t_managers.end(), this) == t_managers.end()) t_managers.push_back(this);
}

// A package set for this window wins over the process-wide one.
std::shared_ptr<Package> PaintManager::GetPackage() const { return m_package ? m_package : GetResourcePackage(); }

void PaintManager::SetDpiScale(int percent) {
  // Zero or negative means 100 %; an unchanged scale does nothing.
  if (percent <= 0) percent = 100;
  if (percent == m_scale) return;
  m_scale = percent;
  // Fonts are sized in pixels at 100 %: build them again.
  for (auto& [id, f] : m_fonts) f.hFont.Reset();
  m_systemFont.hFont.Reset();
  NeedUpdate();
  Invalidate();
}

int PaintManager::Scale(int v) const { return core::ScaleValue(v, m_scale); }

RECT PaintManager::ScaleRect(RECT rc) const {
  return RECT{Scale(rc.left), Scale(rc.top), Scale(rc.right), Scale(rc.bottom)};
}

bool PaintManager::AttachDialog(Control* root) {
  // The old tree is detached before it goes: m_root cleared, every manager reference into it
  // reaped, and the delete deferred if a handler on the stack belongs to it.
  if (m_root && m_root != root) {
    Control* old = m_root;
    m_root = nullptr;
    ReapObjects(old);
    ReleaseControl(old);  // a notification handler may be replacing the tree
  }
  m_root = root;
  // The new tree starts with no focus, hot or pressed control, and a fresh first layout sends
  // windowinit again.
  m_focus = m_hot = m_click = nullptr;
  m_firstLayout = true;
  // A null root leaves the window empty and returns false; the old tree is still released.
  if (!root) return false;
  InitControls(root, nullptr);
  NeedUpdate();
  Invalidate();
  return true;
}

Control* PaintManager::FindControl(const std::wstring& name) const {
  // Names may repeat; with duplicates one of the matching controls is returned.
  auto it = m_names.find(name);
  return it == m_names.end() ? nullptr : it->second;
}

Control* PaintManager::FindControl(POINT pt) const { return m_root ? m_root->FindControlAt(pt) : nullptr; }

Control* PaintManager::FindSubControlByName(Control* parent, const std::wstring& name) {
  if (!parent) return nullptr;
  return parent->FindControl([&](Control* c) { return c->GetName() == name ? c : nullptr; }, kFindMeFirst);
}

void PaintManager::SetInitSize(int cx, int cy) { m_initSize = util::CutLayout(SIZE{cx, cy}); }
void PaintManager::SetMinInfo(int cx, int cy) { m_minInfo = util::CutLayout(SIZE{cx, cy}); }
void PaintManager::SetMaxInfo(int cx, int cy) { m_maxInfo = util::CutLayout(SIZE{cx, cy}); }
void PaintManager::SetSizeBox(RECT rc) { m_sizeBox = util::CutLayout(rc); }
void PaintManager::SetCaptionRect(RECT rc) { m_caption = util::CutLayout(rc); }
void PaintManager::SetRoundCorner(int cx, int cy) { m_roundCorner = util::CutLayout(SIZE{cx, cy}); }

void PaintManager::SetTransparent(int alpha) {
  // Clamped to a byte: 300 becomes 255, -5 becomes 0.
  m_alpha = std::max(0, std::min(alpha, 255));
  // With per-pixel layering the value is used as UpdateLayeredWindow's constant alpha in DoPaint,
  // so the style is left alone.
  if (!m_hwnd || m_layered) return;
  LONG_PTR ex = GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE);
  // Below 255 the whole window is blended with LWA_ALPHA; 255 removes the layered style so
  // ordinary painting returns.
  if (m_alpha < 255) {
    SetWindowLongPtrW(m_hwnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    SetLayeredWindowAttributes(m_hwnd, 0, static_cast<BYTE>(m_alpha), LWA_ALPHA);
  } else if (ex & WS_EX_LAYERED) {
    SetWindowLongPtrW(m_hwnd, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
  }
}

void PaintManager::SetLayered(bool layered) {
  m_layered = layered;
  if (!m_hwnd) return;
  LONG_PTR ex = GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE);
  SetWindowLongPtrW(m_hwnd, GWL_EXSTYLE, layered ? (ex | WS_EX_LAYERED) : (ex & ~WS_EX_LAYERED));
  // DoPaint chooses between BitBlt and UpdateLayeredWindow by m_layered, so a full repaint
  // follows.
  Invalidate();
}

// ---- Fonts -------------------------------------------------------------------
int PaintManager::AddFont(int id, const std::wstring& face, int size, bool bold, bool underline, bool italic,
                          bool isDefault) {
  // A negative id picks the smallest unused one: with 0, 1 and 3 taken, 2 is returned.
  if (id < 0) {
    id = 0;
    while (m_fonts.count(id)) ++id;
  }
  // An existing id is overwritten in place.
  FontInfo& f = m_fonts[id];
  f = FontInfo{};  // a font made for the old entry goes with it
  f.faceName = face;
  f.size = size > 0 ? size : 12;
  f.bold = bold;
  f.underline = underline;
  f.italic = italic;
  // Becomes the default when isDefault is set, or when no default exists and the map holds only
  // this font. Example: with no default, the first unmarked font becomes default; a second
  // unmarked one added while the default is still unset leaves it at -1.
  if (isDefault || m_defaultFont < 0) m_defaultFont = isDefault || m_fonts.size() == 1 ? id : m_defaultFont;
  return id;
}

const FontInfo* PaintManager::GetFontInfo(int index) {
  FontInfo* f = nullptr;
  // An unknown index falls back to the default font, then to the window's system entry.
  auto it = m_fonts.find(index);
  if (it != m_fonts.end()) f = &it->second;
  else if (m_defaultFont >= 0 && m_fonts.count(m_defaultFont)) f = &m_fonts[m_defaultFont];
  else f = &m_systemFont;
  // Handle and metrics are made on first use, and again after SetDpiScale or AddFont reset them.
  if (!f->hFont) {
    LOGFONTW lf{};
    // An entry with no face takes the system message font's face, or Tahoma if that is blank; the
    // resolved name is stored, so this runs once per entry.
    if (f->faceName.empty()) {
      NONCLIENTMETRICSW ncm{};
      ncm.cbSize = sizeof ncm;
      SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
      f->faceName = ResolveFace(ncm.lfMessageFont.lfFaceName[0] ? ncm.lfMessageFont.lfFaceName : L"Tahoma");
    }
    std::wstring face = ResolveFace(f->faceName);
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks GDI for character height rather than cell height, in pixels after
    // Scale applies the window's percentage.
    lf.lfHeight = -Scale(f->size);
    lf.lfWeight = f->bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = f->underline;
    lf.lfItalic = f->italic;
    lf.lfQuality = CLEARTYPE_QUALITY;
    f->hFont.Reset(CreateFontIndirectW(&lf));
    // Metrics come from the font selected into the window's DC and are cached in tm next to the
    // handle.
    const zq::ScopedGetDC dc(m_hwnd);
    const zq::ScopedSelect selected(dc, f->hFont);
    GetTextMetricsW(dc, &f->tm);
  }
  // Never null: the system entry is the last fallback.
  return f;
}

HFONT PaintManager::GetFont(int index) { return GetFontInfo(index)->hFont; }

void PaintManager::AddDefaultAttributeList(const std::wstring& controlClass, const std::wstring& list) {
  std::wstring key = controlClass;
  // Lowercased so lookups ignore case: "Button" and "BUTTON" share one entry.
  for (auto& c : key) c = static_cast<wchar_t>(towlower(c));
  m_defaults[key] = list;
}

std::wstring PaintManager::GetDefaultAttributeList(const std::wstring& controlClass) const {
  std::wstring key = controlClass;
  for (auto& c : key) c = static_cast<wchar_t>(towlower(c));
  auto it = m_defaults.find(key);
  return it == m_defaults.end() ? std::wstring() : it->second;
}

// ---- Control bookkeeping -------------------------------------------------
void PaintManager::InitControls(Control* control, Control* parent) {
  if (!control) return;
  control->SetManager(this, parent, false);
  std::vector<Control*> all;
  // Collects the whole subtree, names every control, and only then calls Init, so an Init that
  // looks up another control by name finds it wherever it sits.
  control->FindControl([&](Control* c) { all.push_back(c); return static_cast<Control*>(nullptr); }, 0);
  for (Control* c : all) NameControl(c);
  for (Control* c : all) c->Init();
}

void PaintManager::NameControl(Control* control) {
  if (!control || control->GetName().empty()) return;
  auto range = m_names.equal_range(control->GetName());
  // A control is indexed once per name; different controls may share a name.
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == control) return;
  m_names.emplace(control->GetName(), control);
}

void PaintManager::UnnameControl(Control* control) {
  // Skipped during destruction: the whole index goes with the manager.
  if (m_destroying || !control) return;
  // Names stay in step with SetName, so the control is under its own name.
  auto range = m_names.equal_range(control->GetName());
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == control) {
      m_names.erase(it);
      return;
    }
  }
}

void PaintManager::ReapObjects(Control* control) {
  if (m_destroying || !control) return;
  // Every manager pointer into the removed subtree is cleared before any of it can be deleted, so
  // no later message or queued item reaches a freed control.
  std::vector<Control*> all;
  control->FindControl([&](Control* c) { all.push_back(c); return static_cast<Control*>(nullptr); }, 0);
  for (Control* c : all) {
    if (c == m_focus) m_focus = nullptr;
    if (c == m_hot) m_hot = nullptr;
    if (c == m_click) {
      m_click = nullptr;
      // A pressed control that goes away also ends the capture it held.
      if (m_captured) ReleaseCapture();
    }
    if (c == m_focusNeeded) m_focusNeeded = nullptr;
    // Watched slots naming the control become null; their owners check them after handlers return.
    for (Control** w : m_watches)
      if (*w == c) *w = nullptr;
    if (c == m_root) m_root = nullptr;
    UnnameControl(c);
    KillTimers(c);
    for (auto& [name, members] : m_optionGroups) members.erase(std::remove(members.begin(), members.end(), c), members.end());
    // Queued notifications sent by the control are dropped; ones DeliverAsync has already taken
    // are not in this queue.
    m_asyncNotify.erase(std::remove_if(m_asyncNotify.begin(), m_asyncNotify.end(),
                                       [c](const TNotifyUI& n) { return n.pSender == c; }),
                        m_asyncNotify.end());
    for (auto it = m_nativeEdits.begin(); it != m_nativeEdits.end();) {
      if (it->second == c) it = m_nativeEdits.erase(it);
      else ++it;
    }
    if (m_access) m_access->Forget(c);
    m_accActions.erase(std::remove(m_accActions.begin(), m_accActions.end(), c), m_accActions.end());
    m_accReordered.erase(std::remove(m_accReordered.begin(), m_accReordered.end(), c), m_accReordered.end());
  }
}

void PaintManager::ReleaseControl(Control* control) {
  if (!control) return;
  // Deleted at once only when no handler is on the stack or the manager is going; otherwise
  // queued, once, for FlushDelayedCleanup.
  if (m_dispatchDepth == 0 || m_destroying) {
    delete control;
    return;
  }
  if (std::find(m_delayedCleanup.begin(), m_delayedCleanup.end(), control) == m_delayedCleanup.end())
    m_delayedCleanup.push_back(control);
}

void PaintManager::FlushDelayedCleanup() {
  // Deleting may remove (and so queue) further controls: loop until empty.
  while (!m_delayedCleanup.empty()) {
    std::vector<Control*> pending;
    // Swapping out each batch keeps the loop valid while deletions append to m_delayedCleanup.
    pending.swap(m_delayedCleanup);
    for (Control* c : pending) delete c;
  }
}

void PaintManager::AddOptionGroup(const std::wstring& group, Control* option) {
  auto& v = m_optionGroups[group];
  // Each option joins a group once.
  if (std::find(v.begin(), v.end(), option) == v.end()) v.push_back(option);
}

// Null for an unknown group; otherwise the members in joining order, held by the manager.
const std::vector<Control*>* PaintManager::GetOptionGroup(const std::wstring& group) const {
  auto it = m_optionGroups.find(group);
  return it == m_optionGroups.end() ? nullptr : &it->second;
}

void PaintManager::RemoveOptionGroup(const std::wstring& group, Control* option) {
  // Skipped during destruction like the other bookkeeping.
  if (m_destroying) return;
  auto it = m_optionGroups.find(group);
  if (it == m_optionGroups.end()) return;
  it->second.erase(std::remove(it->second.begin(), it->second.end(), option), it->second.end());
}

// A later registration of the same window replaces its control.
void PaintManager::RegisterNativeEdit(HWND hwnd, Control* edit) { m_nativeEdits[hwnd] = edit; }
void PaintManager::UnregisterNativeEdit(HWND hwnd) {
  if (!m_destroying) m_nativeEdits.erase(hwnd);
}

// ---- Focus, notifications, timers ------------------------------------------
void PaintManager::SetFocus(Control* control) {
  if (control == m_focus) {
    // Re-setting the same focus only matters when clearing it: keyboard focus is pulled back from
    // a native child window.
    if (!control && m_hwnd && ::GetFocus() != m_hwnd && IsChild(m_hwnd, ::GetFocus())) ::SetFocus(m_hwnd);
    return;
  }
  Control* old = m_focus;
  // Cleared before killfocus, so that handler sees no focused control.
  m_focus = nullptr;
  if (old) {
    // The "killfocus" handler may remove the control about to get the focus:
    // then nothing takes the focus.
    WatchControl watch(this, &control);
    TEventUI e;
    e.Type = EventType::KillFocus;
    e.pSender = old;
    e.dwTimestamp = GetTickCount();
    old->Event(e);
  }
  // Stored before the SetFocus event so its handler sees the new focus.
  m_focus = control;
  // Non-edit controls take keys through the kit window; an Edit keeps focus on its own native
  // window.
  if (control && !control->GetInterface(L"Edit") && m_hwnd && ::GetFocus() != m_hwnd) ::SetFocus(m_hwnd);
  if (!control && m_hwnd && ::GetFocus() != m_hwnd && IsChild(m_hwnd, ::GetFocus())) ::SetFocus(m_hwnd);
  if (control) {
    TEventUI e;
    e.Type = EventType::SetFocus;
    e.pSender = control;
    e.dwTimestamp = GetTickCount();
    control->Event(e);
  }
  // A native edit raises its own focus event.
  if (m_focus && m_focus == control && !control->GetInterface(L"Edit") && m_hwnd && ::GetFocus() == m_hwnd)
    NotifyAccessible(EVENT_OBJECT_FOCUS, GetAccessibleFocus());
}

void PaintManager::SetFocusNeeded(Control* control) { m_focusNeeded = control; }

bool PaintManager::SetNextTabControl(bool forward) {
  if (!m_root) return false;
  // Tab order is the tree walk order filtered by IsFocusable.
  std::vector<Control*> order;
  m_root->FindControl([&](Control* c) { if (IsFocusable(c)) order.push_back(c); return static_cast<Control*>(nullptr); },
                      kFindMeFirst);
  if (order.empty()) return false;
  int cur = -1;
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == m_focus) cur = static_cast<int>(i);
  int n = static_cast<int>(order.size());
  // Wraps both ways: with 4 candidates, forward from index 3 gives 0 and backward from 0 gives
  // (0+3)%4 = 3; with no focused candidate, forward starts at 0 and backward at 3.
  int next = cur < 0 ? (forward ? 0 : n - 1) : (cur + (forward ? 1 : n - 1)) % n;
  SetFocus(order[next]);
  return true;
}

void PaintManager::SetCapture() {
  if (m_hwnd) ::SetCapture(m_hwnd);
  // Recorded even without a window; ReleaseCapture and ReapObjects read it.
  m_captured = true;
}

void PaintManager::ReleaseCapture() {
  m_captured = false;
  // Win32 capture is released only if this window holds it, leaving another window's capture
  // alone.
  if (GetCapture() == m_hwnd) ::ReleaseCapture();
}

void PaintManager::AddNotifier(INotifyUI* n) {
  // Null and duplicate registrations are ignored, as for both filter lists below.
  if (n && std::find(m_notifiers.begin(), m_notifiers.end(), n) == m_notifiers.end()) m_notifiers.push_back(n);
}
void PaintManager::RemoveNotifier(INotifyUI* n) {
  m_notifiers.erase(std::remove(m_notifiers.begin(), m_notifiers.end(), n), m_notifiers.end());
}
void PaintManager::AddPreMessageFilter(IMessageFilterUI* f) {
  if (f && std::find(m_preFilters.begin(), m_preFilters.end(), f) == m_preFilters.end()) m_preFilters.push_back(f);
}
void PaintManager::RemovePreMessageFilter(IMessageFilterUI* f) {
  m_preFilters.erase(std::remove(m_preFilters.begin(), m_preFilters.end(), f), m_preFilters.end());
}
void PaintManager::AddMessageFilter(IMessageFilterUI* f) {
  if (f && std::find(m_filters.begin(), m_filters.end(), f) == m_filters.end()) m_filters.push_back(f);
}
void PaintManager::RemoveMessageFilter(IMessageFilterUI* f) {
  m_filters.erase(std::remove(m_filters.begin(), m_filters.end(), f), m_filters.end());
}

void PaintManager::SendNotify(Control* control, const std::wstring& type, WPARAM wParam, LPARAM lParam, bool async) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

void PaintManager::SendNotify(TNotifyUI& msg, bool async) {
  msg.dwTimestamp = GetTickCount();
  // The cursor is sampled now, in client coordinates, so an async notification carries where the
  // mouse was when it was sent.
  GetCursorPos(&msg.ptMouse);
  if (m_hwnd) ScreenToClient(m_hwnd, &msg.ptMouse);
  if (async) {
    // Queued and woken by a posted message; DeliverAsync sends it later.
    m_asyncNotify.push_back(msg);
    if (m_hwnd) PostMessageW(m_hwnd, AsyncMessage(), 0, 0);
    return;
  }
  DispatchScope scope(this);
  // Copied so handlers may add or remove notifiers; one removed meanwhile is skipped, one added
  // meanwhile is not asked this time.
  std::vector<INotifyUI*> notifiers = m_notifiers;
  for (INotifyUI* n : notifiers) {
    if (std::find(m_notifiers.begin(), m_notifiers.end(), n) == m_notifiers.end()) continue;
    n->Notify(msg);
  }
}

void PaintManager::DeliverAsync() {
  // Accessibility events and default actions go before notifications.
  DeliverAccessible();
  {
    DispatchScope scope(this);
    std::vector<TNotifyUI> pending;
    // Taking the whole queue means notifications that these handlers send async land in a fresh
    // queue with a new posted message.
    pending.swap(m_asyncNotify);
    // Senders removed by an earlier handler stay allocated until the scope
    // ends (their deletion is delayed), so every record here is safe to use.
    for (size_t i = 0; i < pending.size(); ++i) {
      std::vector<INotifyUI*> notifiers = m_notifiers;
      for (INotifyUI* t : notifiers) {
        if (std::find(m_notifiers.begin(), m_notifiers.end(), t) == m_notifiers.end()) continue;
        t->Notify(pending[i]);
      }
    }
  }
  // With no outer dispatch running, controls removed by the handlers are deleted now.
  if (m_dispatchDepth == 0) FlushDelayedCleanup();
}

bool PaintManager::SetTimer(Control* control, UINT id, UINT elapseMs) {
  if (!m_hwnd || !control) return false;
  // Setting the same control and id again restarts it.
  KillTimer(control, id);
  UINT_PTR winId = m_nextTimerId++;
  // Win32 ids cycle from kFirstTimerId to kLastTimerId and differ from the caller's id; FireTimers
  // maps them back.
  if (m_nextTimerId > kLastTimerId) m_nextTimerId = kFirstTimerId;
  // If Win32 refuses the timer no record is kept.
  if (!::SetTimer(m_hwnd, winId, elapseMs, nullptr)) return false;
  m_timers.push_back(Timer{control, id, winId, false});
  return true;
}

bool PaintManager::KillTimer(Control* control, UINT id) {
  // Only the first record for the pair is removed; SetTimer keeps pairs unique.
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->control == control && it->id == id) {
      if (m_hwnd) ::KillTimer(m_hwnd, it->winId);
      m_timers.erase(it);
      return true;
    }
  }
  return false;
}

void PaintManager::KillTimers(Control* control) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->control == control) {
      if (m_hwnd) ::KillTimer(m_hwnd, it->winId);
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void PaintManager::FireTimers(UINT_PTR idEvent) {
  for (auto& t : m_timers) {
    // Found by Win32 id; the control's own id travels in wParam.
    if (t.winId != idEvent) continue;
    Control* c = t.control;
    TEventUI e;
    e.Type = EventType::Timer;
    e.pSender = c;
    e.wParam = t.id;
    e.dwTimestamp = GetTickCount();
    c->Event(e);
    return;  // the handler may have changed the timer list
  }
}

// ---- Layout and painting ---------------------------------------------------
void PaintManager::Invalidate(const RECT& rc) {
  // Empty rectangles are ignored; no erase, since each paint covers its area.
  if (m_hwnd && !IsRectEmpty(&rc)) InvalidateRect(m_hwnd, &rc, FALSE);
}
void PaintManager::Invalidate() {
  if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
}

void PaintManager::UpdateLayout() {
  if (!m_root || !m_hwnd) return;
  RECT client;
  GetClientRect(m_hwnd, &client);
  // A minimised or zero-size window keeps m_updateNeeded set, so the next paint lays out again.
  if (IsRectEmpty(&client)) return;
  m_updateNeeded = false;
  m_root->SetPos(client, false);
  if (m_firstLayout) {
    m_firstLayout = false;
    // Sent async once per attached root, after its first real layout.
    SendNotify(m_root, L"windowinit", 0, 0, true);
  }
}

BYTE* PaintManager::GetOffscreenBits(SIZE* size) const {
  if (size) *size = m_bitsSize;
  // Only layered windows expose their pixels; size is filled either way.
  return m_layered ? m_bits : nullptr;
}

void PaintManager::PaintTo(HDC hdc) {
  // Used for WM_PRINTCLIENT: paints straight into the given DC, without the offscreen surface or
  // alpha fix-up.
  if (m_updateNeeded || m_firstLayout) UpdateLayout();
  RECT client;
  GetClientRect(m_hwnd, &client);
  if (m_root) m_root->DoPaint(hdc, client);
}

void PaintManager::DoPaint() {
  const zq::ScopedPaint dc(m_hwnd);
  if (m_updateNeeded || m_firstLayout) UpdateLayout();
  RECT client;
  GetClientRect(m_hwnd, &client);
  int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0 || !m_root) return;
  // The DIB follows the client size and is rebuilt only when the size changes.
  if (!m_offscreen || m_bitsSize.cx != w || m_bitsSize.cy != h) {
    m_offscreenDC.Reset();
    m_offscreen.Reset();
    // Top-down, so row 0 of m_bits is the top of the client area.
    const BITMAPINFO bi = zq::TopDownBitmapInfo(w, h);
    void* bits = nullptr;
    m_offscreen.Reset(CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    m_bits = nullptr;
    m_bitsSize = SIZE{};
    if (!m_offscreen || !bits) {
      // No memory for a surface this size (an absurd window size): paint
      // nothing rather than fail; a later, smaller size tries again.
      m_offscreen.Reset();
      return;
    }
    m_offscreenDC = zq::ScopedMemDC(dc);
    SelectObject(m_offscreenDC, m_offscreen);  // for the DC's whole life
    m_bits = static_cast<BYTE*>(bits);
    m_bitsSize = SIZE{w, h};
  }
  // In the normal case only the area the paint scope reports is redrawn and copied.
  RECT paint = dc.Area();
  if (m_layered) {
    // Per-pixel alpha: start from a marker colour with alpha 0; what GDI
    // draws keeps its colour but loses alpha, so everything that is not the
    // marker afterwards is made opaque.
    paint = client;
    const DWORD marker = 0x00FF00FF;
    DWORD* px = reinterpret_cast<DWORD*>(m_bits);
    std::fill(px, px + static_cast<size_t>(w) * h, marker);
    // GDI's batch is flushed before the bits are written directly, and again before they are read.
    GdiFlush();
    // While set, render code may write real alpha into m_bits; such pixels keep it below.
    render::SetLayeredSurface(m_offscreenDC, m_bits, m_bitsSize);
    m_root->DoPaint(m_offscreenDC, paint);
    render::SetLayeredSurface(nullptr, nullptr, SIZE{});
    GdiFlush();
    // Example: an untouched 0x00FF00FF becomes 0, fully transparent; GDI text 0x00336699 becomes
    // 0xFF336699; a pixel written with alpha 0x80 is kept.
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
      DWORD v = px[i];
      if (v == marker) px[i] = 0;
      else if ((v >> 24) == 0) px[i] = v | 0xFF000000;
    }
    RECT wr;
    GetWindowRect(m_hwnd, &wr);
    POINT dst{wr.left, wr.top}, src{0, 0};
    SIZE sz{w, h};
    // m_alpha from SetTransparent scales the whole window on top of per-pixel alpha.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, static_cast<BYTE>(m_alpha), AC_SRC_ALPHA};
    UpdateLayeredWindow(m_hwnd, zq::ScopedGetDC(nullptr), &dst, &sz, m_offscreenDC, &src, 0, &bf, ULW_ALPHA);
  } else {
    {
      // Saving and restoring the DC undoes the clip, so the next paint starts unclipped.
      const zq::ScopedSaveDC saved(m_offscreenDC);
      IntersectClipRect(m_offscreenDC, paint.left, paint.top, paint.right, paint.bottom);
      // The dirty area starts white before controls draw.
      render::FillColor(m_offscreenDC, paint, 0xFFFFFFFF);
      m_root->DoPaint(m_offscreenDC, paint);
    }
    BitBlt(dc, paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, m_offscreenDC, paint.left,
           paint.top, SRCCOPY);
  }
}

// ---- Input ------------------------------------------------------------------
void PaintManager::UpdateTooltip(POINT) {
  // The text comes from the hot control; none hides the tooltip.
  std::wstring tip = m_hot ? m_hot->GetToolTip() : std::wstring();
  if (tip.empty()) {
    if (m_tooltip) SendMessageW(m_tooltip, TTM_ACTIVATE, FALSE, 0);
    m_tooltipText.clear();
    return;
  }
  if (!m_tooltip) {
    // Created on first need, owned by the kit window, and destroyed with the manager.
    m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!m_tooltip) return;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // One tool, id 1, covering the kit window; subclassing lets the tooltip watch mouse messages
    // itself.
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = m_hwnd;
    ti.uId = 1;
    ti.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, Scale(400));
  }
  // Unchanged text leaves the tool as it is.
  if (tip == m_tooltipText) return;
  m_tooltipText = tip;
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = m_hwnd;
  ti.uId = 1;
  // The tool rectangle follows the hot control, so the tip belongs to that control's area.
  ti.rect = m_hot->GetPos();
  ti.lpszText = const_cast<wchar_t*>(m_tooltipText.c_str());
  SendMessageW(m_tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(m_tooltip, TTM_ACTIVATE, TRUE, 0);
}

static void InvalidateRowOf(PaintManager* pm, Control* c) {
  // Walks up to the nearest list row and repaints it whole, so row hover styling follows the mouse
  // over the row's children.
  for (; c; c = c->GetParent())
    if (c->GetInterface(L"ListContainerElement")) {
      pm->Invalidate(c->GetPos());
      return;
    }
}

void PaintManager::SetHot(Control* control, POINT pt) {
  if (control == m_hot) return;
  Control* old = m_hot;
  m_hot = control;
  auto tell = [&](Control* c, EventType type) {
    TEventUI e;
    e.Type = type;
    e.pSender = c;
    e.ptMouse = pt;
    e.dwTimestamp = GetTickCount();
    InvalidateRowOf(this, c);
    c->Event(e);
  };
  // Leave comes before enter, and each repaints its list row.
  if (old) tell(old, EventType::MouseLeave);
  if (m_hot) tell(m_hot, EventType::MouseEnter);
  UpdateTooltip(pt);
}

bool PaintManager::PreMessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) {
  // Deletions by filters and Tab handling wait until this ends.
  DispatchScope scope(this);
  // By index, without a copy per message: a filter removed meanwhile is
  // simply not asked.
  for (size_t i = 0; i < m_preFilters.size(); ++i) {
    IMessageFilterUI* f = m_preFilters[i];
    bool handled = false;
    LRESULT r = f->MessageHandler(msg, wParam, lParam, handled);
    if (handled) {
      res = r;
      return true;
    }
  }
  // Tab moves focus unless the focused Edit asks for Tab characters.
  if (msg == WM_KEYDOWN && wParam == VK_TAB && m_tabCycling) {
    auto* edit = m_focus ? static_cast<Edit*>(m_focus->GetInterface(L"Edit")) : nullptr;
    if (!edit || !edit->IsWantTab()) {
      // GetKeyState is negative while Shift is held, so Shift+Tab goes backwards.
      SetNextTabControl(GetKeyState(VK_SHIFT) >= 0);
      res = 0;
      return true;
    }
  }
  return false;
}

static POINT PointFromLParam(LPARAM lp) {
  // Casting each half to short keeps points left of or above the window negative: LOWORD 0xFFF6
  // gives -10.
  return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
}

bool PaintManager::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) {
  if (!m_hwnd) return false;
  {
    // Filters see every message first, before async delivery and accessibility requests.
    for (size_t i = 0; i < m_filters.size(); ++i) {
      IMessageFilterUI* f = m_filters[i];
      bool handled = false;
      LRESULT r = f->MessageHandler(msg, wParam, lParam, handled);
      if (handled) {
        res = r;
        return true;
      }
    }
  }
  // The wake-up message drains queued work outside this function's DispatchScope, so the flush in
  // DeliverAsync can run.
  if (msg == AsyncMessage()) {
    DeliverAsync();
    res = 0;
    return true;
  }
  if (msg == WM_GETOBJECT) {
    res = GetAccessibleObject(wParam, lParam);
    return res != 0;
  }
  // Everything below runs with deletions deferred.
  DispatchScope scope(this);
  auto makeEvent = [&](EventType type, Control* c, POINT pt) {
    TEventUI e;
    e.Type = type;
    e.pSender = c;
    e.ptMouse = pt;
    e.wParam = wParam;
    e.lParam = lParam;
    e.wKeyState = static_cast<WORD>(wParam);
    e.dwTimestamp = GetTickCount();
    return e;
  };
  switch (msg) {
    case WM_PAINT:
      DoPaint();
      res = 0;
      return true;
    case WM_PRINTCLIENT:
      PaintTo(reinterpret_cast<HDC>(wParam));
      res = 0;
      return true;
    case WM_ERASEBKGND:
      res = 1;
      return true;
    case WM_SIZE:
      if (m_root) {
        m_updateNeeded = true;
        Invalidate();
      }
      // Layout is redone at the next paint; returning false lets the host handle WM_SIZE too.
      return false;
    case WM_TIMER:
      // Only timers set through SetTimer are consumed; others go to the host.
      for (auto& t : m_timers)
        if (t.winId == wParam) {
          FireTimers(wParam);
          res = 0;
          return true;
        }
      return false;
    case WM_MOUSEMOVE: {
      // Asks for one WM_MOUSELEAVE; tracking restarts on the next move after it arrives.
      if (!m_mouseTracking) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hwnd, 0};
        TrackMouseEvent(&tme);
        m_mouseTracking = true;
      }
      POINT pt = PointFromLParam(lParam);
      // While a button is held, moves go to the pressed control and the hot control stays.
      if (m_click) {
        TEventUI e = makeEvent(EventType::MouseMove, m_click, pt);
        m_click->Event(e);
      } else {
        Control* c = FindControl(pt);
        SetHot(c, pt);
        if (c) {
          TEventUI e = makeEvent(EventType::MouseMove, c, pt);
          c->Event(e);
        }
      }
      return false;
    }
    case WM_MOUSELEAVE:
      m_mouseTracking = false;
      // The hot control is kept while a button is held.
      if (!m_click) SetHot(nullptr, POINT{-1, -1});
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt = PointFromLParam(lParam);
      Control* c = FindControl(pt);
      // Clicking empty space clears the focus.
      if (!c) {
        SetFocus(nullptr);
        return false;
      }
      {
        // Moving the focus raises notifications whose handlers may remove c.
        WatchControl watch(this, &c);
        // A non-focusable control takes the focus only away from an Edit; otherwise focus stays.
        if (IsFocusable(c)) SetFocus(c);
        else if (m_focus && m_focus->GetInterface(L"Edit")) SetFocus(nullptr);
      }
      // A focus handler removed the clicked control: the click is swallowed.
      if (!c) {
        res = 0;
        return true;
      }
      m_click = c;
      // Capture makes the button-up reach the pressed control even outside the window.
      SetCapture();
      TEventUI e = makeEvent(msg == WM_LBUTTONDOWN ? EventType::ButtonDown : EventType::DoubleClick, c, pt);
      c->Event(e);
      res = 0;
      return true;
    }
    case WM_LBUTTONUP: {
      POINT pt = PointFromLParam(lParam);
      ReleaseCapture();
      Control* c = m_click;
      m_click = nullptr;
      if (!c) return false;
      TEventUI e = makeEvent(EventType::ButtonUp, c, pt);
      c->Event(e);
      // The hot control may have changed while the button was held.
      SetHot(FindControl(pt), pt);
      res = 0;
      return true;
    }
    case WM_RBUTTONDOWN: {
      POINT pt = PointFromLParam(lParam);
      Control* c = FindControl(pt);
      // Returns false so the host still handles the button.
      if (!c) return false;
      TEventUI e = makeEvent(EventType::RButtonDown, c, pt);
      c->Event(e);
      return false;
    }
    case WM_CONTEXTMENU: {
      POINT pt = PointFromLParam(lParam);
      Control* c = nullptr;
      // -1 means the menu key or Shift+F10: the focused control is used, at its bottom-left corner
      // in client coordinates.
      if (lParam == -1) {
        c = m_focus;
        if (c) pt = POINT{c->GetPos().left, c->GetPos().bottom};
      } else {
        ScreenToClient(m_hwnd, &pt);
        c = FindControl(pt);
      }
      if (!c) return false;
      TEventUI e = makeEvent(EventType::ContextMenu, c, pt);
      // The client point travels packed in wParam.
      e.wParam = MAKEWPARAM(pt.x, pt.y);
      e.lParam = 0;
      c->Event(e);
      res = 0;
      return true;
    }
    case WM_MOUSEWHEEL: {
      POINT pt = PointFromLParam(lParam);
      // Wheel positions arrive in screen coordinates.
      ScreenToClient(m_hwnd, &pt);
      Control* c = FindControl(pt);
      // Over no control the wheel goes to the focused one.
      if (!c) c = m_focus;
      if (!c) return false;
      int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      TEventUI e = makeEvent(EventType::ScrollWheel, c, pt);
      // Only the sign is kept: 120 and 360 both give one SB_LINEUP, -120 gives SB_LINEDOWN.
      e.wParam = MAKEWPARAM(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      e.lParam = lParam;
      c->Event(e);
      res = 0;
      return true;
    }
    case WM_SETCURSOR: {
      // Only the client area; borders and caption keep default cursors.
      if (LOWORD(lParam) != HTCLIENT) return false;
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(m_hwnd, &pt);
      Control* c = FindControl(pt);
      if (!c) return false;
      TEventUI e = makeEvent(EventType::SetCursor, c, pt);
      c->Event(e);
      // TRUE tells Windows the cursor is set.
      res = TRUE;
      return true;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
      // Keys go only to the focused control; without one the host handles them.
      if (!m_focus) return false;
      TEventUI e = makeEvent(msg == WM_KEYDOWN ? EventType::KeyDown : msg == WM_KEYUP ? EventType::KeyUp : EventType::Char,
                             m_focus, POINT{});
      // The key code or character is narrowed to TCHAR.
      e.chKey = static_cast<TCHAR>(wParam);
      m_focus->Event(e);
      res = 0;
      return true;
    }
    case WM_COMMAND: {
      HWND child = reinterpret_cast<HWND>(lParam);
      auto it = m_nativeEdits.find(child);
      // Only edits registered through RegisterNativeEdit are handled; their text changes become a
      // synchronous "textchanged".
      if (it == m_nativeEdits.end()) return false;
      if (HIWORD(wParam) == EN_CHANGE) SendNotify(it->second, L"textchanged");
      res = 0;
      return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      auto it = m_nativeEdits.find(reinterpret_cast<HWND>(lParam));
      if (it == m_nativeEdits.end()) return false;
      auto* edit = static_cast<Edit*>(it->second->GetInterface(L"Edit"));
      if (!edit) return false;
      // The returned value is the brush Windows paints the native edit's background with.
      res = reinterpret_cast<LRESULT>(edit->OnCtlColor(reinterpret_cast<HDC>(wParam)));
      return true;
    }
    case WM_SETFOCUS:
      // Returning to the window re-announces the focused control to accessibility clients; edits
      // announce their own.
      if (m_focus && !m_focus->GetInterface(L"Edit")) NotifyAccessible(EVENT_OBJECT_FOCUS, GetAccessibleFocus());
      return false;
    case WM_KILLFOCUS:
      // Releases a pressed button when another window takes the focus.
      if (m_click) {
        // The pressed control gets no ButtonUp; the press is dropped.
        ReleaseCapture();
        m_click = nullptr;
      }
      return false;
    case WM_DESTROY:
      // Timers and the accessibility bridge are ended while the window still exists.
      for (auto& t : m_timers) ::KillTimer(m_hwnd, t.winId);
      m_timers.clear();
      // Objects clients still hold fail from now on.
      if (m_access) m_access->Detach();
      m_accActions.clear();
      m_accReordered.clear();
      return false;
    default:
      return false;
  }
}

}  // namespace skinkit

namespace skinkit {

// ---- Accessibility ------------------------------------------------------------
AccessBridge& PaintManager::Access() {
  // Created on first use, for the current window handle.
  if (!m_access) m_access = std::make_shared<AccessBridge>(this, m_hwnd);
  return *m_access;
}

LRESULT PaintManager::GetAccessibleObject(WPARAM wParam, LPARAM lParam) {
  // Only the client object is served; lParam is narrowed to 32 bits and sign-extended first, since
  // on 64-bit it may arrive zero-extended while OBJID_CLIENT is negative.
  if (!m_hwnd || m_destroying || static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT) return 0;
  Access();
  return ServeClientObject(m_access, wParam);
}

void PaintManager::NotifyAccessible(DWORD event, Control* control) {
  // Nothing is raised for a hidden window or during destruction.
  if (!m_hwnd || m_destroying || !IsWindowVisible(m_hwnd)) return;
  if (control && event == EVENT_OBJECT_REORDER) {
    // Rows usually change in batches (cleared, then filled): one event after.
    if (std::find(m_accReordered.begin(), m_accReordered.end(), control) == m_accReordered.end()) {
      m_accReordered.push_back(control);
      PostMessageW(m_hwnd, AsyncMessage(), 0, 0);
    }
    return;
  }
  if (control && (event == EVENT_OBJECT_SHOW || event == EVENT_OBJECT_HIDE) &&
      !DescribeControl(this, control).exposed) {
    // An arranging container is no object of its own: what it holds came or
    // went under its exposed parent.
    Control* parent = AccessibleParentOf(this, control);
    // Child ids are the bridge's ids negated; with no exposed parent the event names the client
    // object itself.
    NotifyWinEvent(EVENT_OBJECT_REORDER, m_hwnd, OBJID_CLIENT, parent ? -Access().IdOf(parent) : CHILDID_SELF);
    return;
  }
  NotifyWinEvent(event, m_hwnd, OBJID_CLIENT, control ? -Access().IdOf(control) : CHILDID_SELF);
}

void PaintManager::QueueDefaultAction(Control* control) {
  if (!m_hwnd || !control) return;
  // Runs later from the posted message rather than inside the caller; duplicates are kept.
  m_accActions.push_back(control);
  PostMessageW(m_hwnd, AsyncMessage(), 0, 0);
}

void PaintManager::DeliverAccessible() {
  std::vector<Control*> reordered;
  reordered.swap(m_accReordered);
  // Coalesced reorder events go out first.
  for (Control* list : reordered) NotifyWinEvent(EVENT_OBJECT_REORDER, m_hwnd, OBJID_CLIENT, -Access().IdOf(list));
  DispatchScope scope(this);
  // One at a time from the queue: an action's handlers may remove the
  // targets of later ones (removal takes them out of the queue).
  while (!m_accActions.empty()) {
    Control* c = m_accActions.front();
    // Taken off the queue before running, so removal during the action finds it gone.
    m_accActions.erase(m_accActions.begin());
    WatchControl watch(this, &c);
    // Runs only if the control was not removed meanwhile.
    if (c) RunDefaultAction(this, c);
  }
}

Control* PaintManager::GetAccessibleFocus() const {
  if (!m_focus) return nullptr;
  // For a list, the selected row is the accessible focus; when GetRow gives no row, the list
  // itself is.
  if (auto* list = static_cast<List*>(m_focus->GetInterface(L"List")))
    if (Control* row = list->GetRow(list->GetCurSel())) return row;
  return m_focus;
}

}  // namespace skinkit
