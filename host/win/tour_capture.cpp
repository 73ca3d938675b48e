// ZenqoCapture's steps: a capture started as the browser starts it, a region
// dragged with the mouse, shapes drawn with the toolbar's tools, and the
// finish button, after which the host gets the notification message and the
// completion callback and the file is on disk.
#include <windows.h>

#include <json/value.h>

#include "common/win/text_win.h"
#include "win/components.h"
#include "win/desktop.h"
#include "win/files.h"
#include "win/tour.h"

namespace zqhost {

#ifdef ZQHOST_HAVE_CAPTURE

namespace {

// Region chosen by the tour, in screen coordinates.
const POINT kFrom{360, 200}, kTo{880, 540};
// Toolbar buttons, 44 px wide after a 6 px inset, in this order.
enum ToolButton { kRectangle, kCircle, kArrow, kBrush, kMosaic, kText, kUndo, kSave, kExit, kFinish };

HWND CaptureWindow() {
  HWND w = FindWindowW(L"OttelCapture", nullptr);
  return w && IsWindowVisible(w) ? w : nullptr;
}

// The skinned toolbar: a visible window owned by the capture window.
struct OwnedSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindOwned(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<OwnedSearch*>(p);
  if (w != s->owner && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == s->owner) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND Toolbar() {
  HWND capture = CaptureWindow();
  if (!capture) return nullptr;
  OwnedSearch s{capture, nullptr};
  EnumWindows(&FindOwned, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

void ClickButton(HWND toolbar, int button) {
  RECT rc;
  GetWindowRect(toolbar, &rc);
  Click({rc.left + 6 + 44 * button + 22, rc.top + 22});
  PumpFor(200);
}

std::wstring OutputPath() { return TempFolder() + L"\\zenqo-tour\\capture.png"; }

void EndCapture() {
  if (HWND w = CaptureWindow()) {
    PressKey(VK_ESCAPE);
    if (!PumpUntil([] { return CaptureWindow() == nullptr; }, 3000)) PostMessageW(w, WM_USER + 116, 0, 0);  // its close message
  }
}

}  // namespace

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
         LogExport("ZenqoCapture", "InitScreenCapture", "result", z.InitScreenCapture(RGB(0x66, 0xD6, 0xF6), 0, 0, 2, false));
         LogExport("ZenqoCapture", "SetCaptureAutoSave", "result", z.SetCaptureAutoSave(false) ? 1 : 0);
         MakeDirs(TempFolder() + L"\\zenqo-tour");
         DeleteFileW(OutputPath().c_str());
         if (OpenClipboard(nullptr)) {
           EmptyClipboard();
           CloseClipboard();
         }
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
                       const RECT region{kFrom.x + 2, kFrom.y + 2, kTo.x - 2, kTo.y - 2};
                       const auto before = AreaHash(region);
                       ClickButton(bar, kRectangle);
                       Drag({kFrom.x + 40, kFrom.y + 40}, {kFrom.x + 200, kFrom.y + 150});
                       ClickButton(Toolbar(), kCircle);
                       Drag({kFrom.x + 240, kFrom.y + 40}, {kFrom.x + 420, kFrom.y + 160});
                       ClickButton(Toolbar(), kArrow);
                       Drag({kFrom.x + 80, kTo.y - 50}, {kTo.x - 80, kFrom.y + 200});
                       MoveTo({kTo.x + 40, kTo.y + 80});
                       PumpFor(300);
                       t.Check(AreaHash(region) != before, "nothing was drawn in the region");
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
         t.Expect("ZenqoCapture", "notifyMessage", "no notification message",
                  [](const LogEntry& e) { return e.args["wParam"].asUInt64() == 1; });
         const LogEntry done = t.Expect("ZenqoCapture", "CaptureDoneCallback", "no completion callback");
         t.Check(done.args["path"].asString() == zq::WideToUtf8(OutputPath()),
                 "the callback named " + done.args["path"].asString());
         t.WaitUntil([] { return CaptureWindow() == nullptr; }, 5000, "the capture window stayed");
         const std::string bytes = ReadBytes(OutputPath());
         const bool png = bytes.size() > 8 && bytes.compare(1, 3, "PNG") == 0;
         const bool clip = IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB);
         Json::Value a;
         a["file_bytes"] = static_cast<Json::UInt64>(bytes.size());
         a["png"] = png;
         a["clipboard_bitmap"] = clip;
         EventLog::Get().Emit("ZenqoCapture", "output", a);
         t.Check(png, "the output file is not a PNG");
         t.Check(clip, "no bitmap on the clipboard");
         t.AddPicture(OutputPath());
       }});
  return g;
}

#endif

}  // namespace zqhost
