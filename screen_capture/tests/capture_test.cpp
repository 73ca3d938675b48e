// ZenqoCapture.dll driven as the browser drives it: loaded by file name,
// started with StartScreenCapture over a known picture, operated with real
// input, and judged by what reaches the host, the clipboard and the files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "capture_host.h"

#include <commdlg.h>

using namespace zct;

namespace {

// Virtual-client rectangle -> screen rectangle.
RECT ToScreen(const RECT& r) {
  VirtualRect v = VirtualScreen();
  return RECT{r.left + v.x, r.top + v.y, r.right + v.x, r.bottom + v.y};
}
POINT ScreenPt(int x, int y) {
  VirtualRect v = VirtualScreen();
  return POINT{x + v.x, y + v.y};
}

class CaptureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(LoadApi().dll, nullptr) << "ZenqoCapture.dll not found";
    backdrop_ = new Backdrop;
    NotifyWindow();
  }
  static void TearDownTestSuite() {
    delete backdrop_;
    backdrop_ = nullptr;
  }
  void SetUp() override {
    ResetLog();
    ClearClipboard();
    // Every case starts with no capture on screen.
    if (FindWindowW(L"OttelCapture", L"OttelCapture")) {
      PostMessageW(FindWindowW(L"OttelCapture", L"OttelCapture"), WM_CLOSE, 0, 0);
      WaitCaptureGone();
    }
    SetForegroundWindow(backdrop_->hwnd());
    Pump(50);
  }
  // Starts a capture and waits until it takes input.
  void StartReady(const char* output = "", CaptureDoneCallback done = DoneCallback) {
    ASSERT_EQ(Start(output, done, NotifyWindow(), kNotifyMessage), 0);
    ASSERT_TRUE(WaitCaptureReady()) << "capture window did not come up";
  }
  // Drags out the selection between two virtual-client points.
  void Select(POINT a, POINT b) {
    Drag(ScreenPt(a.x, a.y), ScreenPt(b.x, b.y));
    ASSERT_TRUE(PumpUntil(ToolbarVisible, 5000)) << "toolbar did not show after the selection";
  }
  void FinishWithEnter() {
    Key(VK_RETURN);
    ASSERT_TRUE(WaitCaptureGone());
    ASSERT_TRUE(PumpUntil([] { return Log().callbacks > 0; }, 5000));
  }
  static Backdrop* backdrop_;
};
Backdrop* CaptureTest::backdrop_ = nullptr;

TEST_F(CaptureTest, ExportsAndAccessString) {
  const Api& api = LoadApi();
  ASSERT_NE(api.fn, nullptr);
  ASSERT_NE(api.n, nullptr);
  EXPECT_EQ(api.fn(), 42);
  EXPECT_EQ(*api.n, 0);
  ASSERT_NE(GetProcAddress(api.dll, "InitScreenCapture"), nullptr);
  EXPECT_EQ(api.autoSave(true), true);
  EXPECT_EQ(api.autoSave(false), false);

  // A wrong or missing access string starts nothing.
  std::string wrong = ZENQO_CAPTURE_ACCESS;
  wrong.back() ^= 1;
  EXPECT_EQ(api.start(wrong.c_str(), "", DoneCallback, NotifyWindow(), kNotifyMessage), -1);
  EXPECT_EQ(api.start(nullptr, "", DoneCallback, nullptr, 0), -1);
  EXPECT_EQ(api.start((std::string(ZENQO_CAPTURE_ACCESS) + "x").c_str(), "", DoneCallback, nullptr, 0), -1);
  Pump(300);
  EXPECT_EQ(FindWindowW(L"OttelCapture", L"OttelCapture"), nullptr);
}

// How the region is chosen, and what the output then holds: exactly the
// frozen screen's pixels of the region.
struct SelectCase {
  const char* name;
  void (*gesture)();
  RECT expected;  // virtual-client coordinates
};

void DragDownRight() { Drag(ScreenPt(500, 120), ScreenPt(820, 330)); }
void DragUpLeft() { Drag(ScreenPt(820, 330), ScreenPt(500, 120)); }
void ClickChild() { Click(ScreenPt(680, 230).x, ScreenPt(680, 230).y); }
void ClickTopWindow() { Click(ScreenPt(900, 500).x, ScreenPt(900, 500).y); }
void NudgeWithArrows() {
  Drag(ScreenPt(500, 120), ScreenPt(820, 330));
  PumpUntil(ToolbarVisible, 3000);
  for (WORD k : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_LEFT, VK_UP, VK_DOWN}) Key(k);
}
void MoveInside() {
  Drag(ScreenPt(500, 120), ScreenPt(820, 330));
  PumpUntil(ToolbarVisible, 3000);
  Drag(ScreenPt(600, 200), ScreenPt(660, 240));
}
void ResizeBottomRight() {
  Drag(ScreenPt(500, 120), ScreenPt(820, 330));
  PumpUntil(ToolbarVisible, 3000);
  // The bottom-right handle sits just outside the corner.
  Drag(ScreenPt(821, 331), ScreenPt(861, 361));
}
void ResizeLeftSide() {
  Drag(ScreenPt(500, 120), ScreenPt(820, 330));
  PumpUntil(ToolbarVisible, 3000);
  // The left mid handle, moved to the right.
  Drag(ScreenPt(500, 225), ScreenPt(548, 225));
}

// With two monitors the virtual x 1024 is the primary's left edge.
void DragAcrossEdge() { Drag(ScreenPt(900, 300), ScreenPt(1200, 500)); }

TEST_F(CaptureTest, SelectionGesturesGiveExactPixels) {
  const SelectCase cases[] = {
      {"drag down-right", DragDownRight, {501, 121, 820, 330}},
      {"drag up-left", DragUpLeft, {500, 120, 821, 331}},
      {"click on a child control", ClickChild, {600, 200, 760, 260}},
      {"click on a top-level window", ClickTopWindow, {820, 420, 1020, 570}},
      {"arrow keys", NudgeWithArrows, {503, 123, 822, 332}},
      {"move inside", MoveInside, {561, 161, 880, 370}},
      {"bottom-right handle", ResizeBottomRight, {501, 121, 860, 360}},
      {"left handle", ResizeLeftSide, {549, 121, 820, 330}},
      {"across the primary monitor's left edge", DragAcrossEdge, {901, 301, 1200, 500}},
  };
  std::string out = MakeTempFolder("gestures") + "\\out.png";
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLog();
    ClearClipboard();
    DeleteFileA(out.c_str());
    StartReady(out.c_str());
    c.gesture();
    ASSERT_TRUE(PumpUntil(ToolbarVisible, 5000));
    // The toolbar sits below the selection, right edges aligned (the capture
    // thread may still be busy with the last input: wait for it).
    RECT want = ToScreen(c.expected);
    PumpUntil(
        [&] {
          RECT r = WindowRectOf(FindToolbar());
          return r.right == want.right && r.top == want.bottom + 5;
        },
        3000);
    RECT tb = WindowRectOf(FindToolbar());
    EXPECT_EQ(tb.right, want.right);
    EXPECT_EQ(tb.top, want.bottom + 5);
    EXPECT_EQ(tb.right - tb.left, 452);
    EXPECT_EQ(tb.bottom - tb.top, 44);
    FinishWithEnter();

    Picture clip = ReadClipboard();
    ASSERT_EQ(clip.w, c.expected.right - c.expected.left);
    ASSERT_EQ(clip.h, c.expected.bottom - c.expected.top);
    EXPECT_EQ(CountPatternMismatches(clip, c.expected), 0);
    Picture file = ReadImageFile(out);
    ASSERT_EQ(file.w, clip.w);
    EXPECT_EQ(CountPatternMismatches(file, c.expected), 0);
    EXPECT_EQ(Log().path, out);
    EXPECT_EQ(Log().callbacks, 1);
    EXPECT_EQ(Log().notifications, 1);
    EXPECT_TRUE(Log().notifiedBeforeCallback);
  }
}

// Every way to end a capture without output: no callback, no notification,
// and the next capture starts afresh.
struct CancelCase {
  const char* name;
  void (*act)();
};
void PressEsc() { Key(VK_ESCAPE); }
void RightClickTwice() {
  RightClick(ScreenPt(300, 300).x, ScreenPt(300, 300).y);
  // The first right click only drops the selection.
  Pump(200);
  EXPECT_NE(FindCaptureWindow(), nullptr);
  RightClick(ScreenPt(300, 300).x, ScreenPt(300, 300).y);
}
void CloseRequest() { PostMessageW(FindWindowW(L"OttelCapture", L"OttelCapture"), WM_CLOSE, 0, 0); }
void ExitButton() {
  POINT b = ToolbarButton(8);
  Click(b.x, b.y);
}
void UndoTwiceWithNothing() {
  Key('Z', true);  // nothing to undo: the selection goes
  Pump(200);
  EXPECT_NE(FindCaptureWindow(), nullptr);
  Key('Z', true);  // still nothing: the capture ends
}

TEST_F(CaptureTest, CancelEndsWithoutOutput) {
  const CancelCase cases[] = {
      {"Esc", PressEsc},
      {"right click twice", RightClickTwice},
      {"WM_CLOSE from outside", CloseRequest},
      {"exit button", ExitButton},
      {"Ctrl+Z with nothing to undo, twice", UndoTwiceWithNothing},
  };
  std::string out = MakeTempFolder("cancel") + "\\never.png";
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLog();
    StartReady(out.c_str());
    Select(POINT{200, 200}, POINT{500, 400});
    c.act();
    ASSERT_TRUE(WaitCaptureGone()) << "capture still on screen";
    Pump(300);
    EXPECT_EQ(Log().callbacks, 0);
    EXPECT_EQ(Log().notifications, 0);
    EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  // After all of them a new capture starts afresh.
  EXPECT_EQ(Start("", DoneCallback, nullptr, 0), 0);
  ASSERT_TRUE(WaitCaptureReady());
  Key(VK_ESCAPE);
  ASSERT_TRUE(WaitCaptureGone());
}

TEST_F(CaptureTest, SecondStartWhileOnScreenAndReshow) {
  StartReady("");
  // On screen: 2, and the new contract replaces the old one.
  EXPECT_EQ(Start("", OtherCallback, nullptr, 0), 2);
  // Hidden by someone else while running: shown again with 1.
  HWND w = FindCaptureWindow();
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_HIDE);
  ASSERT_TRUE(PumpUntil([w] { return !IsWindowVisible(w); }, 3000));
  EXPECT_EQ(Start("", OtherCallback, nullptr, 0), 1);
  ASSERT_TRUE(PumpUntil([w] { return IsWindowVisible(w) != FALSE; }, 3000));
  SetForegroundWindow(w);
  Pump(200);
  Select(POINT{300, 300}, POINT{400, 380});
  DoubleClick(ScreenPt(350, 340).x, ScreenPt(350, 340).y);
  ASSERT_TRUE(WaitCaptureGone());
  ASSERT_TRUE(PumpUntil([] { return g_otherCalls > 0; }, 5000));
  EXPECT_EQ(Log().callbacks, 0);  // the first callback was replaced
  EXPECT_EQ(g_otherCalls, 1);
  EXPECT_EQ(Log().path, "");
  Picture clip = ReadClipboard();
  EXPECT_EQ(clip.w, 99);
  EXPECT_EQ(CountPatternMismatches(clip, RECT{301, 301, 400, 380}), 0);
}

// Finish triggers, and an empty path with auto-save.
TEST_F(CaptureTest, FinishButtonWithAutoSaveName) {
  const Api& api = LoadApi();
  std::string folder = MakeTempFolder("auto");
  api.autoSave(true);
  api.autoSavePath(folder.c_str());
  // Text that is not UTF-8 keeps the folder.
  api.autoSavePath("\xff\xfe\xfd");
  SYSTEMTIME before;
  GetLocalTime(&before);
  StartReady("");
  Select(POINT{150, 150}, POINT{350, 260});
  POINT finish = ToolbarButton(9);
  Click(finish.x, finish.y);
  ASSERT_TRUE(WaitCaptureGone());
  ASSERT_TRUE(PumpUntil([] { return Log().callbacks > 0; }, 5000));
  api.autoSave(false);
  EXPECT_EQ(Log().path, "");  // the made-up name is not reported
  EXPECT_TRUE(Log().notifiedBeforeCallback);

  SYSTEMTIME after;
  GetLocalTime(&after);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*.png").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << "no auto-saved file";
  std::string name = fd.cFileName;
  EXPECT_FALSE(FindNextFileA(h, &fd));
  FindClose(h);
  // "Zenqo截图YYYYMMDDhhmmss.png"; a code page without those two characters
  // gets the name without them rather than one with "?" in it.
  char cjk[16] = {};
  BOOL lossy = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"\x622a\x56fe", 2, cjk, sizeof(cjk), nullptr, &lossy);
  std::string prefix = std::string("Zenqo") + (lossy ? "" : cjk);
  auto stamp = [](const SYSTEMTIME& t) {
    char b[32];
    snprintf(b, sizeof(b), "%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return std::string(b);
  };
  ASSERT_EQ(name.size(), prefix.size() + 14 + 4) << name;
  EXPECT_EQ(name.substr(0, prefix.size()), prefix);
  EXPECT_EQ(name.substr(name.size() - 4), ".png");
  std::string digits = name.substr(prefix.size(), 14);
  EXPECT_GE(digits, stamp(before));
  EXPECT_LE(digits, stamp(after));
  Picture file = ReadImageFile(folder + "\\" + name);
  ASSERT_EQ(file.w, 199);
  EXPECT_EQ(CountPatternMismatches(file, RECT{151, 151, 350, 260}), 0);
}

}  // namespace

namespace {

bool IsRed(uint32_t c) { return c == 0xFF0000; }
bool IsBlue(uint32_t c) { return c == 0x0000FF; }

// Clicks a toolbar button and waits for the toolbar to show the option row.
void PickTool(int index) {
  POINT b = ToolbarButton(index);
  Click(b.x, b.y);
  PumpUntil([] { RECT r = WindowRectOf(FindToolbar()); return r.bottom - r.top == 88 && ToolbarVisible(); }, 3000);
  // The picked button shows its selected (blue) background.
  PumpUntil(
      [index] {
        RECT r = WindowRectOf(FindToolbar());
        int x = r.left + 6 + 44 * index + 8, y = r.top + 8;
        Picture p = GrabScreen(RECT{x, y, x + 1, y + 1});
        uint32_t c = p.w ? p.At(0, 0) : 0;
        return (c & 0xFF) > ((c >> 16) & 0xFF) + 50;
      },
      3000);
  Pump(50);
}

// A point of the option row, from the toolbar's left edge.
void ClickOption(int x, int y) {
  RECT r = WindowRectOf(FindToolbar());
  Click(r.left + x, r.top + y);
  Pump(50);
}

// A drag inside the selection, as a tool stroke.
void Stroke(int x0, int y0, int x1, int y1) { Drag(ScreenPt(x0, y0), ScreenPt(x1, y1), 10); }

}  // namespace

// Shapes drawn with the tools are burnt into the output; everything else
// stays the frozen screen's pixels.
TEST_F(CaptureTest, ToolsDrawIntoTheOutput) {
  std::string out = MakeTempFolder("tools") + "\\tools.png";
  StartReady(out.c_str());
  // Hover frame over the child control, with the magnifier.
  MoveTo(ScreenPt(690, 240).x, ScreenPt(690, 240).y);
  Pump(300);
  SaveScreenArtifact(L"overlay_hover_frame");
  Select(POINT{200, 150}, POINT{700, 500});  // (201,151)-(700,500)
  MoveTo(ScreenPt(450, 300).x, ScreenPt(450, 300).y);
  Pump(300);
  SaveScreenArtifact(L"overlay_selection_toolbar_collapsed");
  RECT collapsed = WindowRectOf(FindToolbar());
  EXPECT_EQ(collapsed.right - collapsed.left, 452);
  EXPECT_EQ(collapsed.bottom - collapsed.top, 44);

  // Rectangle, red, middle size (2 px).
  PickTool(0);
  SaveScreenArtifact(L"toolbar_rectangle");
  Stroke(250, 200, 350, 280);
  // Arrow in the colour of the button "green", which is blue.
  PickTool(2);
  ClickOption(267, 75);
  SaveScreenArtifact(L"toolbar_arrow_green");
  Stroke(400, 200, 600, 200);
  // Brush, big (6 px).
  PickTool(3);
  ClickOption(98, 66);
  SaveScreenArtifact(L"toolbar_brush_big");
  Stroke(400, 350, 600, 350);
  // Mosaic across a band of the picture.
  PickTool(4);
  SaveScreenArtifact(L"toolbar_mosaic");
  Stroke(250, 400, 350, 400);
  // A rectangle taken back with Ctrl+Z.
  PickTool(0);
  Stroke(600, 420, 680, 480);
  Key('Z', true);
  // The ellipse tool's options, for the picture only.
  PickTool(1);
  SaveScreenArtifact(L"toolbar_circle");
  // Text: a box opens at the click, typing fills it; finish commits it.
  PickTool(5);
  SaveScreenArtifact(L"toolbar_text");
  Click(ScreenPt(450, 420).x, ScreenPt(450, 420).y);
  Pump(200);
  TypeText(L"ZqW");
  Pump(200);
  SaveScreenArtifact(L"overlay_text_box");
  POINT finish = ToolbarButton(9);
  Click(finish.x, finish.y);
  ASSERT_TRUE(WaitCaptureGone());
  ASSERT_TRUE(PumpUntil([] { return Log().callbacks > 0; }, 5000));

  const RECT sel{201, 151, 700, 500};
  Picture clip = ReadClipboard();
  ASSERT_EQ(clip.w, 499);
  ASSERT_EQ(clip.h, 349);
  Picture file = ReadImageFile(out);
  ASSERT_EQ(file.w, clip.w);
  ASSERT_EQ(file.h, clip.h);
  EXPECT_EQ(file.px, clip.px);
  SaveArtifact(clip, L"output_tools");
  auto at = [&](int x, int y) { return clip.At(x - sel.left, y - sel.top); };

  // Rectangle outline: the two pixel columns the 2 px pen covers.
  for (int x : {249, 250, 349, 350}) EXPECT_TRUE(IsRed(at(x, 240))) << x;
  EXPECT_EQ(at(300, 240), PatternAt(300, 240));
  // Arrow shaft in blue.
  for (int x : {420, 450, 500}) EXPECT_TRUE(IsBlue(at(x, 200))) << x;
  // Brush, 6 px wide.
  for (int y : {348, 350, 352}) EXPECT_TRUE(IsRed(at(500, y))) << y;
  EXPECT_EQ(at(500, 358), PatternAt(500, 358));
  // Mosaic: the picture under the stroke is replaced by cells of one colour.
  EXPECT_NE(at(300, 405), PatternAt(300, 405));
  EXPECT_EQ(at(289, 405), at(290, 406));  // one cell: 288..305
  EXPECT_EQ(at(300, 440), PatternAt(300, 440));
  // The undone rectangle left nothing.
  for (int x : {599, 600, 640, 679, 680}) EXPECT_EQ(at(x, 450), PatternAt(x, 450)) << x;
  EXPECT_EQ(at(640, 419), PatternAt(640, 419));
  // Text in red somewhere in its box.
  bool redText = false;
  for (int y = 420; y < 450 && !redText; ++y)
    for (int x = 450; x < 490 && !redText; ++x) {
      uint32_t c = at(x, y);
      redText = ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
    }
  EXPECT_TRUE(redText);
  // Far from every shape: the frozen screen exactly.
  EXPECT_EQ(CountPatternMismatches(clip, sel, [](int x, int y) { return !(x > 620 || y < 190 || (x < 240 && y > 300)); }), 0);
}

TEST_F(CaptureTest, SaveThroughTheSaveDialog) {
  std::string folder = MakeTempFolder("saveas");
  std::string path = folder + "\\shot.jpg";
  StartReady("");
  Select(POINT{300, 200}, POINT{620, 420});
  POINT save = ToolbarButton(7);
  Click(save.x, save.y);
  HWND dlg = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    dlg = FindWindowW(L"#32770", nullptr);
    return dlg && IsWindowVisible(dlg);
  }, 10000)) << "no save dialog";
  Pump(300);
  SaveScreenArtifact(L"save_dialog");
  HWND name = GetDlgItem(dlg, 0x47c);  // the file name box
  if (name) {
    HWND edit = FindWindowExW(name, nullptr, L"Edit", nullptr);
    if (edit) name = edit;
  } else {
    name = GetDlgItem(dlg, 0x480);
  }
  ASSERT_NE(name, nullptr);
  // The suggested name is a capture name.
  char suggested[MAX_PATH] = {};
  GetWindowTextA(name, suggested, MAX_PATH);
  EXPECT_EQ(std::string(suggested).substr(0, 5), "Zenqo");
  SetWindowTextA(name, path.c_str());
  PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitCaptureGone(10000));
  ASSERT_TRUE(PumpUntil([] { return Log().callbacks > 0; }, 5000));
  EXPECT_EQ(Log().path, path);
  Picture jpg = ReadImageFile(path);
  EXPECT_EQ(jpg.w, 319);
  EXPECT_EQ(jpg.h, 219);
  // JPEG, so only roughly the picture: compare one pixel with a tolerance.
  if (jpg.w == 319) {
    uint32_t got = jpg.At(150, 100), want = PatternAt(451, 301);
    for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 60);
  }

  // The next dialog opens in that folder; cancelling it keeps the capture.
  ResetLog();
  StartReady("");
  Select(POINT{300, 200}, POINT{620, 420});
  Key('S', true);
  ASSERT_TRUE(PumpUntil([&] {
    dlg = FindWindowW(L"#32770", nullptr);
    return dlg && IsWindowVisible(dlg);
  }, 10000));
  Pump(300);
  char current[MAX_PATH] = {};
  SendMessageA(dlg, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(current));
  EXPECT_EQ(_stricmp(current, folder.c_str()), 0) << current;
  PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg) || !IsWindowVisible(dlg); }, 5000));
  Pump(300);
  EXPECT_NE(FindCaptureWindow(), nullptr);
  EXPECT_EQ(Log().callbacks, 0);
  Key(VK_ESCAPE);
  ASSERT_TRUE(WaitCaptureGone());
}
