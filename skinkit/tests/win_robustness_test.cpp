// The kit under hostile input: damaged packages, hostile layouts and
// pictures, handlers that remove their control or destroy the window, handle
// and timer hygiene.
#include "win_harness.h"

using namespace skinkit;
using namespace skinkit_test;

// ---- Robustness: damaged packages, hostile layouts and pictures ------------

TEST_F(SkinKitWin, DamagedPackagesFailQuietly) {
  // A private copy of the embedded zip that the cases below damage.
  const std::string zip = ResourceZip();
  ASSERT_GT(zip.size(), 1000u);
  // test.xml's local header leads to its compressed data; row.xml's central record holds the size
  // that the bigClaim case rewrites.
  size_t testLocal = FindZipRecord(zip, "PK\x03\x04", "test.xml");
  size_t rowCentral = FindZipRecord(zip, "PK\x01\x02", "row.xml");
  ASSERT_NE(testLocal, std::string::npos);
  ASSERT_NE(rowCentral, std::string::npos);
  // Compressed data starts after the 30-byte local header, the name and the extra field, whose
  // lengths sit at offsets 26 and 28.
  size_t testData = testLocal + 30 + ReadLe16(zip, testLocal + 26) + ReadLe16(zip, testLocal + 28);
  struct Case {
    const char* name;
    std::string bytes;
    int opens;                  // 1 must open, 0 must not, -1 either
    const wchar_t* readable;    // a file that must still read (or null)
    const wchar_t* unreadable;  // a file that must fail to read
  };
  std::string flipped = zip;
  // Bytes 8 to 23 of test.xml's data are XORed with 0x5A. This damages the data but leaves the
  // zip's structure readable, so row.xml must still read.
  for (size_t i = 8; i < 24; ++i) flipped[testData + i] = static_cast<char>(flipped[testData + i] ^ 0x5A);
  std::string bigClaim = zip;
  // The central directory claims row.xml is nearly 1 GB unpacked.
  bigClaim[rowCentral + 24] = '\xF0';
  bigClaim[rowCentral + 25] = '\xFF';
  bigClaim[rowCentral + 26] = '\xFF';
  bigClaim[rowCentral + 27] = '\x3F';
  // Cut files: the first half of the zip must not open. Dropping the end record's last ten bytes,
  // or keeping only the 22-byte end record, may open or not, but test.xml must never read from
  // them.
  Case cases[] = {
      {"first half only", zip.substr(0, zip.size() / 2), 0, nullptr, L"test.xml"},
      {"end record cut short", zip.substr(0, zip.size() - 10), -1, nullptr, L"test.xml"},
      {"end record alone", zip.substr(zip.size() - 22), -1, nullptr, L"test.xml"},
      {"compressed bytes damaged", flipped, 1, L"row.xml", L"test.xml"},
      {"absurd unpacked size", bigClaim, 1, L"test.xml", L"row.xml"},
  };
  for (const Case& c : cases) {
    auto pkg = Package::FromZipMemory(c.bytes.data(), c.bytes.size());
    // opens of -1 skips the open check; reads are checked only when a package did open.
    if (c.opens >= 0) EXPECT_EQ(pkg != nullptr, c.opens == 1) << c.name;
    std::string out;
    if (pkg && c.readable) EXPECT_TRUE(pkg->ReadFile(c.readable, out)) << c.name;
    // A read must fail rather than return damaged or oversized content.
    if (pkg) EXPECT_FALSE(pkg->ReadFile(c.unreadable, out)) << c.name << ": damaged data must not read as good";
  }
  // A window whose layout cannot be read from its package is empty, not gone.
  ASSERT_TRUE(PaintManager::SetResourceZip(flipped.data(), flipped.size()));
  PaintManager::SetDpiOverride(100);
  WindowPtr w(new TestWindow(L"test.xml"));
  w->type = ResourceType::File;
  ASSERT_TRUE(w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 50));
  Pump(30);
  // The window exists but has no root control.
  EXPECT_EQ(w->GetPaintManager().GetRoot(), nullptr);
  w.reset();
  // Clears the resource location so later tests load from their own sources.
  PaintManager::SetResourcePath(L"");
}

TEST_F(SkinKitWin, HostileLayoutsAndPicturesBuildAndPaintQuietly) {
  // A valid PNG from the test skin, used both whole and cut in half.
  const std::string png = PackageFile(L"avatar.png");
  ASSERT_GT(png.size(), 100u);
  const std::string sig("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr("\x00\x01\x86\xA0\x00\x01\x86\xA0\x08\x06\x00\x00\x00", 13);  // 100000 x 100000 RGBA
  std::string deep;
  // 3000 nested layouts; a check below expects fewer than 200 controls to come out of them.
  for (int i = 0; i < 3000; ++i) deep += "<VerticalLayout>";
  for (int i = 0; i < 3000; ++i) deep += "</VerticalLayout>";
  // Every window has a green sentinel at (0,0)-(10,10) that must be found and
  // painted whatever else the layout does.
  const std::string ok = R"(<Control name="ok" float="true" pos="0,0,10,10" bkcolor="#FF00FF00"/>)";
  // Wraps a body in a 200 x 150 window whose root starts with the sentinel, so every case shares
  // it.
  auto window = [&](const std::string& attrs, const std::string& body) {
    return "<Window size=\"200,150\" " + attrs + "><VerticalLayout name=\"root\">" + ok + body +
           "</VerticalLayout></Window>";
  };
  // Pictures: junk after a valid signature, a cut PNG, a PNG whose IHDR claims a huge size with no
  // image data, and a GIF of junk. Layouts: unclosed tags, unknown tags and attributes, extreme
  // and invalid numbers, bad picture references, deep nesting, an oversize window and a file that
  // includes itself four times.
  std::vector<std::pair<std::wstring, std::string>> files = {
      {L"good.png", png},
      {L"junk.png", sig + std::string(300, '\x07')},
      {L"half.png", png.substr(0, png.size() / 2)},
      {L"huge.png", sig + PngChunk("IHDR", ihdr) + PngChunk("IEND", "")},
      {L"junk.gif", "GIF89a" + std::string(40, '\x01')},
      {L"malformed.xml", "<Window size=\"200,150\"><VerticalLayout><Label></Window>"},
      {L"unknown.xml", window("frobnicate=\"1\"",
                              R"(<Frobnicator a="b"><Button name="inner"/></Frobnicator>
                                 <Label name="odd" zorg="1" pos="x,y" bkcolor="purple" align="sideways"/>)")},
      {L"numbers.xml",
       window(R"(mininfo="-1,-1" maxinfo="-7,0" caption="-100,-100,-100,-100" sizebox="-5,99999,0,0"
                 roundcorner="-3,100000" alpha="99999")",
              R"(<Label name="wide" width="2147483647" height="-2147483648" maxwidth="2147483647"
                        padding="-2147483648,2147483647,0,0" bordersize="2147483647" bordercolor="#FF000000"
                        borderround="99999,99999" font="99999" textpadding="99999,-99999,99999,-99999"
                        text="x" endellipsis="true"/>
                 <HorizontalLayout inset="99999999,0,-99999999,0" childpadding="-99999" height="20">
                   <Control width="-5"/><Control minwidth="2000000000" maxwidth="-3"/>
                 </HorizontalLayout>
                 <Label height="20" showhtml="true" text="&lt;b&gt;&lt;i&gt;x&lt;/b&gt;y&lt;/i&gt;&lt;f 99999&gt;z&lt;c #zz&gt;"/>
                 <Progress height="5" min="2147483647" max="-2147483648" value="-2147483648"/>
                 <Progress height="5" min="-2147483648" max="2147483647" value="2147483647"/>
                 <Slider height="10" min="-2147483648" max="2147483647" step="2147483647" value="0"/>
                 <Combo height="20" selectedid="999" dropboxsize="-1,-1"/>
                 <List height="30" itemfont="-7" scrollstepsize="-4"/>
                 <GifAnim height="10"/>)")},
      {L"images.xml",
       window("", R"(<Control height="20" bkimage="missing.png"/>
                     <Control height="20" bkimage="junk.png"/>
                     <Control height="20" bkimage="half.png"/>
                     <Control height="20" bkimage="huge.png"/>
                     <Control height="20" bkimage="file='good.png' source='20,0,10,10' xtiled='true'"/>
                     <Control height="20" bkimage="file='good.png' source='0,0,1,1' dest='0,0,2000000000,2000000000' xtiled='true' ytiled='true'"/>
                     <Control height="20" bkimage="file='good.png' corner='100,100,100,100' source='-50,-50,99999,99999'"/>
                     <Control height="20" bkimage="file='' dest='1,2'"/>
                     <GifAnim height="20" bkimage="junk.gif"/>)")},
      {L"deep.xml", window("", deep)},
      {L"giant.xml", "<Window size=\"900000,900000\"><VerticalLayout>" + ok + "</VerticalLayout></Window>"},
      {L"include.xml", window("", R"(<Include source="include.xml"/><Include source="include.xml"/>
                                     <Include source="include.xml"/><Include source="include.xml"/>)")},
  };
  std::wstring dir = MakeSkinFolder(L"skinkit_hostile", files);
  ASSERT_FALSE(dir.empty());

  auto pkg = Package::FromFolder(dir);
  ASSERT_TRUE(pkg);
  // Only good.png must decode; half.png is left out of both checks.
  EXPECT_TRUE(pkg->GetImage(L"good.png", 100));
  for (const wchar_t* bad : {L"junk.png", L"huge.png", L"junk.gif", L"missing.png"})
    EXPECT_EQ(pkg->GetImage(bad, 100), nullptr) << Narrow(bad);

  // Only the malformed XML yields no root; every other hostile file must build one.
  struct Case {
    const wchar_t* file;
    bool hasRoot;
  } cases[] = {{L"malformed.xml", false}, {L"unknown.xml", true}, {L"numbers.xml", true},
               {L"images.xml", true},     {L"deep.xml", true},     {L"include.xml", true},
               {L"giant.xml", true}};
  ASSERT_TRUE(PaintManager::SetResourcePath(dir));
  for (const Case& c : cases) {
    // Set again on every pass, since TearDown restores it only after the whole test.
    PaintManager::SetDpiOverride(100);
    WindowPtr w(new TestWindow(c.file));
    w->type = ResourceType::File;
    HWND hwnd = w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 50);
    ASSERT_TRUE(hwnd) << Narrow(c.file);
    // UpdateWindow forces the first paint before the capture.
    UpdateWindow(hwnd);
    Pump(30);
    PaintManager& pm = w->GetPaintManager();
    EXPECT_EQ(pm.GetRoot() != nullptr, c.hasRoot) << Narrow(c.file);
    if (!c.hasRoot) continue;
    // The sentinel must exist and keep its 0 to 10 position whatever broke elsewhere.
    Control* sentinel = pm.FindControl(L"ok");
    ASSERT_TRUE(sentinel) << Narrow(c.file);
    EXPECT_EQ(sentinel->GetPos().right, 10) << Narrow(c.file);
    SIZE size;
    HBITMAP bmp = Capture(hwnd, size);
    // GetPixel returns COLORREF order, so the sentinel's #FF00FF00 reads as RGB(0, 255, 0).
    EXPECT_EQ(PixelAt(bmp, 5, 5), RGB(0, 0xFF, 0)) << Narrow(c.file) << ": the window painted past the bad parts";
    DeleteObject(bmp);
    // Every control of the tree has an ordered rectangle.
    int count = 0;
    // Counts each control the walk visits and checks that its rectangle is ordered; the visitor
    // always returns nullptr, since no control is being looked for.
    pm.GetRoot()->FindControl(
        [&](Control* x) {
          ++count;
          RECT r = x->GetPos();
          EXPECT_TRUE(r.left <= r.right && r.top <= r.bottom) << Narrow(c.file) << " " << Narrow(x->GetClass());
          return static_cast<Control*>(nullptr);
        },
        0);
    if (wcscmp(c.file, L"unknown.xml") == 0) {
      EXPECT_EQ(pm.FindControl(L"inner"), nullptr) << "unknown elements are skipped with their children";
      EXPECT_TRUE(pm.FindControl(L"odd"));
    }
    // With 3000 levels in the file, fewer than 200 controls shows the nesting was cut; four
    // self-includes must likewise stay under 1000 controls.
    if (wcscmp(c.file, L"deep.xml") == 0) EXPECT_LT(count, 200) << "nesting is cut at the depth limit";
    if (wcscmp(c.file, L"include.xml") == 0) EXPECT_LT(count, 1000) << "self-inclusion is bounded";
    if (wcscmp(c.file, L"giant.xml") == 0) {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // The layout asks for 900000 x 900000; the window must end up no wider than the largest
      // track size.
      EXPECT_LE(wr.right - wr.left, GetSystemMetrics(SM_CXMAXTRACK)) << "no larger than the desktop allows";
    }
  }
  PaintManager::SetResourcePath(L"");
}

namespace {
// Exposes the picture's per-frame delays and its timer step to the test.
class ProbeGif : public AnimatedPicture {
 public:
  const std::vector<UINT>& Delays() const { return m_delaysMs; }
  void Step() { OnTimer(); }
};
}  // namespace

TEST_F(SkinKitWin, BrokenAndDegenerateGifs) {
  const std::string gif = PackageFile(L"repairing.gif");
  ASSERT_GT(gif.size(), 50u);
  std::string noDelay = gif;  // every frame's delay set to 0 ("as fast as possible")
  int patched = 0;
  // Each match of the search bytes is treated as one frame's delay block, and the two bytes after
  // it are zeroed. The count must equal the eight frames the zero-delay case expects.
  for (size_t at = noDelay.find("\x21\xF9\x04", 0, 3); at != std::string::npos && at + 6 < noDelay.size();
       at = noDelay.find("\x21\xF9\x04", at + 1, 3)) {
    noDelay[at + 4] = noDelay[at + 5] = 0;
    ++patched;
  }
  ASSERT_EQ(patched, 8);
  // Header and screen descriptor of a 1 x 1 picture, then the trailer: no frame.
  const std::string noFrames("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3B", 14);
  // A 65535 x 65535 screen with one such frame.
  const std::string giant = std::string("GIF89a\xFF\xFF\xFF\xFF\x80\x00\x00", 13) + std::string(6, '\0') +
                            std::string("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x44\x01\x00\x3B", 16);
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
    UINT frames;  // when it loads (0: any)
  } cases[] = {
      {"zero delays", noDelay, true, 8},
      {"no frames", noFrames, false, 0},
      {"giant screen", giant, false, 0},
      {"truncated", gif.substr(0, gif.size() * 2 / 5), true, 0},
      {"junk", "GIF89a" + std::string(30, '\x01'), false, 0},
  };
  for (const Case& c : cases) {
    ProbeGif g;
    bool loaded = g.LoadImageFromMemory(c.bytes.data(), c.bytes.size());
    // A case with frames 0 that should load, such as the truncated file, may also fail to load;
    // either outcome passes.
    if (c.frames || !c.loads) EXPECT_EQ(loaded, c.loads) << c.name;
    if (!loaded) {
      // A failed load leaves no image behind.
      EXPECT_EQ(g.GetImage(), nullptr) << c.name;
      continue;
    }
    if (c.frames) EXPECT_EQ(g.GetFrameCount(), c.frames) << c.name;
    // There is one delay entry per frame, and none of them is below 10 ms.
    ASSERT_EQ(g.Delays().size(), g.GetFrameCount()) << c.name;
    for (UINT d : g.Delays()) {
      EXPECT_GE(d, 10u) << c.name;
      if (c.frames == 8) EXPECT_EQ(d, 100u) << c.name << ": a zero delay plays at 100 ms, never as fast as possible";
    }
    // Every frame can be shown and drawn.
    HDC dc = CreateCompatibleDC(nullptr);
    // A 32 x 32, 32-bit bitmap in a memory DC serves as the paint target.
    HBITMAP bmp = CreateBitmap(32, 32, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    g.SetPos(RECT{0, 0, 32, 32}, false);
    // FrameCount + 1 steps pass every frame and wrap back to the first.
    for (UINT i = 0; i < g.GetFrameCount() + 1; ++i) {
      g.Step();
      g.PaintBkImage(dc);
    }
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
}

// ---- Robustness: handlers that remove their control or destroy the window --

namespace {
// Filled by the window's OnFinalMessage, so the test can still read it after the window object is
// gone.
struct FinalRecord {
  bool called = false;
  bool insideHandler = false;
};

// Carries out action from its handlers: removing the sender, removing another control on
// killfocus, clearing the list from itemclick, or destroying the window. m_inHandler is true while
// a handler runs, so OnFinalMessage can tell whether it was reached from inside one.
class ReentryWindow : public TestWindow {
 public:
  explicit ReentryWindow(FinalRecord* rec) : TestWindow(L"reentry.xml"), m_rec(rec) { type = ResourceType::File; }
  Control* CreateControl(const wchar_t* cls) override {
    if (wcscmp(cls, L"TrackedButton") == 0) return new TrackedButton;
    if (wcscmp(cls, L"TrackedEdit") == 0) return new TrackedEdit;
    return TestWindow::CreateControl(cls);
  }
  void Notify(TNotifyUI& msg) override {
    m_inHandler = true;
    TestWindow::Notify(msg);
    Control* s = msg.pSender;
    std::wstring name = s ? s->GetName() : L"";
    if (action == L"remove" && (msg.sType == L"click" || msg.sType == L"return") &&
        (name == L"self" || name == L"edit")) {
      // Removes the sender from its own container; deletedInHandler then records whether that
      // freed it at once.
      static_cast<Container*>(s->GetParent()->GetInterface(L"Container"))->Remove(s);
      // count compares the address only, so s is not dereferenced even if it has been freed.
      deletedInHandler = !g_alive.count(s);
    } else if (action == L"steal" && msg.sType == L"killfocus") {
      Control* target = m_pm.FindControl(L"third");
      // Removes third while the focus is on its way to it.
      static_cast<Container*>(target->GetParent()->GetInterface(L"Container"))->Remove(target);
    } else if (action == L"clear" && msg.sType == L"itemclick") {
      m_pm.FindControlAs<List>(L"list")->RemoveAll();
      deletedInHandler = !g_alive.count(s);
    } else if (action == L"destroy" && (msg.sType == L"click" || msg.sType == L"return")) {
      DestroyWindow(m_hwnd);
    }
    m_inHandler = false;
  }
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    // F6 destroys the window from the key pre-translation path rather than from a notification.
    if (action == L"destroy" && msg == WM_KEYDOWN && wParam == VK_F6) {
      m_inHandler = true;
      DestroyWindow(m_hwnd);
      m_inHandler = false;
      handled = true;
      return 0;
    }
    return TestWindow::MessageHandler(msg, wParam, lParam, handled);
  }
  void OnFinalMessage(HWND) override {
    // Without a record the object belongs to a WindowPtr and must not delete itself; with one, the
    // test loop leaves it on the heap and it frees itself here.
    if (!m_rec) return;
    m_rec->called = true;
    m_rec->insideHandler = m_inHandler;
    delete this;
  }

  std::wstring action;
  bool deletedInHandler = false;

 private:
  FinalRecord* m_rec;
  bool m_inHandler = false;
};
}  // namespace

TEST_F(SkinKitWin, HandlersMayRemoveTheirControlOrDestroyTheWindow) {
  // Tracked buttons and a tracked edit let the test watch their deletion through g_alive.
  std::wstring dir = MakeSkinFolder(
      L"skinkit_reentry",
      {{L"reentry.xml", R"(<Window size="300,220"><VerticalLayout name="root">
           <HorizontalLayout name="bar" height="40"><TrackedButton name="self" text="remove me"/>
             <Button name="other" text="other"/><TrackedButton name="third" text="third"/></HorizontalLayout>
           <HorizontalLayout height="30"><TrackedEdit name="edit" text="x"/></HorizontalLayout>
           <List name="list" height="120"/></VerticalLayout></Window>)"}});
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(PaintManager::SetResourcePath(dir));
  PaintManager::SetDpiOverride(100);
  // The edit control's native window, or null when the edit is gone or has no native window.
  auto editHwnd = [](ReentryWindow* w) {
    auto* e = w->GetPaintManager().FindControlAs<Edit>(L"edit");
    return e ? e->GetNativeWindow() : nullptr;
  };

  // A control removed by the handler of its own notification lives until
  // the dispatch has unwound, then goes; the window carries on.
  {
    // rec is null, so the WindowPtr owner deletes the window when the block ends.
    auto* w = new ReentryWindow(nullptr);
    WindowPtr owner(w);
    w->action = L"remove";
    ASSERT_TRUE(w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10));
    Pump(30);
    PaintManager& pm = w->GetPaintManager();
    Control* self = pm.FindControl(L"self");
    ASSERT_TRUE(self && g_alive.count(self));
    Click(w->GetHWND(), Center(self));
    ASSERT_TRUE(w->Has(L"click:self"));
    // false means Remove did not free the control while its own click handler was running.
    EXPECT_FALSE(w->deletedInHandler) << "deleted while its own handler was running";
    EXPECT_TRUE(PumpUntil([&] { return !g_alive.count(self); })) << "deleted once the click was handled";
    EXPECT_EQ(pm.FindControl(L"self"), nullptr);

    // The focus leaves the edit for a button that the edit's "killfocus"
    // handler removes: the removed button neither takes the focus nor clicks.
    w->action = L"steal";
    Control* edit = pm.FindControl(L"edit");
    Control* third = pm.FindControl(L"third");
    // The edit holds the focus, so clicking third makes the edit lose it first.
    pm.SetFocus(edit);
    w->log.clear();
    Click(w->GetHWND(), Center(third));
    ASSERT_TRUE(w->Has(L"killfocus:edit"));
    // No control ends up focused: third was removed before it could take the focus.
    EXPECT_EQ(pm.GetFocus(), nullptr);
    EXPECT_FALSE(w->Has(L"click:third")) << "a removed control must not be clicked";
    EXPECT_TRUE(PumpUntil([&] { return !g_alive.count(third); }));

    w->action = L"remove";
    HWND native = editHwnd(w);
    ASSERT_TRUE(native);
    // Enter sent to the native edit reaches the handler as a return notification, and that handler
    // removes the edit.
    PostMessageW(native, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(PumpUntil([&] { return w->Has(L"return:edit"); }));
    EXPECT_FALSE(w->deletedInHandler);
    EXPECT_TRUE(PumpUntil([&] { return !g_alive.count(edit); }));
    EXPECT_FALSE(IsWindow(native)) << "the native edit goes with its control";

    // Rows cleared from an item notification.
    w->action = L"clear";
    auto* list = pm.FindControlAs<List>(L"list");
    for (int i = 0; i < 3; ++i) {
      auto* row = new TrackedRow;
      row->SetFixedHeight(30);
      list->Add(row);
    }
    // Lays out the new rows so row 0 has a position to click.
    pm.UpdateLayout();
    // Row 0 is kept before the click because RemoveAll in the handler empties the list.
    Control* row0 = list->GetItemAt(0);
    Click(w->GetHWND(), Center(row0));
    ASSERT_TRUE(w->Has(L"itemclick:"));
    EXPECT_FALSE(w->deletedInHandler);
    EXPECT_TRUE(PumpUntil([&] { return !g_alive.count(row0); }));
    EXPECT_EQ(list->GetCount(), 0);

    w->log.clear();
    // A click on an untouched control shows the window kept working after all the removals.
    Click(w->GetHWND(), Center(pm.FindControl(L"other")));
    EXPECT_TRUE(w->Has(L"click:other")) << "the window still works";
  }

  // A window destroyed from inside a handler: its final message (which
  // deletes the object) comes after the handler and the kit have unwound -
  // from the window procedure, a native edit's handler and the key
  // pre-translation alike.
  enum Trigger { kClick, kEditReturn, kPreKey };
  for (Trigger t : {kClick, kEditReturn, kPreKey}) {
    FinalRecord rec;
    // Not wrapped in a WindowPtr: the object fills rec and deletes itself in OnFinalMessage.
    auto* w = new ReentryWindow(&rec);
    w->action = L"destroy";
    HWND hwnd = w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10);
    ASSERT_TRUE(hwnd);
    Pump(30);
    if (t == kClick) {
      Click(hwnd, Center(w->GetPaintManager().FindControl(L"other")));
    } else {
      HWND native = editHwnd(w);
      ASSERT_TRUE(native);
      // Enter reaches the edit's return handler; F6 reaches MessageHandler through the key
      // pre-translation.
      PostMessageW(native, WM_KEYDOWN, t == kEditReturn ? VK_RETURN : VK_F6, 1);
    }
    EXPECT_TRUE(PumpUntil([&] { return rec.called; })) << t;
    EXPECT_FALSE(IsWindow(hwnd)) << t;
    // false means the final message came only after the handler that called DestroyWindow had
    // unwound.
    EXPECT_FALSE(rec.insideHandler) << t << ": final message while the handler was still running";
  }
  PaintManager::SetResourcePath(L"");
}

TEST_F(SkinKitWin, OpeningAndClosingWindowsLeaksNoHandles) {
  // One full life of a window: open it, touch what allocates lazily, close it and wait for the
  // HWND to go. Files without the named controls skip those steps.
  auto cycle = [](const wchar_t* file) {
    WindowPtr w = Open(file);
    if (!w->GetHWND()) return;
    PaintManager& pm = w->GetPaintManager();
    HWND hwnd = w->GetHWND();
    // Touch what allocates lazily: tooltip, focus (native edit), hot states, paint.
    if (Control* close = pm.FindControl(L"closeBtn"))
      PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(Center(close).x, Center(close).y));
    if (Control* edit = pm.FindControl(L"search")) Click(hwnd, Center(edit));
    if (auto* list = pm.FindControlAs<List>(L"list0")) {
      for (int i = 0; i < 3; ++i) {
        DialogBuilder b;
        // Rows are built from row.xml into the window's own paint manager.
        if (Control* row = b.Create(L"row.xml", w.get(), &pm)) list->Add(row);
      }
      list->SelectItem(1);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    Pump(40);
    w->Close();
    PumpUntil([&] { return !IsWindow(hwnd); });
  };
  for (int i = 0; i < 2; ++i) {  // warm-up: fonts, caches and classes made once
    cycle(L"test.xml");
    cycle(L"search.xml");
  }
  // Baselines are taken after warm-up, so only growth from repeated cycles counts.
  DWORD gdiBefore = GdiObjectCount();
  int windowsBefore = ThreadWindowCount();
  for (int i = 0; i < 6; ++i) {
    cycle(L"test.xml");
    cycle(L"search.xml");
  }
  DWORD gdiAfter = GdiObjectCount();
  EXPECT_GT(gdiBefore, 0u);
  // Up to three extra GDI objects are tolerated over twelve cycles, but the window count must
  // match exactly.
  EXPECT_LE(gdiAfter, gdiBefore + 3) << "GDI objects before " << gdiBefore << ", after " << gdiAfter;
  EXPECT_EQ(ThreadWindowCount(), windowsBefore);
}

// Windows give their own timers small ids (the viewer uses 10001 to 10006)
// and kill them freely; the kit's control timers, re-armed on every animation
// frame, must never come to share such an id.
TEST_F(SkinKitWin, KitTimersStayClearOfTheWindowsOwnTimers) {
  WindowPtr w = Open(L"test.xml");
  HWND hwnd = w->GetHWND();
  ASSERT_TRUE(hwnd);
  PaintManager& pm = w->GetPaintManager();
  pm.FindControlAs<AnimatedPicture>(L"anim1")->PauseGif();
  Control* c = pm.FindControl(L"filler");
  ASSERT_TRUE(c);
  int fired = 0;
  c->OnEvent.push_back([&](TEventUI& e) {
    // Counts only timer events for id 7, the id this test arms.
    if (e.Type == EventType::Timer && e.wParam == 7) ++fired;
    return true;
  });
  // Re-arming the same control and id this many times must keep succeeding.
  for (int i = 0; i < 5907; ++i) ASSERT_TRUE(pm.SetTimer(c, 7, 100000));  // an hour-long animation's re-arms
  // This last arm, at 20 ms, is the one expected to fire.
  ASSERT_TRUE(pm.SetTimer(c, 7, 20));
  // Sets and kills timers 10001 to 10100 on the window's own HWND; a kit timer sharing one of
  // those ids would be killed here and never fire.
  for (UINT_PTR id = 10001; id <= 10100; ++id) {
    ::SetTimer(hwnd, id, 50000, nullptr);
    ::KillTimer(hwnd, id);
  }
  EXPECT_TRUE(PumpUntil([&] { return fired > 0; }, 2000)) << "the window's timers took the control's";
  // Stops the control's timers before the window goes.
  pm.KillTimers(c);
}

// Term frees every cached picture before GDI+ shuts down - those of packages
// shared by windows built from a module resource included - and a window
// opened afterwards starts the kit again.
TEST_F(SkinKitWin, TermFreesSharedPicturesAndTheKitStartsAgain) {
  // Declared outside the window's scope so the package outlives its window and Term.
  std::shared_ptr<Package> pkg;
  {
    WindowPtr w = Open(L"test.xml");
    ASSERT_TRUE(w->GetHWND());
    pkg = w->GetPaintManager().GetPackage();
    ASSERT_TRUE(pkg);
    EXPECT_GT(pkg->CachedImageCount(), 0u);
  }
  // Term runs after the only window has closed.
  PaintManager::Term();
  EXPECT_EQ(pkg->CachedImageCount(), 0u) << "pictures would be freed after GDI+ is gone";
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  // Opening test.xml again yields the same package object, so the resource's package outlives Term
  // and is reused.
  EXPECT_EQ(w->GetPaintManager().GetPackage(), pkg) << "windows of one resource share its package";
  EXPECT_GT(pkg->CachedImageCount(), 0u) << "pictures decode again after Term";
}

// borderround rounds the background too: colour and picture stay inside the
// rounded rectangle (round avatars in result rows).
TEST_F(SkinKitWin, BorderRoundClipsTheBackground) {
  // Three 40 x 40 floats on blue: red with rounded corners, the picture with rounded corners, and
  // the picture unrounded for comparison.
  std::wstring dir = MakeSkinFolder(
      L"skinkit_round",
      {{L"round.xml", R"(<Window size="200,100"><VerticalLayout bkcolor="#FF0000FF">
            <Control name="r1" float="true" pos="10,10,50,50" bkcolor="#FFFF0000" borderround="16,16"/>
            <Control name="r2" float="true" pos="60,10,100,50" bkimage="face.png" borderround="16,16"/>
            <Control name="r3" float="true" pos="110,10,150,50" bkimage="face.png"/>
          </VerticalLayout></Window>)"}});
  ASSERT_FALSE(dir.empty());
  {
    // An opaque green picture.
    Gdiplus::Bitmap face(40, 40, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&face);
      Gdiplus::SolidBrush green(Gdiplus::Color(255, 0, 200, 0));
      g.FillRectangle(&green, 0, 0, 40, 40);
    }
    // Written as a PNG beside the layout so bkimage can load it.
    ASSERT_TRUE(SaveAs(face, L"image/png", dir + L"\\face.png"));
  }
  ASSERT_TRUE(PaintManager::SetResourcePath(dir));
  PaintManager::SetDpiOverride(100);
  WindowPtr w(new TestWindow(L"round.xml"));
  w->type = ResourceType::File;
  ASSERT_TRUE(w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10));
  Pump(30);
  SIZE size;
  HBITMAP bmp = Capture(w->GetHWND(), size);
  const COLORREF blue = RGB(0, 0, 0xFF);
  // (11,11) is 1 px inside r1's top-left corner, outside a 16 px arc, so the blue background
  // shows; (30,30) is r1's middle.
  EXPECT_EQ(PixelAt(bmp, 11, 11), blue) << "colour outside the rounded corner";
  EXPECT_EQ(PixelAt(bmp, 30, 30), RGB(0xFF, 0, 0));
  // The same corner point in r3 is green, so the blue at (61,11) in r2 comes from the rounding and
  // not from the picture.
  EXPECT_EQ(PixelAt(bmp, 111, 11), RGB(0, 200, 0)) << "the picture covers its corner when not rounded";
  EXPECT_EQ(PixelAt(bmp, 61, 11), blue) << "picture outside the rounded corner";
  EXPECT_EQ(PixelAt(bmp, 80, 30), RGB(0, 200, 0)) << "the picture itself is drawn inside";
  DeleteObject(bmp);
  w.reset();
  PaintManager::SetResourcePath(L"");
}

// Any process may post the menu's message to a window of ours: only a choice
// a menu made for that window counts, and nothing in wParam is followed.
TEST_F(SkinKitWin, ForgedMenuChoicesAreIgnored) {
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  // A heap string that a pointer in wParam could lead to; it must come through unchanged.
  auto* lure = new wchar_t[16]{L'M', L'e', L'n', L'u', L'_', L'S', L'a', L'v', L'e', 0};  // the old carried form
  // Small integers, an arbitrary value, the string's address and all bits set; no menu of this
  // window produced any of them.
  const WPARAM forged[] = {0, 1, 2, 3, 0xDEADBEEF, reinterpret_cast<WPARAM>(lure), ~WPARAM{0}};
  for (WPARAM v : forged) {
    w->menuChoice = L"unchanged";
    w->customSeen = false;
    PostMessageW(w->GetHWND(), kMenuClickMessage, v, 0);
    // Posted after the forged message, the marker arrives only once that message has been handled,
    // so customSeen means the forged choice was processed.
    PostMessageW(w->GetHWND(), WM_USER + 2024, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return w->customSeen; })) << std::hex << v;
    // TakeMenuItemName gives an empty name for every forged value.
    EXPECT_TRUE(w->menuChoice.empty()) << std::hex << v;
  }
  EXPECT_STREQ(lure, L"Menu_Save") << "a pointer in wParam is never followed or freed";
  delete[] lure;

  // A real choice still arrives afterwards.
  HWND menu = MenuWnd::Show(w->GetHWND(), L"menu.xml", POINT{200, 200}, w->GetPaintManager().GetPackage());
  ASSERT_TRUE(menu);
  Pump(50);
  w->menuChoice.clear();
  // Clicks a point in the menu's client coordinates; the check below expects it to fall on the
  // save item.
  Click(menu, POINT{80, 8 + 36 + 18});
  ASSERT_TRUE(PumpUntil([&] { return !w->menuChoice.empty(); }));
  EXPECT_EQ(w->menuChoice, L"Menu_Save");
}
