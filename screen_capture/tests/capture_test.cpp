// ZenqoCapture.dll driven as the browser drives it: loaded by file name,
// started with StartScreenCapture over a known picture, operated with real
// input, and judged by what reaches the host, the clipboard and the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "capture_host.h"

#include <commdlg.h>

#include "common/testing/win/msaa.h"
#include "common/win/text_win.h"

using namespace zct;
using namespace zq::test;
using zq::msaa::AccObject;

namespace {

// Virtual-client rectangle -> screen rectangle.
RECT ToScreen(const RECT& r) {
  const RECT v = VirtualScreen();
  return RECT{r.left + v.left, r.top + v.top, r.right + v.left, r.bottom + v.top};
}
POINT ScreenPt(int x, int y) {
  const RECT v = VirtualScreen();
  return POINT{x + v.left, y + v.top};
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
    PumpFor(50);
  }
  // Starts a capture and waits until it takes input. The grab is taken at
  // once, so first the host's picture must be back on the whole screen (the
  // previous overlay's area is repainted by this thread).
  void StartReady(const char* output = "", CaptureDoneCallback done = DoneCallback) {
    const RECT v = VirtualScreen();
    const int w = v.right - v.left, h = v.bottom - v.top;
    WaitUntil(
        [&] {
          Pixels p = GrabScreen(v);
          return p.w == w && CountPatternMismatches(p, RECT{0, 0, w, h}) == 0;
        },
        3000);
    ASSERT_EQ(Start(output, done, NotifyWindow(), kNotifyMessage), 0);
    ASSERT_TRUE(WaitCaptureReady()) << "capture window did not come up";
  }
  // Drags out the selection between two virtual-client points.
  void Select(POINT a, POINT b) {
    Drag(ScreenPt(a.x, a.y), ScreenPt(b.x, b.y));
    ASSERT_TRUE(WaitUntil(ToolbarVisible, 5000)) << "toolbar did not show after the selection";
  }
  void FinishWithEnter() {
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitCaptureGone());
    ASSERT_TRUE(WaitUntil([] { return Log().callbacks > 0; }, 5000));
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
  PumpFor(300);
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
void ClickChild() { Click(ScreenPt(680, 230)); }
void ClickTopWindow() { Click(ScreenPt(900, 500)); }
void NudgeWithArrows() {
  Drag(ScreenPt(500, 120), ScreenPt(820, 330));
  WaitUntil(ToolbarVisible, 3000);
  for (WORD k : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_LEFT, VK_UP, VK_DOWN}) PressKey(k);
}
void MoveInside() {
  Drag(ScreenPt(500, 120), ScreenPt(820, 330));
  WaitUntil(ToolbarVisible, 3000);
  Drag(ScreenPt(600, 200), ScreenPt(660, 240));
}
void ResizeBottomRight() {
  Drag(ScreenPt(500, 120), ScreenPt(820, 330));
  WaitUntil(ToolbarVisible, 3000);
  // The bottom-right handle sits just outside the corner.
  Drag(ScreenPt(821, 331), ScreenPt(861, 361));
}
void ResizeLeftSide() {
  Drag(ScreenPt(500, 120), ScreenPt(820, 330));
  WaitUntil(ToolbarVisible, 3000);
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
    ASSERT_TRUE(WaitUntil(ToolbarVisible, 5000));
    // The toolbar sits below the selection, right edges aligned (the capture
    // thread may still be busy with the last input: wait for it).
    RECT want = ToScreen(c.expected);
    WaitUntil(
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

    Pixels clip = ReadClipboardBitmap();
    ASSERT_EQ(clip.w, c.expected.right - c.expected.left);
    ASSERT_EQ(clip.h, c.expected.bottom - c.expected.top);
    EXPECT_EQ(CountPatternMismatches(clip, c.expected), 0);
    Pixels file = ReadImageFile(out);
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
void PressEsc() { PressKey(VK_ESCAPE); }
void RightClickTwice() {
  Click(ScreenPt(300, 300), Button::kRight);
  // The first right click only drops the selection.
  PumpFor(200);
  EXPECT_NE(FindCaptureWindow(), nullptr);
  Click(ScreenPt(300, 300), Button::kRight);
}
void CloseRequest() { PostMessageW(FindWindowW(L"OttelCapture", L"OttelCapture"), WM_CLOSE, 0, 0); }
void ExitButton() {
  POINT b = ToolbarButton(8);
  Click(b);
}
void UndoTwiceWithNothing() {
  PressKey('Z', kCtrl);  // nothing to undo: the selection goes
  PumpFor(200);
  EXPECT_NE(FindCaptureWindow(), nullptr);
  PressKey('Z', kCtrl);  // still nothing: the capture ends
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
    PumpFor(300);
    EXPECT_EQ(Log().callbacks, 0);
    EXPECT_EQ(Log().notifications, 0);
    EXPECT_EQ(GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  // After all of them a new capture starts afresh.
  EXPECT_EQ(Start("", DoneCallback, nullptr, 0), 0);
  ASSERT_TRUE(WaitCaptureReady());
  PressKey(VK_ESCAPE);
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
  ASSERT_TRUE(WaitUntil([w] { return !IsWindowVisible(w); }, 3000));
  EXPECT_EQ(Start("", OtherCallback, nullptr, 0), 1);
  ASSERT_TRUE(WaitUntil([w] { return IsWindowVisible(w) != FALSE; }, 3000));
  SetForegroundWindow(w);
  PumpFor(200);
  Select(POINT{300, 300}, POINT{400, 380});
  DoubleClick(ScreenPt(350, 340));
  ASSERT_TRUE(WaitCaptureGone());
  ASSERT_TRUE(WaitUntil([] { return g_otherCalls > 0; }, 5000));
  EXPECT_EQ(Log().callbacks, 0);  // the first callback was replaced
  EXPECT_EQ(g_otherCalls, 1);
  EXPECT_EQ(Log().path, "");
  Pixels clip = ReadClipboardBitmap();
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
  Click(finish);
  ASSERT_TRUE(WaitCaptureGone());
  ASSERT_TRUE(WaitUntil([] { return Log().callbacks > 0; }, 5000));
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
  Pixels file = ReadImageFile(folder + "\\" + name);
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
  Click(b);
  WaitUntil([] { RECT r = WindowRectOf(FindToolbar()); return r.bottom - r.top == 88 && ToolbarVisible(); }, 3000);
  // The picked button shows its selected (blue) background.
  WaitUntil(
      [index] {
        RECT r = WindowRectOf(FindToolbar());
        int x = r.left + 6 + 44 * index + 8, y = r.top + 8;
        Pixels p = GrabScreen(RECT{x, y, x + 1, y + 1});
        uint32_t c = p.w ? p.At(0, 0) : 0;
        return (c & 0xFF) > ((c >> 16) & 0xFF) + 50;
      },
      3000);
  PumpFor(50);
}

// A point of the option row, from the toolbar's left edge.
void ClickOption(int x, int y) {
  RECT r = WindowRectOf(FindToolbar());
  Click(POINT{r.left + x, r.top + y});
  PumpFor(50);
}

// A drag inside the selection, as a tool stroke.
void Stroke(int x0, int y0, int x1, int y1) { Drag(ScreenPt(x0, y0), ScreenPt(x1, y1), 10); }

std::wstring W(const char* utf8) { return zq::Utf8ToWide(utf8); }
std::string U8(const std::wstring& w) { return zq::WideToUtf8(w); }

// What a screen reader lists on the toolbar, in order.
std::vector<std::string> Names(const std::vector<AccObject>& objects) {
  std::vector<std::string> out;
  for (const AccObject& o : objects) out.push_back(U8(o.Name()));
  return out;
}

const std::vector<std::string> kToolButtons = {"矩形工具", "椭圆工具", "箭头工具", "画刷工具", "马赛克工具",
                                               "文字工具", "撤销",     "保存",     "退出",     "完成"};
const std::vector<std::string> kPenSizes = {"小号画笔", "中号画笔", "大号画笔"};
// The swatches by the colour they show, in their two rows.
const std::vector<std::string> kSwatches = {"黑色", "深灰色", "深红色", "深黄色", "深绿色", "深蓝色",
                                            "深紫色", "深青色", "白色", "灰色", "红色", "黄色",
                                            "绿色", "蓝色", "紫色", "青色"};

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

// Shapes drawn with the tools are burnt into the output; everything else
// stays the frozen screen's pixels.
TEST_F(CaptureTest, ToolsDrawIntoTheOutput) {
  std::string out = MakeTempFolder("tools") + "\\tools.png";
  StartReady(out.c_str());
  // Hover frame over the child control, with the magnifier.
  MoveTo(ScreenPt(690, 240));
  PumpFor(300);
  SaveScreenArtifact(L"overlay_hover_frame");
  Select(POINT{200, 150}, POINT{700, 500});  // (201,151)-(700,500)
  MoveTo(ScreenPt(450, 300));
  PumpFor(300);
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
  PressKey('Z', kCtrl);
  // The ellipse tool's options, for the picture only.
  PickTool(1);
  SaveScreenArtifact(L"toolbar_circle");
  // Text: a box opens at the click, typing fills it; finish commits it.
  PickTool(5);
  SaveScreenArtifact(L"toolbar_text");
  Click(ScreenPt(450, 420));
  PumpFor(200);
  TypeText(L"ZqW");
  PumpFor(200);
  SaveScreenArtifact(L"overlay_text_box");
  POINT finish = ToolbarButton(9);
  Click(finish);
  ASSERT_TRUE(WaitCaptureGone());
  ASSERT_TRUE(WaitUntil([] { return Log().callbacks > 0; }, 5000));

  const RECT sel{201, 151, 700, 500};
  Pixels clip = ReadClipboardBitmap();
  ASSERT_EQ(clip.w, 499);
  ASSERT_EQ(clip.h, 349);
  Pixels file = ReadImageFile(out);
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
  Click(save);
  HWND dlg = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    dlg = FindWindowW(L"#32770", nullptr);
    return dlg && IsWindowVisible(dlg);
  }, 10000)) << "no save dialog";
  PumpFor(300);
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
  ASSERT_TRUE(WaitUntil([] { return Log().callbacks > 0; }, 5000));
  EXPECT_EQ(Log().path, path);
  Pixels jpg = ReadImageFile(path);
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
  PressKey('S', kCtrl);
  ASSERT_TRUE(WaitUntil([&] {
    dlg = FindWindowW(L"#32770", nullptr);
    return dlg && IsWindowVisible(dlg);
  }, 10000));
  PumpFor(300);
  char current[MAX_PATH] = {};
  SendMessageA(dlg, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(current));
  EXPECT_EQ(_stricmp(current, folder.c_str()), 0) << current;
  PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dlg) || !IsWindowVisible(dlg); }, 5000));
  PumpFor(300);
  EXPECT_NE(FindCaptureWindow(), nullptr);
  EXPECT_EQ(Log().callbacks, 0);
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitCaptureGone());
}

// ---- a capture nobody can break ----------------------------------------------------

namespace {

constexpr int kNoAnswer = -100;
int g_startFromCallback = kNoAnswer;

// A host that starts the next capture from inside the completion callback.
void StartingCallback(std::string) { g_startFromCallback = Start("", DoneCallback, NotifyWindow(), kNotifyMessage); }

// A top-most window of one colour over `r` (virtual client coordinates).
HWND ShowPatch(const RECT& r, COLORREF colour) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZqCapturePatch";
    RegisterClassW(&wc);
    registered = true;
  }
  RECT s = ToScreen(r);
  HWND w = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ZqCapturePatch", L"", WS_POPUP, s.left, s.top,
                           s.right - s.left, s.bottom - s.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetClassLongPtrW(w, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(CreateSolidBrush(colour)));
  ShowWindow(w, SW_SHOWNOACTIVATE);
  UpdateWindow(w);
  int cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
  uint32_t want = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  WaitUntil([&] { Pixels p = GrabScreen(RECT{cx, cy, cx + 1, cy + 1}); return p.w == 1 && p.At(0, 0) == want; },
            5000);
  return w;
}

void AltF4() {
  INPUT in[4] = {};
  for (INPUT& i : in) i.type = INPUT_KEYBOARD;
  in[0].ki.wVk = VK_MENU;
  in[1].ki.wVk = VK_F4;
  in[2].ki.wVk = VK_F4;
  in[2].ki.dwFlags = KEYEVENTF_KEYUP;
  in[3].ki.wVk = VK_MENU;
  in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, in, sizeof(INPUT));
}

void PostToolbarClose() { PostMessageW(FindToolbar(), WM_CLOSE, 0, 0); }
void PostToolbarSysClose() { PostMessageW(FindToolbar(), WM_SYSCOMMAND, SC_CLOSE, 0); }
void AltF4OnToolbar() {
  // Activate the toolbar by its left margin, then Alt+F4 goes to it.
  RECT r = WindowRectOf(FindToolbar());
  Click(POINT{r.left + 2, r.top + 22});
  WaitUntil([] { return GetForegroundWindow() == FindToolbar(); }, 3000);
  EXPECT_EQ(GetForegroundWindow(), FindToolbar());
  AltF4();
}

// A mosaic cell over pure green: the veil lifts red and blue to 0x32.
bool IsVeiledGreen(uint32_t c) { return (c >> 16) == 0x32 && (c & 0xFF) == 0x32 && ((c >> 8) & 0xFF) > 0xF0; }
bool IsStrongRed(uint32_t c) { return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80; }

uint32_t ScreenPixel(int vx, int vy) {
  POINT p = ScreenPt(vx, vy);
  Pixels pic = GrabScreen(RECT{p.x, p.y, p.x + 1, p.y + 1});
  return pic.w == 1 ? pic.At(0, 0) : 0xFFFFFFFF;
}

}  // namespace

// Each capture owns its window: a capture started from the completion
// callback works, and so does every one of many quick start/Esc cycles.
TEST_F(CaptureTest, StartFromTheCallbackAndManyCycles) {
  g_startFromCallback = kNoAnswer;
  StartReady("", StartingCallback);
  Select(POINT{200, 200}, POINT{400, 300});
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([] { return g_startFromCallback != kNoAnswer; }, 10000));
  EXPECT_EQ(g_startFromCallback, ZENQO_CAPTURE_STARTED);
  ASSERT_TRUE(WaitCaptureReady()) << "the capture started from the callback never took input";
  // It paints, takes a selection and finishes into the host that started it.
  // (Its grab was taken at once, while the host may still be repainting
  // what the first overlay covered: only the size is sure.)
  Select(POINT{300, 250}, POINT{420, 330});
  FinishWithEnter();
  Pixels clip = ReadClipboardBitmap();
  EXPECT_EQ(clip.w, 119);
  EXPECT_EQ(clip.h, 79);
  EXPECT_EQ(Log().notifications, 2);  // one for each capture
  EXPECT_EQ(Log().callbacks, 1);      // the first one's callback was StartingCallback

  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(Start("", DoneCallback, nullptr, 0), ZENQO_CAPTURE_STARTED);
    ASSERT_TRUE(WaitCaptureReady());
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitCaptureGone());
  }
}

// Closing the toolbar by itself ends the capture like a cancel: nothing of
// it is left, nothing reaches the host, and the next capture is fresh.
TEST_F(CaptureTest, ClosingTheToolbarCancels) {
  const CancelCase cases[] = {
      {"WM_CLOSE to the toolbar", PostToolbarClose},
      {"SC_CLOSE to the toolbar", PostToolbarSysClose},
      {"Alt+F4 on the toolbar", AltF4OnToolbar},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLog();
    StartReady("");
    Select(POINT{200, 200}, POINT{500, 400});
    c.act();
    ASSERT_TRUE(WaitCaptureGone()) << "capture still on screen";
    EXPECT_FALSE(WaitUntil([] { return FindWindowW(L"KelvraGUI", nullptr) != nullptr && FindToolbar(); }, 300));
    EXPECT_EQ(Log().callbacks, 0);
    EXPECT_EQ(Log().notifications, 0);
  }
  StartReady("");
  Select(POINT{200, 200}, POINT{300, 260});
  FinishWithEnter();
  EXPECT_EQ(ReadClipboardBitmap().w, 99);
}

// Posted by another process, the library's own message numbers (and the
// host's WM_APP range) with made-up values neither crash nor hang the host.
TEST(ForgeHelper, DISABLED_PostForgedMessages) {
  char text[32] = {};
  ASSERT_GT(GetEnvironmentVariableA("ZQ_FORGE_CAPTURE", text, sizeof(text)), 0u);
  HWND capture = reinterpret_cast<HWND>(static_cast<uintptr_t>(_strtoui64(text, nullptr, 16)));
  GetEnvironmentVariableA("ZQ_FORGE_TOOLBAR", text, sizeof(text));
  HWND toolbar = reinterpret_cast<HWND>(static_cast<uintptr_t>(_strtoui64(text, nullptr, 16)));
  const WPARAM values[] = {0, 1, static_cast<WPARAM>(-1), static_cast<WPARAM>(0xDEADBEEF), 0x10};
  // The messages that end the capture come last, so every other one is seen.
  const UINT keep[] = {1135, 1137, 1138, 1141, 1143, 1144, 1145, 1146, WM_APP, WM_APP + 1, WM_APP + 77};
  for (WPARAM v : values)
    for (UINT m : keep) {
      PostMessageW(capture, m, v, static_cast<LPARAM>(v));
      for (UINT t = 1135; t <= 1146; ++t) PostMessageW(toolbar, t, v, static_cast<LPARAM>(v));
    }
  for (UINT m : {1136u, 1142u, 1139u, 1140u}) PostMessageW(capture, m, values[3], static_cast<LPARAM>(values[3]));
}

TEST_F(CaptureTest, ForgedMessagesFromAnotherProcess) {
  StartReady("");
  Select(POINT{200, 200}, POINT{500, 400});
  HWND capture = FindCaptureWindow(), toolbar = FindToolbar();
  ASSERT_NE(capture, nullptr);
  char text[32];
  snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(capture)));
  SetEnvironmentVariableA("ZQ_FORGE_CAPTURE", text);
  snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(toolbar)));
  SetEnvironmentVariableA("ZQ_FORGE_TOOLBAR", text);
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring cmd = L"\"" + std::wstring(exe) +
                     L"\" --gtest_also_run_disabled_tests --gtest_filter=ForgeHelper.DISABLED_PostForgedMessages";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_TRUE(WaitUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 60000));
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u) << "the forging process failed";
  // The last forged messages end the capture; until then it answered.
  ASSERT_TRUE(WaitCaptureGone(20000)) << "the capture hangs";
  // And the library still works.
  ResetLog();
  StartReady("");
  Select(POINT{200, 200}, POINT{300, 260});
  FinishWithEnter();
  EXPECT_EQ(ReadClipboardBitmap().w, 99);
}

// Shown again over a new grab, the capture draws from the new pixels only:
// the mosaic's samples and the magnifier follow the new screen.
TEST_F(CaptureTest, ReshowUsesTheNewScreen) {
  StartReady("");
  Select(POINT{200, 200}, POINT{600, 500});
  PickTool(4);
  Stroke(250, 460, 350, 460);  // the mosaic reads the first grab
  ASSERT_TRUE(WaitUntil([] { return ScreenPixel(300, 465) != PatternAt(300, 465); }, 3000));
  PressKey('Z', kCtrl);
  ASSERT_TRUE(WaitUntil([] { return ScreenPixel(300, 465) == PatternAt(300, 465); }, 3000));
  HWND w = FindCaptureWindow();
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_HIDE);
  ASSERT_TRUE(WaitUntil([w] { return !IsWindowVisible(w); }, 3000));
  HWND patch = ShowPatch(RECT{300, 300, 500, 420}, RGB(0, 0xFF, 0));
  EXPECT_EQ(Start("", DoneCallback, NotifyWindow(), kNotifyMessage), ZENQO_CAPTURE_SHOWN_AGAIN);
  ASSERT_TRUE(WaitUntil([w] { return IsWindowVisible(w) != FALSE; }, 3000));
  ASSERT_TRUE(WaitUntil([w] { return GetForegroundWindow() == w; }, 3000));
  ASSERT_TRUE(ToolbarVisible());
  // The overlay is back on top: the screen outside the selection is dimmed.
  EXPECT_TRUE(WaitUntil([] { return ScreenPixel(100, 100) != PatternAt(100, 100); }, 3000));
  SaveScreenArtifact(L"overlay_reshow");
  // The mosaic drawn now, inside the green patch, is green on screen.
  Stroke(360, 360, 440, 360);
  MoveTo(ScreenPt(700, 600));
  EXPECT_TRUE(WaitUntil([] { return IsVeiledGreen(ScreenPixel(400, 360)); }, 3000))
      << std::hex << ScreenPixel(400, 360);
  SaveScreenArtifact(L"overlay_reshow_mosaic");
  FinishWithEnter();
  DestroyWindow(patch);
  Pixels clip = ReadClipboardBitmap();
  ASSERT_EQ(clip.w, 399);
  EXPECT_TRUE(IsVeiledGreen(clip.At(400 - 201, 360 - 201))) << std::hex << clip.At(400 - 201, 360 - 201);
}

// What the host hears when an output fails: a file it is told of exists;
// the clipboard is filled whatever happens to the file.
TEST_F(CaptureTest, OutputFailurePaths) {
  std::string folder = MakeTempFolder("failures");
  struct Case {
    const char* name;
    std::string path;
    bool holdClipboard;
    bool fileWritten;
  } cases[] = {
      {"missing folder", folder + "\\no such folder\\shot.png", false, false},
      {"unknown extension", folder + "\\shot.xyz", false, false},
      {"busy clipboard", folder + "\\busy.png", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLog();
    ClearClipboard();
    StartReady(c.path.c_str());
    Select(POINT{300, 200}, POINT{400, 280});
    if (c.holdClipboard) {
      ASSERT_TRUE(OpenClipboard(NotifyWindow()));
    }
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitCaptureGone());
    ASSERT_TRUE(WaitUntil([] { return Log().callbacks > 0; }, 5000));
    if (c.holdClipboard) CloseClipboard();
    EXPECT_EQ(Log().notifications, 1);
    EXPECT_EQ(Log().path, c.fileWritten ? c.path : std::string());
    EXPECT_EQ(GetFileAttributesA(c.path.c_str()) != INVALID_FILE_ATTRIBUTES, c.fileWritten);
    Pixels clip = ReadClipboardBitmap();
    if (c.holdClipboard) {
      EXPECT_EQ(clip.w, 0) << "the clipboard was held by another program";
      Pixels file = ReadImageFile(c.path);
      ASSERT_EQ(file.w, 99);
      EXPECT_EQ(CountPatternMismatches(file, RECT{301, 201, 400, 280}), 0);
    } else {
      ASSERT_EQ(clip.w, 99);
      EXPECT_EQ(CountPatternMismatches(clip, RECT{301, 201, 400, 280}), 0);
    }
  }
}

// The cursor over a handle shows the direction of the place it is drawn at,
// also when the selection was dragged out backwards.
TEST_F(CaptureTest, HandleCursorsOfAnInvertedSelection) {
  const Api& api = LoadApi();
  HCURSOR nwse = LoadCursorW(api.dll, MAKEINTRESOURCEW(135)), nesw = LoadCursorW(api.dll, MAKEINTRESOURCEW(134));
  ASSERT_NE(nwse, nullptr);
  ASSERT_NE(nwse, nesw);

  struct Case {
    const char* name;
    POINT from, to;
  } drags[] = {
      {"up-left", {820, 330}, {500, 120}},
      {"down-left", {820, 120}, {500, 330}},
      {"up-right", {500, 330}, {820, 120}},
  };
  for (const Case& c : drags) {
    SCOPED_TRACE(c.name);
    StartReady("");
    Drag(ScreenPt(c.from.x, c.from.y), ScreenPt(c.to.x, c.to.y));
    ASSERT_TRUE(WaitUntil(ToolbarVisible, 5000));
    RECT sel{std::min(c.from.x, c.to.x), std::min(c.from.y, c.to.y), std::max(c.from.x, c.to.x),
             std::max(c.from.y, c.to.y)};
    // The handles sit across the frame's corners.
    struct Corner {
      int x, y;
      HCURSOR want;
    } corners[] = {{sel.left - 1, sel.top - 1, nwse}, {sel.right + 1, sel.top - 1, nesw},
                   {sel.right + 1, sel.bottom + 1, nwse}, {sel.left - 1, sel.bottom + 1, nesw}};
    for (const Corner& k : corners) {
      SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
      MoveTo(ScreenPt(k.x, k.y));
      CURSORINFO ci{};
      ci.cbSize = sizeof(ci);
      EXPECT_TRUE(WaitUntil([&] { return GetCursorInfo(&ci) && ci.hCursor == k.want; }, 3000))
          << ci.hCursor << " want " << k.want;
    }
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitCaptureGone());
  }
}

// ---- what the tools make, pixel by pixel --------------------------------------------

// The ellipse tool draws the ellipse inscribed in the dragged rectangle, and
// a mosaic drawn later pixelates the shapes under it.
TEST_F(CaptureTest, EllipseAndMosaicOverAShape) {
  StartReady("");
  Select(POINT{200, 150}, POINT{700, 500});  // (201,151)-(700,500)
  PickTool(1);
  Stroke(250, 200, 350, 280);
  PickTool(0);
  Stroke(450, 200, 550, 280);
  PickTool(4);
  Stroke(430, 240, 470, 240);  // across the rectangle's left side
  FinishWithEnter();
  const RECT sel{201, 151, 700, 500};
  Pixels clip = ReadClipboardBitmap();
  ASSERT_EQ(clip.w, 499);
  SaveArtifact(clip, L"output_ellipse_mosaic");
  auto at = [&](int x, int y) { return clip.At(x - sel.left, y - sel.top); };
  auto redNear = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (IsStrongRed(at(x + dx, y + dy))) return true;
    return false;
  };
  // The ellipse touches the middle of each side of its rectangle...
  EXPECT_TRUE(redNear(250, 240));
  EXPECT_TRUE(redNear(350, 240));
  EXPECT_TRUE(redNear(300, 200));
  EXPECT_TRUE(redNear(300, 280));
  // ...and leaves its corners and its inside alone.
  for (POINT p : {POINT{252, 202}, POINT{348, 202}, POINT{252, 278}, POINT{348, 278}, POINT{300, 240}})
    EXPECT_EQ(at(p.x, p.y), PatternAt(p.x, p.y)) << p.x << "," << p.y;
  // The rectangle's left side is red above the mosaic and pixelated under it.
  EXPECT_TRUE(IsRed(at(450, 220)));
  EXPECT_FALSE(IsRed(at(450, 246)));
  EXPECT_NE(at(440, 246), PatternAt(440, 246));
}

// The blur slider (laid out at its full width) picks the mosaic's cell size:
// its left end, middle and right end give cells of 10, 20 and 35 pixels.
TEST_F(CaptureTest, MosaicSliderSetsTheCellSize) {
  struct Case {
    const char* name;
    int sliderX;  // from the toolbar's left edge
    int cell;
  } cases[] = {{"left end", 203, 10}, {"middle", 306, 20}, {"right end", 409, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLog();
    StartReady("");
    Select(POINT{200, 150}, POINT{700, 500});
    PickTool(4);
    ClickOption(c.sliderX, 66);
    SaveScreenArtifact(L"toolbar_mosaic_slider");
    // A big stroke: the disc is 30 pixels high.
    ClickOption(98, 66);
    Stroke(280, 300, 560, 300);
    FinishWithEnter();
    Pixels clip = ReadClipboardBitmap();
    ASSERT_EQ(clip.w, 499);
    // Along one row inside the stroke the colour changes exactly at the
    // multiples of the cell size.
    const int y = 310;
    int changes = 0;
    for (int x = 300; x < 540; ++x) {
      bool change = clip.At(x - 201, y - 151) != clip.At(x + 1 - 201, y - 151);
      if (change) {
        ++changes;
        EXPECT_EQ((x + 1) % c.cell, 0) << "a cell ends at " << x;
      }
    }
    EXPECT_GE(changes, 240 / c.cell - 1);
  }
}

// Which option row each tool shows: the line sizes and colours for the
// shapes, line sizes and the blur slider for the mosaic, text sizes and
// colours for text.
TEST_F(CaptureTest, EachToolShowsItsOptionRows) {
  zq::msaa::ComApartment com;
  StartReady("");
  Select(POINT{200, 150}, POINT{700, 500});
  AccObject client = AccObject::FromWindow(FindToolbar());
  ASSERT_TRUE(client);
  // What a screen reader finds after the ten buttons, tool by tool.
  const std::vector<std::string> shapes = Concat({kPenSizes, {"当前颜色：红色"}, kSwatches});
  const std::vector<std::string> listed[6] = {
      shapes, shapes, shapes, shapes, Concat({kPenSizes, {"马赛克大小"}}),
      Concat({{"字号", "字号"}, {"当前颜色：红色"}, kSwatches})};
  auto optionRow = [&] {
    std::vector<std::string> names = Names(client.Children());
    return names.size() >= 10 ? std::vector<std::string>(names.begin() + 10, names.end()) : names;
  };
  auto row = [](int left, int right) {
    RECT r = WindowRectOf(FindToolbar());
    return GrabScreen(RECT{r.left + left, r.top + 48, r.left + right, r.top + 84});
  };
  // The left part holds the line or text sizes, the right part the colours
  // or the slider.
  Pixels sizes[6], rest[6];
  for (int tool = 0; tool < 6; ++tool) {
    PickTool(tool);
    MoveTo(ScreenPt(450, 300));
    PumpFor(100);
    sizes[tool] = row(6, 151);
    rest[tool] = row(151, 446);
    SCOPED_TRACE(kToolButtons[tool]);
    WaitUntil([&] { return optionRow() == listed[tool]; }, 5000);
    EXPECT_EQ(optionRow(), listed[tool]);
    if (tool == 4) {
      EXPECT_EQ(client.Find(W("马赛克大小")).Role(), ROLE_SYSTEM_SLIDER);
    }
  }
  // The text sizes: the label, then the combo whose value is the size.
  EXPECT_FALSE(client.Find(W("马赛克大小"))) << "the slider left with the mosaic tool";
  EXPECT_EQ(client.Find(W("字号")).Role(), ROLE_SYSTEM_STATICTEXT);
  AccObject textSize = client.Find(W("字号"), ROLE_SYSTEM_COMBOBOX);
  const std::wstring size = textSize.Value();
  EXPECT_TRUE(size.size() > 2 && size.compare(size.size() - 2, 2, L"pt") == 0) << textSize.Describe();
  // The four shapes look alike.
  for (int tool = 1; tool < 4; ++tool) {
    SCOPED_TRACE(tool);
    EXPECT_EQ(sizes[tool].px, sizes[0].px);
    EXPECT_EQ(rest[tool].px, rest[0].px);
  }
  // Mosaic: the same sizes, no colours. Text: other sizes, the same colours.
  EXPECT_EQ(sizes[4].px, sizes[0].px);
  EXPECT_NE(rest[4].px, rest[0].px);
  EXPECT_NE(sizes[5].px, sizes[0].px);
  EXPECT_EQ(rest[5].px, rest[0].px);
  // The toolbar window has a name.
  wchar_t title[32] = {};
  GetWindowTextW(FindToolbar(), title, 32);
  EXPECT_EQ(std::wstring(title), L"\x622a\x56fe\x5de5\x5177\x680f");  // "截图工具栏"
  // The colour row shows the selected colour (red) beside the swatches.
  RECT r = WindowRectOf(FindToolbar());
  EXPECT_EQ(GrabScreen(RECT{r.left + 170, r.top + 66, r.left + 171, r.top + 67}).At(0, 0), 0xFF0000u);
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitCaptureGone());
}

namespace {

// The bounding box of the red drawn over the known picture (virtual client
// coordinates of a selection starting at `origin`); empty when there is none.
RECT RedBounds(const Pixels& p, POINT origin) {
  RECT b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (IsStrongRed(p.At(x, y)) && p.At(x, y) != PatternAt(x + origin.x, y + origin.y)) {
        b.left = std::min<LONG>(b.left, x + origin.x);
        b.top = std::min<LONG>(b.top, y + origin.y);
        b.right = std::max<LONG>(b.right, x + origin.x + 1);
        b.bottom = std::max<LONG>(b.bottom, y + origin.y + 1);
      }
  return b.left == INT_MAX ? RECT{} : b;
}

void MoveFromInside() {
  Click(ScreenPt(250, 220));  // selects it
  PumpFor(100);
  Stroke(300, 240, 340, 270);
}
void ResizeLeftEdge() { Stroke(250, 220, 230, 220); }
void NudgeRight() {
  Click(ScreenPt(250, 220));  // selects it
  PumpFor(100);
  for (int i = 0; i < 5; ++i) PressKey(VK_RIGHT);
  PumpFor(100);
}

}  // namespace

// A drawn shape can be picked again: dragged by a side it resizes; once
// selected, a drag inside moves it and the arrow keys nudge it a pixel a press.
TEST_F(CaptureTest, DrawnShapesMoveResizeAndNudge) {
  struct Case {
    const char* name;
    void (*edit)();
    RECT outline;  // the rectangle's red outline after the edit, virtual client coordinates
  } cases[] = {
      {"selected, then dragged from inside", MoveFromInside, {289, 229, 391, 311}},
      {"left side dragged", ResizeLeftEdge, {229, 199, 351, 281}},
      {"nudged right five times", NudgeRight, {254, 199, 356, 281}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLog();
    StartReady("");
    Select(POINT{200, 150}, POINT{700, 500});  // (201,151)-(700,500)
    PickTool(0);
    Stroke(250, 200, 350, 280);
    c.edit();
    FinishWithEnter();
    Pixels clip = ReadClipboardBitmap();
    ASSERT_EQ(clip.w, 499);
    RECT got = RedBounds(clip, POINT{201, 151});
    EXPECT_EQ(got.left, c.outline.left);
    EXPECT_EQ(got.top, c.outline.top);
    EXPECT_EQ(got.right, c.outline.right);
    EXPECT_EQ(got.bottom, c.outline.bottom);
    // Where the rectangle was drawn first and is no more: the frozen screen.
    if (c.outline.left != 249) {
      EXPECT_EQ(clip.At(249 - 201, 240 - 151), PatternAt(249, 240));
    }
  }
}

// A text element under the pointer (with the text tool) becomes a box again:
// typing adds to the same text instead of making a second one.
TEST_F(CaptureTest, TextIsEditedAgain) {
  RECT bounds[2] = {};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "edited again" : "typed once");
    ResetLog();
    StartReady("");
    Select(POINT{200, 150}, POINT{700, 500});
    PickTool(5);
    Click(ScreenPt(450, 420));
    PumpFor(200);
    TypeText(L"ZqW");
    PumpFor(200);
    // A click elsewhere in the selection commits the box.
    Click(ScreenPt(300, 250));
    PumpFor(300);
    if (pass == 1) {
      MoveTo(ScreenPt(458, 428));
      PumpFor(300);
      TypeText(L"WWW");
      PumpFor(200);
      SaveScreenArtifact(L"overlay_text_edited_again");
    }
    // The finish button (Enter would go into an open box as a new line).
    POINT finish = ToolbarButton(9);
    Click(finish);
    ASSERT_TRUE(WaitCaptureGone());
    ASSERT_TRUE(WaitUntil([] { return Log().callbacks > 0; }, 5000));
    Pixels clip = ReadClipboardBitmap();
    ASSERT_EQ(clip.w, 499);
    bounds[pass] = RedBounds(clip, POINT{201, 151});
    EXPECT_GT(bounds[pass].right, bounds[pass].left);
  }
  // The same place, one text, wider by what was added.
  EXPECT_NEAR(bounds[1].left, bounds[0].left, 2);
  EXPECT_NEAR(bounds[1].top, bounds[0].top, 2);
  EXPECT_GT(bounds[1].right, bounds[0].right + 20);
  EXPECT_LT(bounds[1].bottom - bounds[1].top, 2 * (bounds[0].bottom - bounds[0].top));
}

// The toolbar as a screen reader meets it, read from the host's thread while
// the capture runs on its own: every control named, the collapsed option row
// left out; a blue, big-pen rectangle drawn after picking the tool, the
// colour and the size by their default actions alone.
TEST_F(CaptureTest, ToolbarReadAndOperatedThroughMsaa) {
  zq::msaa::ComApartment com;
  ASSERT_TRUE(com.ok());
  StartReady("");
  Select(POINT{200, 150}, POINT{700, 500});  // (201,151)-(700,500)
  HWND bar = FindToolbar();
  AccObject client = AccObject::FromWindow(bar);
  ASSERT_TRUE(client) << "the toolbar serves no accessible object";
  EXPECT_EQ(U8(client.Name()), "截图工具栏");
  EXPECT_EQ(client.Window(), bar);

  // Collapsed: the ten buttons by their tooltips, where they are painted;
  // the option row lies outside the window and is not listed.
  std::vector<AccObject> children = client.Children();
  EXPECT_EQ(Names(children), kToolButtons);
  ASSERT_EQ(children.size(), kToolButtons.size());
  for (size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(kToolButtons[i]);
    EXPECT_EQ(children[i].Role(), i < 6 ? ROLE_SYSTEM_RADIOBUTTON : ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_FALSE(children[i].Has(STATE_SYSTEM_CHECKED)) << children[i].Describe();
    EXPECT_FALSE(children[i].Has(STATE_SYSTEM_INVISIBLE)) << children[i].Describe();
    const POINT centre = ToolbarButton(static_cast<int>(i));
    const RECT r = children[i].Location();
    EXPECT_EQ((r.left + r.right) / 2, centre.x);
    EXPECT_EQ((r.top + r.bottom) / 2, centre.y);
    EXPECT_EQ(U8(client.HitTest(centre).Name()), kToolButtons[i]);
  }
  EXPECT_FALSE(client.Find(W("中号画笔"))) << "the collapsed option row is listed";

  // The rectangle tool by its default action: the toolbar opens its option
  // row, the middle pen (the default) and red are chosen.
  AccObject rectangle = client.Find(W("矩形工具"), ROLE_SYSTEM_RADIOBUTTON);
  ASSERT_EQ(rectangle.DoDefaultAction(), S_OK);
  ASSERT_TRUE(WaitUntil(
      [&] {
        RECT r = WindowRectOf(bar);
        return r.bottom - r.top == 88 && rectangle.Has(STATE_SYSTEM_CHECKED);
      },
      5000))
      << rectangle.Describe();
  // The row's controls are listed once the toolbar has laid them out anew.
  const std::vector<std::string> expanded = Concat({kToolButtons, kPenSizes, {"当前颜色：红色"}, kSwatches});
  WaitUntil([&] { return Names(client.Children()) == expanded; }, 5000);
  children = client.Children();
  ASSERT_EQ(Names(children), expanded);
  AccObject middle = children[11];
  for (size_t i = 10; i < 13; ++i) EXPECT_EQ(children[i].Role(), ROLE_SYSTEM_RADIOBUTTON) << expanded[i];
  EXPECT_TRUE(middle.Has(STATE_SYSTEM_CHECKED)) << middle.Describe();
  EXPECT_EQ(children[13].Role(), ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_TRUE(children[13].Has(STATE_SYSTEM_UNAVAILABLE)) << "the current colour takes no click";
  for (size_t i = 14; i < children.size(); ++i) EXPECT_EQ(children[i].Role(), ROLE_SYSTEM_PUSHBUTTON) << expanded[i];

  // The swatch named blue gives blue; the big pen its 6 pixels.
  ASSERT_EQ(client.Find(W("蓝色"), ROLE_SYSTEM_PUSHBUTTON).DoDefaultAction(), S_OK);
  EXPECT_TRUE(WaitUntil([&] { return U8(children[13].Name()) == "当前颜色：蓝色"; }, 5000)) << children[13].Describe();
  AccObject big = children[12];
  ASSERT_EQ(big.DoDefaultAction(), S_OK);
  EXPECT_TRUE(WaitUntil([&] { return big.Has(STATE_SYSTEM_CHECKED) && !middle.Has(STATE_SYSTEM_CHECKED); }, 5000))
      << big.Describe();

  Stroke(250, 200, 350, 280);
  // Held until the capture's thread has ended (a release in between could be
  // lost with its apartment).
  AccObject finish = client.Find(W("完成"), ROLE_SYSTEM_PUSHBUTTON);
  ASSERT_EQ(finish.DoDefaultAction(), S_OK);
  ASSERT_TRUE(WaitCaptureGone());
  ASSERT_TRUE(WaitUntil([] { return Log().callbacks > 0; }, 5000));
  Pixels clip = ReadClipboardBitmap();
  ASSERT_EQ(clip.w, 499);
  ASSERT_EQ(clip.h, 349);
  auto at = [&](int x, int y) { return clip.At(x - 201, y - 151); };
  // Six pixels of blue across each side, the picture just beside them.
  for (int x : {248, 250, 251, 348, 350, 351}) EXPECT_TRUE(IsBlue(at(x, 240))) << x;
  for (int y : {198, 200, 201, 278, 280, 281}) EXPECT_TRUE(IsBlue(at(300, y))) << y;
  for (int x : {244, 255, 300, 345, 355}) EXPECT_EQ(at(x, 240), PatternAt(x, 240)) << x;
}

namespace {

// The text-size combo's items, in order.
const std::vector<std::wstring> kTextSizes = {L"8pt",  L"9pt",  L"10pt", L"11pt", L"12pt", L"14pt", L"16pt",
                                              L"18pt", L"20pt", L"22pt", L"24pt", L"26pt", L"28pt"};

int TextSizeIndex(const std::wstring& item) {
  for (size_t i = 0; i < kTextSizes.size(); ++i)
    if (kTextSizes[i] == item) return static_cast<int>(i);
  return -1;
}

// Opens the toolbar's text-size combo with a click and clicks `item` in its
// drop-down list, as a user picks a size; the combo is found and read back
// through MSAA.
void ChooseTextSize(const AccObject& client, const std::wstring& item) {
  AccObject combo = client.Find(W("字号"), ROLE_SYSTEM_COMBOBOX);
  ASSERT_TRUE(combo) << "no text-size combo";
  const int current = TextSizeIndex(combo.Value()), wanted = TextSizeIndex(item);
  ASSERT_GE(current, 0) << combo.Describe();
  ASSERT_GE(wanted, 0);
  const RECT r = combo.Location();
  Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  HWND drop = WaitForWindow(L"SkinKitComboDrop", nullptr, 3000);
  ASSERT_NE(drop, nullptr) << "the drop-down did not open";
  // Rows of 22 pixels; the list starts scrolled to the current item (as far
  // as the rows below it allow).
  RECT list{};
  GetClientRect(drop, &list);
  const int rowH = 22, visible = list.bottom / rowH;
  const int top = std::max(0, std::min(current, static_cast<int>(kTextSizes.size()) - visible));
  ASSERT_TRUE(wanted >= top && wanted < top + visible) << "the item is scrolled out of the list";
  Click(ClientPoint(drop, list.right / 2, (wanted - top) * rowH + rowH / 2));
  EXPECT_TRUE(WaitWindowGone(drop, 3000)) << "the drop-down stayed open";
  EXPECT_TRUE(WaitUntil([&] { return combo.Value() == item; }, 3000)) << combo.Describe();
}

}  // namespace

// The text-size combo sets the size of the next text: the same text at
// 24pt comes out about twice as high as at 12pt, at the same place. 12pt is
// picked with the mouse in the drop-down, 24pt by the item's default action
// alone, as a screen reader picks it.
TEST_F(CaptureTest, TextSizeComboSetsTheTextSize) {
  zq::msaa::ComApartment com;
  RECT bounds[2] = {};
  const std::wstring sizes[2] = {L"12pt", L"24pt"};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(U8(sizes[pass]));
    ResetLog();
    StartReady("");
    Select(POINT{200, 150}, POINT{700, 500});
    PickTool(5);
    AccObject client = AccObject::FromWindow(FindToolbar());
    ASSERT_TRUE(client);
    if (pass == 0) {
      ChooseTextSize(client, sizes[pass]);
    } else {
      AccObject combo = client.Find(W("字号"), ROLE_SYSTEM_COMBOBOX);
      std::vector<AccObject> items = combo.Children();
      std::vector<std::wstring> names;
      for (const AccObject& i : items) names.push_back(i.Name());
      ASSERT_EQ(names, kTextSizes);
      ASSERT_EQ(items[TextSizeIndex(sizes[pass])].DoDefaultAction(), S_OK);
      EXPECT_TRUE(WaitUntil([&] { return combo.Value() == sizes[pass]; }, 3000)) << combo.Describe();
      EXPECT_TRUE(items[TextSizeIndex(sizes[pass])].Has(STATE_SYSTEM_SELECTED));
    }
    Click(ScreenPt(300, 300));
    PumpFor(200);
    TypeText(L"ZqW");
    PumpFor(200);
    if (pass == 1) SaveScreenArtifact(L"overlay_text_24pt");
    Click(ToolbarButton(9));  // finish (Enter would go into the box)
    ASSERT_TRUE(WaitCaptureGone());
    ASSERT_TRUE(WaitUntil([] { return Log().callbacks > 0; }, 5000));
    Pixels clip = ReadClipboardBitmap();
    ASSERT_EQ(clip.w, 499);
    bounds[pass] = RedBounds(clip, POINT{201, 151});
    ASSERT_GT(bounds[pass].bottom, bounds[pass].top) << "no text drawn";
  }
  const int h12 = bounds[0].bottom - bounds[0].top, h24 = bounds[1].bottom - bounds[1].top;
  const int w12 = bounds[0].right - bounds[0].left, w24 = bounds[1].right - bounds[1].left;
  EXPECT_GE(h24 * 10, h12 * 16) << h12 << " then " << h24 << " pixels high";
  EXPECT_LE(h24 * 10, h12 * 25) << h12 << " then " << h24 << " pixels high";
  EXPECT_GE(w24 * 10, w12 * 16) << w12 << " then " << w24 << " pixels wide";
  EXPECT_NEAR(bounds[1].left, bounds[0].left, 4);
}

namespace {

// The whole virtual screen once it stops changing.
Pixels SettledScreen() {
  const RECT all = VirtualScreen();
  Pixels last = GrabScreen(all);
  WaitUntil(
      [&] {
        PumpFor(100);
        Pixels now = GrabScreen(all);
        bool same = now.px == last.px;
        last = std::move(now);
        return same;
      },
      5000);
  return last;
}

// Presses at `a` and moves through `path` (virtual client coordinates),
// leaving the button down.
void HoldAndMove(POINT a, std::initializer_list<POINT> path) {
  MoveTo(ScreenPt(a.x, a.y));
  ButtonDown();
  for (POINT p : path) MoveTo(ScreenPt(p.x, p.y));
}

}  // namespace

// The selection's frame line (highlight colour) on both sides of `n`
// (virtual client coordinates, normalised), a quarter down.
bool FrameShownAt(const RECT& n) {
  const int y = n.top + (n.bottom - n.top) / 4;
  auto frameAt = [y](int x) {
    POINT p = ScreenPt(x, y);
    return GrabScreen(RECT{p.x, p.y, p.x + 1, p.y + 1}).At(0, 0) == 0x66D6F6u;
  };
  return frameAt(n.left - 1) && frameAt(n.right);
}

// While the selection or a shape is dragged only what changed is repainted;
// at every step the screen shows what a repaint of the whole frame shows.
TEST_F(CaptureTest, DragStepsPaintWhatAFullRepaintPaints) {
  struct Case {
    const char* name;
    int tool;  // -1: none
    POINT press;
    std::initializer_list<POINT> path;
    RECT selection;  // where the selection ends (tool -1), virtual client coordinates
    bool toolbarShown = false;  // the toolbar stays on screen through the drag
  } cases[] = {
      {"selection moved", -1, {450, 320}, {{470, 330}, {440, 360}, {452, 341}}, {203, 172, 702, 521}, true},
      {"selection resized by its corner", -1, {700, 500}, {{740, 520}, {650, 430}, {661, 467}}, {201, 151, 661, 467}},
      {"selection dragged inside out", -1, {700, 500}, {{600, 400}, {150, 120}, {170, 90}}, {170, 90, 201, 151}},
      {"rectangle grown and shrunk", 0, {300, 250}, {{420, 380}, {380, 330}, {340, 290}}, {}},
      {"ellipse", 1, {300, 250}, {{420, 380}, {350, 300}}, {}},
      {"arrow", 2, {300, 250}, {{420, 380}, {310, 400}}, {}},
      {"brush", 3, {300, 250}, {{340, 260}, {380, 330}, {320, 360}}, {}},
      {"mosaic", 4, {300, 250}, {{360, 260}, {420, 330}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLog();
    StartReady("");
    Select(POINT{200, 150}, POINT{700, 500});
    if (c.tool >= 0) {
      PickTool(c.tool);
      // An earlier shape under the drag, so the steps repaint over it.
      PickTool(0);
      Stroke(250, 200, 560, 420);
      PickTool(c.tool);
    }
    HoldAndMove(c.press, c.path);
    auto settle = [&] {
      if (c.tool < 0) {
        EXPECT_TRUE(WaitUntil([&] { return FrameShownAt(c.selection); }, 5000));
      }
      return SettledScreen();
    };
    Pixels stepped = settle();
    const RECT barThen = ToolbarVisible() ? WindowRectOf(FindToolbar()) : RECT{};
    if (c.toolbarShown) {
      // It moved with the selection in the same steps, not one behind.
      const RECT want = ToScreen(c.selection);
      EXPECT_EQ(barThen.right, want.right);
      EXPECT_EQ(barThen.top, want.bottom + 5);
    }
    // Everything repainted at once: a shape is drawn whole once the button
    // is up, and a window of one colour laid over the screen and taken away
    // again makes the capture window paint all of it; once that colour is
    // gone, the screen is the whole repaint and not the stepped one left
    // standing. The selection by a repaint of the window, woken by a pixel's
    // move there and back.
    HWND w = FindCaptureWindow();
    ASSERT_NE(w, nullptr);
    if (c.tool >= 0) {
      ButtonUp();
      const RECT v0 = VirtualScreen();
      const RECT all{0, 0, v0.right - v0.left, v0.bottom - v0.top};
      constexpr COLORREF kCover = RGB(0xFF, 0x00, 0xFF);
      HWND cover = ShowPatch(all, kCover);
      const POINT at{(c.press.x + (c.path.end() - 1)->x) / 2, (c.press.y + (c.path.end() - 1)->y) / 2};
      ASSERT_EQ(ScreenPixel(at.x, at.y), 0xFF00FFu) << "the cover did not show";
      DestroyWindow(cover);
      ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(at.x, at.y) != 0xFF00FFu; }, 5000))
          << "the capture window did not repaint what the cover hid";
    }
    InvalidateRect(w, nullptr, FALSE);
    if (c.tool < 0) {
      POINT last = *(c.path.end() - 1);
      MoveTo(ScreenPt(last.x + 1, last.y));
      MoveTo(ScreenPt(last.x, last.y));
    }
    Pixels whole = settle();
    const RECT barNow = ToolbarVisible() ? WindowRectOf(FindToolbar()) : RECT{};
    if (c.tool < 0) ButtonUp();
    ASSERT_EQ(stepped.w, whole.w);
    // The toolbar is a window of its own: what is under it is not the frame's.
    const RECT v = VirtualScreen();
    int differ = 0;
    for (int y = 0; y < whole.h; ++y)
      for (int x = 0; x < whole.w; ++x) {
        const POINT p{x + v.left, y + v.top};
        if (PtInRect(&barThen, p) || PtInRect(&barNow, p)) continue;
        if (stepped.At(x, y) == whole.At(x, y)) continue;
        if (differ++ < 5) ADD_FAILURE() << "differs at " << x << "," << y;
      }
    EXPECT_EQ(differ, 0);
    if (differ) {
      SaveArtifact(stepped, std::wstring(L"drag_steps_partial_") + std::to_wstring(&c - cases));
      SaveArtifact(whole, std::wstring(L"drag_steps_whole_") + std::to_wstring(&c - cases));
    }
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitCaptureGone());
  }
}
