// Pictoscope's steps: the viewer opens with the service's sample pictures;
// every picture it asks for is fetched through fetchwell.dll and handed back;
// the tour drives it with keys, the wheel, toolbar clicks and its menu.
#include <windows.h>

#include <json/value.h>

#include "common/testing/win/clipboard.h"
#include "common/testing/win/input.h"
#include "common/testing/win/screen.h"
#include "common/testing/win/wait.h"
#include "win/components.h"
#include "win/tour.h"

namespace zqhost {

using namespace zq::test;

#ifdef ZQHOST_HAVE_PICTOSCOPE

namespace {

const wchar_t kTitle[] = L"图片查看器";

// Returns a handle only while the window with kTitle is visible, so a window that still exists but
// is hidden counts as closed for the close step and for CloseViewer.
HWND Viewer() {
  HWND w = FindWindowW(nullptr, kTitle);
  return w && IsWindowVisible(w) ? w : nullptr;
}

// A point of the window given from its left or right edge and its bottom.
POINT At(HWND w, int x, int fromBottom) {
  RECT rc;
  GetWindowRect(w, &rc);
  // A non-negative x counts from the left edge and a negative x from the right. For a window
  // spanning 100..900 across with its bottom at 700, At(w, 60, 120) gives (160, 580) and At(w,
  // -30, 25) gives (870, 675).
  return {x >= 0 ? rc.left + x : rc.right + x, rc.bottom - fromBottom};
}

// Centre x of a toolbar button: ck_preview and btn_play sit at the left, the
// six picture buttons after a flexible gap, btn_originpic after another.
int ToolX(HWND w, int slot) {
  RECT rc;
  GetWindowRect(w, &rc);
  const int width = rc.right - rc.left;
  // The result is an offset from the window's left edge, which At then adds to the left edge. For
  // a width of 800 the gap is (800 - 420) / 2 = 190. Slot 0 centres at 30 and slot 1 at 70. Slot 2
  // is 10 + 80 + 190 + 0 + 20 = 300, and slot 7 is 500.
  const int gap = (width - 20 - 400) / 2;
  if (slot < 2) return 10 + 40 * slot + 20;
  return 10 + 80 + gap + 40 * (slot - 2) + 20;
}
// The values are the slots ToolX takes. The ones after kRotateLeft count on from 2, so kSend is 7.
// Slot 1 has no name here.
enum Tool { kPreview = 0, kRotateLeft = 2, kRotateRight, kEnlarge, kMakeSmall, kDownload, kSend };

// The bars show while the pointer moves over the window and hide again when
// it rests: move towards the button in small steps, wait until the bar is
// painted, then click.
void ClickTool(HWND w, int slot) {
  const POINT p = At(w, ToolX(w, slot), 25);
  RECT rc;
  GetWindowRect(w, &rc);
  // The watched strip is the bottom 50 px of the window. Its fingerprint is taken before the
  // pointer moves, so that any later repaint of the strip ends the wait.
  const RECT bar{rc.left, rc.bottom - 50, rc.right, rc.bottom};
  const auto hidden = Fingerprint(GrabScreen(bar));
  // Seven moves, 40 ms apart. With i = 6 the pointer sits 18 px right of and 60 px above the
  // button, and with i = 0 it lands exactly on it.
  for (int i = 6; i >= 0; --i) {
    MoveTo({p.x + 3 * i, p.y - 10 * i});
    PumpFor(40);
  }
  // The result of this wait is not checked; after at most 10 s the click follows either way.
  WaitUntil([&] { return Fingerprint(GrabScreen(bar)) != hidden; }, 10000);
  PumpFor(150);
  Click(p);
  PumpFor(300);
}

// The picture area once it stopped changing: two reads 300 ms apart agree (a
// slow machine may still be painting the last step). Its fingerprint then.
unsigned long long Settled(Tour& t, const RECT& area, const std::string& what) {
  // Each check pumps for 300 ms, reads again and compares the read with the previous one. The read
  // taken at the final check is returned, and a timeout of 20 s is reported through t with what.
  unsigned long long last = Fingerprint(GrabScreen(area));
  t.WaitUntil(
      [&] {
        PumpFor(300);
        const auto now = Fingerprint(GrabScreen(area));
        const bool same = now == last;
        last = now;
        return same;
      },
      20000, what);
  return last;
}

bool IsPictureEntry(const LogEntry& e, int index) { return e.args["index"].asInt() == index; }

// Serves as the group's cleanup. It does nothing when the library is not usable, and it waits up
// to 5 s for the window to go without checking the outcome.
void CloseViewer() {
  auto& p = Loaded().pictoscope;
  if (!p.lib.usable()) return;
  p.closePictoscope();
  WaitUntil([] { return Viewer() == nullptr; }, 5000);
}

}  // namespace

// The steps are pushed in order. Later steps rely on the window and the picture left by earlier
// ones: each step looks the viewer up again and fails if it is gone.
TourGroup PictoscopeSteps() {
  TourGroup g;
  g.component = "Pictoscope";
  g.unavailable = [] { return Loaded().pictoscope.lib.problem; };
  g.cleanup = &CloseViewer;

  g.steps.push_back(
      {"Pictoscope: open the sample pictures",
       "openPictoscope gets a list of six pictures from the mock workspace service (PNG, JPEG with EXIF "
       "orientation, animated GIF, large PNG, SVG, a missing one). The viewer asks the host for the first "
       "(GetPicDataFun); the host fetches it through fetchwell.dll and answers with onGetPicData; the window "
       "sizes itself to the picture.",
       [](Tour& t) {
         auto& p = Loaded().pictoscope;
         const std::string list = PictureListForViewer(0);
         const bool ok = p.openPictoscope(list.c_str(), "");
         // Logged before the Check, so a false result is recorded even when the check fails the
         // step.
         LogExport("Pictoscope", "openPictoscope", "result", ok ? 1 : 0);
         t.Check(ok, "openPictoscope returned false");
         // The request for picture 0 is expected before its answer. The answer's size must then be
         // above zero.
         t.Expect("Pictoscope", "GetPicDataFun", "the viewer did not ask for picture 0",
                  [](const LogEntry& e) { return IsPictureEntry(e, 0); });
         const LogEntry answer = t.Expect("Pictoscope", "onGetPicData", "picture 0 was not answered",
                                          [](const LogEntry& e) { return IsPictureEntry(e, 0); });
         t.Check(answer.args["size"].asInt() > 0, "picture 0 arrived empty (is the mock service running?)");
         HWND w = nullptr;
         // w is assigned inside the predicate, so once the wait succeeds it holds the viewer's
         // handle.
         t.WaitUntil([&] { return (w = Viewer()) != nullptr; }, 15000, "the viewer window did not appear");
         PumpFor(800);
         LogExport("Pictoscope", "IsMainDlgShow", "result", p.IsMainDlgShow() ? 1 : 0);
         t.Shot(w);
       }});

  g.steps.push_back(
      {"Pictoscope: navigate",
       "The Right key shows the next picture: the JPEG is turned upright by its EXIF orientation, then the "
       "animated GIF plays. Each is asked for and answered through the host.",
       [](Tour& t) {
         HWND w = Viewer();
         t.Check(w != nullptr, "no viewer window");
         Activate(w);
         MoveTo(At(w, 60, 120));
         PressKey(VK_RIGHT);
         t.Expect("Pictoscope", "onGetPicData", "picture 1 was not answered",
                  [](const LogEntry& e) { return IsPictureEntry(e, 1); });
         PumpFor(800);
         t.Shot(Viewer());
         PressKey(VK_RIGHT);
         t.Expect("Pictoscope", "onGetPicData", "picture 2 was not answered",
                  [](const LogEntry& e) { return IsPictureEntry(e, 2); });
         PumpFor(800);
         t.Shot(Viewer());
       }});

  g.steps.push_back(
      {"Pictoscope: zoom and rotate",
       "Back on the first picture, two turns of the mouse wheel zoom in, a click on the toolbar's "
       "rotate-right button turns the picture a quarter turn.",
       [](Tour& t) {
         HWND w = Viewer();
         t.Check(w != nullptr, "no viewer window");
         // Two Left presses step back from picture 2, where navigate ended, to picture 0.
         PressKey(VK_LEFT);
         PressKey(VK_LEFT);
         PumpFor(600);
         RECT rc;
         GetWindowRect(w, &rc);
         const POINT middle{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
         MoveTo(middle);
         PumpFor(300);
         // Inset from every edge; the bottom inset of 60 px covers the 50-px strip that ClickTool
         // watches, so the bars showing do not count as a change of the picture. For a window
         // spanning 100..900 by 100..700 the area is 180..820 by 150..640.
         const RECT picture{rc.left + 80, rc.top + 50, rc.right - 80, rc.bottom - 60};
         // The baseline is taken only once the picture is still, so the next wait sees the wheel's
         // effect and not leftover painting.
         const auto before = Settled(t, picture, "the first picture kept changing");
         Wheel(middle, 1);
         Wheel(middle, 1);
         t.WaitUntil([&] { return Fingerprint(GrabScreen(picture)) != before; }, 15000,
                     "the wheel did not change the picture");
         const auto zoomed = Settled(t, picture, "the zoomed picture kept changing");
         ClickTool(w, kRotateRight);
         MoveTo({middle.x, middle.y - 20});
         t.WaitUntil([&] { return Fingerprint(GrabScreen(picture)) != zoomed; }, 15000,
                     "rotate-right did not change the picture");
         // Its fingerprint is not needed; the call only makes the shot wait until the turned
         // picture stops changing.
         Settled(t, picture, "the turned picture kept changing");
         Json::Value a;
         a["wheel"] = 2;
         a["rotate"] = "right";
         // Records in the event log what was done to the picture.
         EventLog::Get().Emit("Pictoscope", "zoomed and rotated", a);
         t.Shot(w);
       }});

  g.steps.push_back(
      {"Pictoscope: thumbnails",
       "The preview check box opens the thumbnail strip; the viewer asks for the previews it does not have yet. "
       "The SVG entry cannot be decoded and the missing picture answers 404: both show the error picture.",
       [](Tour& t) {
         HWND w = Viewer();
         t.Check(w != nullptr, "no viewer window");
         // Slot 0, the leftmost button, at 30 px from the window's left edge.
         ClickTool(w, kPreview);
         t.Expect("Pictoscope", "GetPicDataFun", "the strip did not ask for the missing picture",
                  [](const LogEntry& e) { return IsPictureEntry(e, 5); });
         // Matches any fetchwell callback with code 404, whatever request it belongs to.
         t.Expect("fetchwell", "RequestCallback", "the missing picture did not end with 404",
                  [](const LogEntry& e) { return e.args["code"].asInt() == 404; });
         t.Expect("Pictoscope", "onGetPicData", "picture 3 was not answered",
                  [](const LogEntry& e) { return IsPictureEntry(e, 3); });
         PumpFor(1000);
         t.Shot(w);
       }});

  g.steps.push_back(
      {"Pictoscope: copy",
       "Ctrl+C copies the shown picture; the clipboard then holds a bitmap and the viewer shows \"复制成功\".",
       [](Tour& t) {
         HWND w = Viewer();
         t.Check(w != nullptr, "no viewer window");
         // Emptied first so that a bitmap left on the clipboard earlier cannot satisfy the wait
         // below.
         ClearClipboard();
         Activate(w);
         PressKey('C', kCtrl);
         bool bitmap = false;
         t.WaitUntil(
             [&] {
               // Either bitmap format counts.
               bitmap = IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB);
               return bitmap;
             },
             5000, "no bitmap on the clipboard after Ctrl+C");
         Json::Value a;
         // Holds the last read, which is false if the wait timed out.
         a["bitmap"] = bitmap;
         EventLog::Get().Emit("Pictoscope", "clipboard", a);
         PumpFor(300);
         t.Shot(w);
       }});

  g.steps.push_back(
      {"Pictoscope: forward",
       "The toolbar's forward button hands the picture's description to the host (SendImageFun, with its real "
       "width and height); the host answers 1 and the viewer shows \"发送成功\".",
       [](Tour& t) {
         HWND w = Viewer();
         t.Check(w != nullptr, "no viewer window");
         // Slot 7, the last of the six picture buttons.
         ClickTool(w, kSend);
         const LogEntry e = t.Expect("Pictoscope", "SendImageFun", "forwarding did not reach the host");
         // A substring search for the quoted key in the JSON text; the JSON is not parsed and the
         // value is not checked.
         t.Check(e.args["json"].asString().find("\"width\"") != std::string::npos,
                 "the forwarded description has no width");
         PumpFor(400);
         t.Shot(w);
       }});

  g.steps.push_back(
      {"Pictoscope: add face",
       "Zoomed in, a right click on the picture opens its menu; \"添加到表情\" asks the host to store it (AddFaceFun); the "
       "host answers success and the viewer tells it to refresh its faces (NotifyUpdateCustomFaceFun).",
       [](Tour& t) {
         HWND w = Viewer();
         t.Check(w != nullptr, "no viewer window");
         PumpFor(2200);  // the previous tip fades first
         RECT rc;
         GetWindowRect(w, &rc);
         // 40 px up and left of the window's centre.
         const POINT at{(rc.left + rc.right) / 2 - 40, (rc.top + rc.bottom) / 2 - 40};
         // Zoomed beyond the window the picture takes the mouse itself (a
         // fitting picture drags the window), and the right click reaches it.
         for (int i = 0; i < 3; ++i) Wheel(at, 1);
         PumpFor(300);
         Click(at, Button::kRight, 150);
         // Clicked only once it is there: on a slow or busy machine the menu
         // takes a while to open.
         t.Check(WaitForWindow(L"SkinKitMenu", nullptr, 5000) != nullptr, "the picture's menu did not open");
         PumpFor(300);  // its first paint, for the shot
         // The menu opens with its corner at the pointer: 16 px inset, 36 px rows,
         // "添加到表情" second; its shadow adds a few pixels.
         t.Shot(VirtualScreen());
         // The y offset is 16 + 36 + 18 + 4 = 74: past the inset and the first row, to the middle
         // of the second row, plus the shadow. The click lands 60 px into the menu.
         Click({at.x + 60, at.y + 16 + 36 + 18 + 4});
         t.Expect("Pictoscope", "AddFaceFun", "the menu entry did not reach the host");
         t.Expect("Pictoscope", "NotifyUpdateCustomFaceFun", "no update notification after the answer");
         PumpFor(400);
         t.Shot(w);
       }});

  g.steps.push_back({"Pictoscope: close",
                     "closePictoscope closes the window; IsMainDlgShow then answers false.",
                     [](Tour& t) {
                       auto& p = Loaded().pictoscope;
                       // Unlike CloseViewer, this step does not check first whether the library is
                       // usable.
                       p.closePictoscope();
                       LogExport("Pictoscope", "closePictoscope", "called", 1);
                       t.WaitUntil([] { return Viewer() == nullptr; }, 10000, "the viewer did not close");
                       // Asked only after the window is gone, so the answer reflects the closed
                       // viewer.
                       const bool shown = p.IsMainDlgShow();
                       LogExport("Pictoscope", "IsMainDlgShow", "result", shown ? 1 : 0);
                       t.Check(!shown, "IsMainDlgShow is still true");
                       // The whole virtual screen is shot because there is no viewer window left
                       // to capture.
                       t.Shot(VirtualScreen());
                     }});
  return g;
}

#endif

}  // namespace zqhost
