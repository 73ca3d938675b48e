// ZenqoCapture's steps: a capture started as the browser starts it, a region
// dragged with the mouse, shapes drawn with the toolbar's tools, and the
// finish button, after which the host gets the notification message and the
// completion callback and the file is on disk.
#include <windows.h>

#include <json/value.h>

#include <algorithm>

#include "common/testing/win/clipboard.h"
#include "common/testing/win/input.h"
#include "common/testing/win/screen.h"
#include "common/testing/win/wait.h"
#include "common/win/scoped.h"
#include "common/win/text_win.h"
#include "win/components.h"
#include "win/files.h"
#include "win/tour.h"

namespace zqhost {

using namespace zq::test;

#ifdef ZQHOST_HAVE_CAPTURE

namespace {

// Region chosen by the tour, in screen coordinates.
const POINT kFrom{360, 200}, kTo{880, 540};
// Toolbar buttons, 44 px wide after a 6 px inset, in this order.
enum ToolButton { kRectangle, kCircle, kArrow, kBrush, kMosaic, kText, kUndo, kSave, kExit, kFinish };

// Returns the capture window only while it is visible, so callers that wait for nullptr treat a
// hidden but still existing window as gone; the window is looked up by class alone, without a
// title.
HWND CaptureWindow() {
  HWND w = FindWindowW(L"OttelCapture", nullptr);
  return w && IsWindowVisible(w) ? w : nullptr;
}

// The skinned toolbar: a visible window owned by the capture window.
struct OwnedSearch {
  HWND owner;
  HWND found;
};

// EnumWindows callback: stops the enumeration, by returning FALSE, at the first visible top-level
// window whose owner is the capture window, skipping the owner itself. If several windows match,
// the enumeration order decides which one is stored in found.
BOOL CALLBACK FindOwned(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<OwnedSearch*>(p);
  if (w != s->owner && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == s->owner) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// Looked up again on every call instead of being cached. Returns nullptr both when no capture
// window is visible and when that window owns no visible window yet.
HWND Toolbar() {
  HWND capture = CaptureWindow();
  if (!capture) return nullptr;
  OwnedSearch s{capture, nullptr};
  EnumWindows(&FindOwned, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Button centre: x = left + 6 inset + 44 per button + 22 half-width, y = top + 22. For example,
// kFinish (9) on a toolbar whose left edge is 500 lands at 500 + 6 + 396 + 22 = 924. The 200 ms
// pump gives the tool time to switch before the next drag.
void ClickButton(HWND toolbar, int button) {
  RECT rc;
  GetWindowRect(toolbar, &rc);
  Click({rc.left + 6 + 44 * button + 22, rc.top + 22});
  PumpFor(200);
}

// The start step and the finish check both build the path here, so the name passed to
// StartScreenCapture and the one compared with the callback's path come from the same expression.
std::wstring OutputPath() { return TempFolder() + L"\\zenqo-tour\\capture.png"; }

// A desktop worth capturing: a window over the virtual screen showing a
// landscape (sky, sun, hills, a few labelled windows), so the tour's pictures
// show the dimmed screen, the bright selection and an output with content.
HWND g_scenery = nullptr;

void PaintScenery(HDC dc, const RECT& rc) {
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // Sky: a vertical gradient in bands.
  for (int y = 0; y < h; y += 4) {
    // k runs from 0 at the top to just under 255 at the bottom, and max(1, h) avoids a division by
    // zero for an empty rectangle. With h = 1080 and y = 540, k = 127, so that band is RGB(82,
    // 152, 189).
    const int k = y * 255 / std::max(1, h);
    const zq::ScopedBrush b(CreateSolidBrush(RGB(40 + k / 3, 110 + k / 3, 220 - k / 4)));
    RECT band{0, y, w, y + 4};
    FillRect(dc, &band, b);
  }
  // shape selects a solid brush and a pen of one colour and runs draw. The scoped selections are
  // destroyed before the brush and pen, in reverse order of construction, so neither is deleted
  // while it is still selected.
  auto shape = [&](COLORREF c, auto draw) {
    const zq::ScopedBrush b(CreateSolidBrush(c));
    const zq::ScopedPen p(CreatePen(PS_SOLID, 1, c));
    const zq::ScopedSelect withBrush(dc, b), withPen(dc, p);
    draw();
  };
  shape(RGB(255, 214, 80), [&] { Ellipse(dc, w * 3 / 4 - 60, h / 8, w * 3 / 4 + 60, h / 8 + 120); });
  // Both hill ellipses reach past the client rectangle (a negative left edge, bottoms at 1.5 h and
  // 1.6 h), so only their upper arcs are visible.
  shape(RGB(70, 150, 70), [&] { Ellipse(dc, -w / 4, h * 3 / 5, w * 3 / 4, h * 3 / 2); });
  shape(RGB(40, 120, 60), [&] { Ellipse(dc, w / 3, h * 2 / 3, w * 3 / 2, h * 8 / 5); });
  // Two "application windows" with titles and lines of text.
  const struct {
    RECT r;
    const wchar_t* title;
  } wins[] = {{{w / 10, h / 6, w / 10 + 420, h / 6 + 260}, L"Zenqo notes"},
              {{w / 2 - 40, h / 3, w / 2 + 380, h / 3 + 220}, L"Zenqo mail"}};
  // Transparent mode keeps TextOutW from filling a background box behind the titles and text
  // lines.
  SetBkMode(dc, TRANSPARENT);
  for (const auto& win : wins) {
    shape(RGB(250, 250, 250), [&] { Rectangle(dc, win.r.left, win.r.top, win.r.right, win.r.bottom); });
    shape(RGB(45, 90, 160), [&] { Rectangle(dc, win.r.left, win.r.top, win.r.right, win.r.top + 28); });
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutW(dc, win.r.left + 10, win.r.top + 6, win.title, lstrlenW(win.title));
    SetTextColor(dc, RGB(40, 40, 40));
    // Six lines, 30 px apart, starting 44 px below the panel's top, so the last one starts at top
    // + 194, inside both panels' heights of 220 and 260 px.
    for (int i = 0; i < 6; ++i) {
      static const wchar_t* kLines[] = {L"Meeting moved to 15:00", L"Quarterly figures attached",
                                        L"Lunch on Friday?",       L"Release notes, draft 3",
                                        L"Build 1024 is green",    L"Screenshots for the review"};
      TextOutW(dc, win.r.left + 14, win.r.top + 44 + 30 * i, kLines[i], lstrlenW(kLines[i]));
    }
  }
}

// WM_PAINT repaints the whole client rectangle. Returning 1 for WM_ERASEBKGND reports the
// background as erased, so no default fill runs before the paint.
LRESULT CALLBACK SceneryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    const zq::ScopedPaint dc(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    PaintScenery(dc, rc);
    return 0;
  }
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Creates the scenery once; while g_scenery is set, later calls return at once. The WS_POPUP
// window spans the virtual screen, and WS_EX_TOOLWINDOW keeps it off the taskbar. The 300 ms pump
// lets it paint before the capture freezes the screen.
void ShowScenery() {
  if (g_scenery) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = SceneryProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"ZenqoTourScenery";
  RegisterClassW(&wc);  // a second tour run finds it registered
  const RECT v = VirtualScreen();
  g_scenery = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"Desktop", WS_POPUP, v.left, v.top,
                              v.right - v.left, v.bottom - v.top, nullptr, nullptr, wc.hInstance, nullptr);
  // If creation fails, the capture still runs over whatever desktop is showing.
  if (!g_scenery) return;
  ShowWindow(g_scenery, SW_SHOW);
  UpdateWindow(g_scenery);
  PumpFor(300);
}

// Group cleanup: Escape asks the capture to cancel; if it is still visible after 3 s, the message
// is posted to the handle found before. The scenery is then destroyed and g_scenery cleared, so
// the next ShowScenery builds it again.
void EndCapture() {
  if (HWND w = CaptureWindow()) {
    PressKey(VK_ESCAPE);
    if (!WaitUntil([] { return CaptureWindow() == nullptr; }, 3000)) PostMessageW(w, WM_USER + 116, 0, 0);  // its close message
  }
  if (g_scenery) {
    DestroyWindow(g_scenery);
    g_scenery = nullptr;
  }
}

}  // namespace

// The four steps run in order, and each later step relies on the capture window and toolbar that
// the earlier ones left open. unavailable reports the library's load problem, and cleanup ends any
// capture that a failed step left behind.
TourGroup CaptureSteps() {
  TourGroup g;
  g.component = "ZenqoCapture";
  g.unavailable = [] { return Loaded().capture.lib.problem; };
  g.cleanup = &EndCapture;

  g.steps.push_back(
      {"ZenqoCapture: start",
       "StartScreenCapture (with the access string, an output file, the host's callback and window) freezes "
       "the screen under a dimmed full-screen window.",
       [](Tour& t) {
         auto& z = Loaded().capture;
         // The results of InitScreenCapture and SetCaptureAutoSave are only logged;
         // StartScreenCapture's result is the only one the step checks.
         LogExport("ZenqoCapture", "InitScreenCapture", "result", z.InitScreenCapture(RGB(0x66, 0xD6, 0xF6), 0, 0, 2, false));
         LogExport("ZenqoCapture", "SetCaptureAutoSave", "result", z.SetCaptureAutoSave(false) ? 1 : 0);
         // The output folder is created and the previous file deleted, so the later PNG check sees
         // only this run's file. The clipboard is emptied, so the bitmap found in the finish step
         // must come from this capture.
         MakeDirs(TempFolder() + L"\\zenqo-tour");
         DeleteFileW(OutputPath().c_str());
         ClearClipboard();
         ShowScenery();
         // The library receives the output path in the ANSI code page, while the callback's path
         // is later compared in UTF-8.
         const std::string out = zq::WideToAnsi(OutputPath());
         const int r = z.StartScreenCapture(CaptureAccess().c_str(), out.c_str(), &OnCaptureDone,
                                            Loaded().notifyWindow, kCaptureDoneMessage);
         LogExport("ZenqoCapture", "StartScreenCapture", "result", r);
         t.Check(r == 0, "StartScreenCapture returned " + std::to_string(r));
         t.WaitUntil([] { return CaptureWindow() != nullptr; }, 15000, "the capture window did not appear");
         PumpFor(1000);  // its start-up click lands first
         t.Shot(VirtualScreen());
       }});

  g.steps.push_back({"ZenqoCapture: select a region",
                     "A mouse drag selects a region: its frame, handles and size appear, and the toolbar opens "
                     "below it.",
                     [](Tour& t) {
                       t.Check(CaptureWindow() != nullptr, "no capture window");
                       // The drag from (360, 200) to (880, 540) selects a 520 x 340 region. The
                       // wait for the toolbar also confirms that the drag was taken as a
                       // selection.
                       Drag(kFrom, kTo);
                       t.WaitUntil([] { return Toolbar() != nullptr; }, 5000, "the toolbar did not appear");
                       PumpFor(300);
                       t.Shot(VirtualScreen());
                     }});

  g.steps.push_back({"ZenqoCapture: draw",
                     "With the toolbar's tools the tour draws a rectangle, an ellipse and an arrow inside the "
                     "region.",
                     [](Tour& t) {
                       HWND bar = Toolbar();
                       t.Check(bar != nullptr, "no toolbar");
                       // The compared rectangle lies 2 px inside the selection on every side, and
                       // the same rectangle is grabbed before and after drawing.
                       const RECT region{kFrom.x + 2, kFrom.y + 2, kTo.x - 2, kTo.y - 2};
                       const auto before = Fingerprint(GrabScreen(region));
                       ClickButton(bar, kRectangle);
                       Drag({kFrom.x + 40, kFrom.y + 40}, {kFrom.x + 200, kFrom.y + 150});
                       // The toolbar is looked up again before each click instead of reusing bar.
                       ClickButton(Toolbar(), kCircle);
                       Drag({kFrom.x + 240, kFrom.y + 40}, {kFrom.x + 420, kFrom.y + 160});
                       ClickButton(Toolbar(), kArrow);
                       // The arrow runs from (440, 490) at the lower left up to (800, 400).
                       Drag({kFrom.x + 80, kTo.y - 50}, {kTo.x - 80, kFrom.y + 200});
                       // The cursor is parked at (920, 620), outside the grabbed rectangle, before
                       // the second grab.
                       MoveTo({kTo.x + 40, kTo.y + 80});
                       PumpFor(300);
                       // A changed fingerprint proves only that something was drawn in the region,
                       // not which shapes were drawn.
                       t.Check(Fingerprint(GrabScreen(region)) != before, "nothing was drawn in the region");
                       Json::Value a;
                       a["elements"] = "rectangle, ellipse, arrow";
                       EventLog::Get().Emit("ZenqoCapture", "drawn", a);
                       t.Shot(VirtualScreen());
                     }});

  g.steps.push_back(
      {"ZenqoCapture: finish to a file",
       "The finish button copies the region to the clipboard and writes the file; the host window gets the "
       "notification message and the completion callback receives the output path. Below: the file written.",
       [](Tour& t) {
         HWND bar = Toolbar();
         t.Check(bar != nullptr, "no toolbar");
         ClickButton(bar, kFinish);
         // Only a notification entry whose wParam is 1 satisfies this expectation.
         t.Expect("ZenqoCapture", "notifyMessage", "no notification message",
                  [](const LogEntry& e) { return e.args["wParam"].asUInt64() == 1; });
         const LogEntry done = t.Expect("ZenqoCapture", "CaptureDoneCallback", "no completion callback");
         t.Check(done.args["path"].asString() == zq::WideToUtf8(OutputPath()),
                 "the callback named " + done.args["path"].asString());
         // The capture window must have closed before the file and the clipboard are read.
         t.WaitUntil([] { return CaptureWindow() == nullptr; }, 5000, "the capture window stayed");
         const std::string bytes = ReadBytes(OutputPath());
         // The file must be longer than 8 bytes, and bytes 1 to 3 must read "PNG", as in the PNG
         // signature; byte 0 is not compared.
         const bool png = bytes.size() > 8 && bytes.compare(1, 3, "PNG") == 0;
         // Either CF_BITMAP or CF_DIB counts, since Windows can supply one clipboard format from
         // the other.
         const bool clip = IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB);
         Json::Value a;
         a["file_bytes"] = static_cast<Json::UInt64>(bytes.size());
         a["png"] = png;
         a["clipboard_bitmap"] = clip;
         // The entry is emitted before the checks, so the log records all three values whichever
         // check fails.
         EventLog::Get().Emit("ZenqoCapture", "output", a);
         t.Check(png, "the output file is not a PNG");
         t.Check(clip, "no bitmap on the clipboard");
         t.AddPicture(OutputPath());
       }});
  return g;
}

#endif

}  // namespace zqhost
