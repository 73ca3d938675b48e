// Drives real skin kit windows under wine: layouts from a zip resource,
// positions, synthetic input, notifications, list scrolling, the menu, and
// screenshots of two sample windows at 100 % and 200 %.
#include "win_harness.h"

using namespace skinkit;
using namespace skinkit_test;

// A package built from resource kSkinId reads files by name, treats unknown or empty names as
// misses, and returns a distinct doubled image at 200 % when one exists (800 wide against 400).
TEST_F(SkinKitWin, PackageFromResourceAndVariants) {
  auto pkg = Package::FromResource(GetModuleHandleW(nullptr), kSkinId);
  ASSERT_TRUE(pkg);
  std::string xml;
  EXPECT_TRUE(pkg->ReadFile(L"test.xml", xml));
  EXPECT_NE(xml.find("<Window"), std::string::npos);
  EXPECT_TRUE(pkg->ReadFile(L".\\TEST.xml", xml)) << "names are case-insensitive and take either slash";
  EXPECT_FALSE(pkg->ReadFile(L"missing.xml", xml));
  // An empty name is a miss too.
  EXPECT_FALSE(pkg->ReadFile(L"", xml));
  const ImageInfo* one = pkg->GetImage(L"bg.png", 100);
  const ImageInfo* two = pkg->GetImage(L"bg.png", 200);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->width, 400);
  EXPECT_FALSE(one->doubleSize);
  EXPECT_EQ(two->width, 800);
  EXPECT_TRUE(two->doubleSize);
  EXPECT_EQ(pkg->GetImage(L"nothing.png", 100), nullptr);
  // 999 names no resource in this module, so nothing is returned.
  EXPECT_FALSE(Package::FromResource(GetModuleHandleW(nullptr), 999));
  const char junk[] = "not a zip archive at all";
  // sizeof includes the terminating NUL, giving 25 bytes with no zip structure, which must be
  // rejected.
  EXPECT_FALSE(Package::FromZipMemory(junk, sizeof junk));
  EXPECT_FALSE(Package::FromZipMemory(nullptr, 0));
}

// Builds a folder package in the temp directory, then installs it and later raw zip bytes as the
// process-wide resource used by windows with no package of their own.
TEST_F(SkinKitWin, FolderAndProcessWidePackages) {
  // A folder package, as used during development.
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + L"skinkit_folder_pkg";
  // Results are not checked. A folder left from an earlier run is reused, and "wb" overwrites its
  // files.
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW((dir + L"\\img").c_str(), nullptr);
  auto pkgRes = Package::FromResource(GetModuleHandleW(nullptr), kSkinId);
  ASSERT_TRUE(pkgRes);
  std::string png;
  // The avatar bytes come from the resource package, so the folder holds a real PNG.
  ASSERT_TRUE(pkgRes->ReadFile(L"avatar.png", png));
  // A fatal gtest assertion inside the lambda only returns from the lambda, so the test itself
  // goes on.
  auto write = [](const std::wstring& path, const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  };
  write(dir + L"\\img\\a.png", png);
  // The label refers to its image with a forward slash.
  write(dir + L"\\small.xml", "<Window size=\"120,80\"><Label name=\"l\" bkimage=\"img/a.png\"/></Window>");
  auto folder = Package::FromFolder(dir);
  ASSERT_TRUE(folder);
  std::string xml;
  EXPECT_TRUE(folder->ReadFile(L"small.xml", xml));
  EXPECT_FALSE(folder->ReadFile(L"img/none.png", xml));
  // Lookup here uses a backslash. The width of 32 shows the 1x picture's own size is reported, not
  // doubled.
  const ImageInfo* img = folder->GetImage(L"img\\a.png", 200);
  ASSERT_TRUE(img);
  EXPECT_FALSE(img->doubleSize) << "no _2x file: the 1x picture is stretched";
  EXPECT_EQ(img->width, 32);
  // A folder that does not exist gives no package.
  EXPECT_FALSE(Package::FromFolder(dir + L"\\missing"));

  // JPEG and BMP decode too: write the avatar in both formats with GDI+.
  {
    Gdiplus::Bitmap src(40, 30, PixelFormat32bppARGB);
    {
      // The Graphics object is scoped so its drawing is finished before the bitmap is encoded.
      Gdiplus::Graphics g(&src);
      Gdiplus::SolidBrush brush(Gdiplus::Color(255, 200, 40, 40));
      g.FillRectangle(&brush, 0, 0, 40, 30);
    }
    ASSERT_TRUE(SaveAs(src, L"image/jpeg", dir + L"\\img\\b.jpg"));
    ASSERT_TRUE(SaveAs(src, L"image/bmp", dir + L"\\img\\c.bmp"));
  }
  // Each format must decode back to the source's 40×30.
  for (const wchar_t* name : {L"img/b.jpg", L"img/c.bmp"}) {
    const ImageInfo* info = folder->GetImage(name, 100);
    ASSERT_TRUE(info) << Narrow(name);
    EXPECT_EQ(info->width, 40) << Narrow(name);
    EXPECT_EQ(info->height, 30) << Narrow(name);
  }

  // A window that names no package of its own uses the process-wide one.
  ASSERT_TRUE(PaintManager::SetResourcePath(dir));
  // DPI is pinned at 100 so the window's width equals the layout's 120.
  PaintManager::SetDpiOverride(100);
  WindowPtr w(new TestWindow(L"small.xml"));
  w->type = ResourceType::File;
  // The requested 10×10 is replaced by the layout's size="120,80".
  ASSERT_TRUE(w->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10));
  RECT rc;
  GetWindowRect(w->GetHWND(), &rc);
  EXPECT_EQ(rc.right - rc.left, 120);
  EXPECT_NE(w->GetPaintManager().FindControl(L"l"), nullptr);
  // The first window is released before the resource switches to zip bytes.
  w.reset();
  // Same from zip bytes in memory.
  std::string zip;
  {
    HRSRC r = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kSkinId), L"ZIPRES");
    ASSERT_TRUE(r);
    // LockResource points into the loaded module, and assign copies SizeofResource bytes into the
    // string.
    zip.assign(static_cast<const char*>(LockResource(LoadResource(GetModuleHandleW(nullptr), r))),
               SizeofResource(GetModuleHandleW(nullptr), r));
  }
  ASSERT_TRUE(PaintManager::SetResourceZip(zip.data(), zip.size()));
  // With the caller's buffer zeroed, the window below can only succeed if its layout comes from
  // the copy held by the kit.
  zip.assign(zip.size(), '\0');  // the kit keeps its own copy
  WindowPtr w2(new TestWindow(L"test.xml"));
  w2->type = ResourceType::File;
  ASSERT_TRUE(w2->Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10));
  EXPECT_NE(w2->GetPaintManager().FindControl(L"okBtn"), nullptr);
  w2.reset();
  EXPECT_FALSE(PaintManager::SetResourceZip("junk", 4));
  // After a rejected zip no process-wide package remains, so a failed set also drops the previous
  // one.
  EXPECT_FALSE(PaintManager::GetResourcePackage());
}

// Runs once per scale, and every expected pixel value in the loop is multiplied by s.
TEST_F(SkinKitWin, WindowSizeAndPositionsFollowTheLayout) {
  for (int scale : {100, 200}) {
    WindowPtr w = Open(L"test.xml", scale);
    ASSERT_TRUE(w->GetHWND()) << scale;
    // s is 1 at 100 % and 2 at 200 %. The integer division only works for scales that are whole
    // multiples of 100.
    int s = scale / 100;
    RECT rc;
    GetWindowRect(w->GetHWND(), &rc);
    EXPECT_EQ(rc.right - rc.left, 400 * s) << scale;
    EXPECT_EQ(rc.bottom - rc.top, 300 * s) << scale;
    // IndexOf gives the entry's position in the log, so 0 means "init" was the first thing logged.
    EXPECT_EQ(w->IndexOf(L"init"), 0) << "the init hook runs after the layout is built";
    // Each rectangle is the control's position at 100 %. For example, okBtn {0,235,280,300}
    // becomes {0,470,560,600} at 200 %.
    struct Case {
      const wchar_t* name;
      RECT at100;
    } cases[] = {
        {L"title", {0, 0, 400, 60}},          {L"closeBtn", {370, 12, 386, 28}}, {L"check1", {40, 70, 260, 90}},
        {L"filler", {0, 60, 400, 235}},       {L"bottom", {0, 235, 400, 300}},   {L"okBtn", {0, 235, 280, 300}},
        {L"cancelBtn", {280, 235, 400, 300}}, {L"tip", {150, 130, 250, 170}},
        {L"strip", {240, 202, 360, 226}},
    };
    for (const Case& c : cases) {
      Control* ctl = w->GetPaintManager().FindControl(c.name);
      ASSERT_NE(ctl, nullptr) << Narrow(c.name);
      RECT got = ctl->GetPos();
      RECT want{c.at100.left * s, c.at100.top * s, c.at100.right * s, c.at100.bottom * s};
      // The failure message prints the rectangle actually found, so a mismatch can be read off
      // directly.
      EXPECT_TRUE(EqualRect(&got, &want)) << Narrow(c.name) << " at " << scale << "%: " << got.left << ","
                                          << got.top << "," << got.right << "," << got.bottom;
    }
    // windowinit arrives through the message queue, so the loop pumps until it appears in the log
    // instead of checking once.
    EXPECT_TRUE(PumpUntil([&] { return w->Has(L"windowinit:root"); })) << "windowinit";
    // The default list made the first box ticked; the element said no for the second.
    auto* c1 = w->GetPaintManager().FindControlAs<CheckBox>(L"check1");
    auto* c2 = w->GetPaintManager().FindControlAs<CheckBox>(L"check2");
    ASSERT_TRUE(c1 && c2);
    EXPECT_TRUE(c1->IsSelected());
    EXPECT_FALSE(c2->IsSelected());
    // The same 24 is expected at both scales, so this getter reports the layout's unscaled
    // padding.
    EXPECT_EQ(c1->GetTextPadding().left, 24);
  }
}

// Each Click is aimed at a control's centre, and the window logs every notification as
// "type:name".
TEST_F(SkinKitWin, ClicksRaiseNotificationsWithTheirSender) {
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  PaintManager& pm = w->GetPaintManager();
  HWND hwnd = w->GetHWND();

  Click(hwnd, Center(pm.FindControl(L"closeBtn")));
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"click:closeBtn"); }));
  // notes keeps the whole notification, and its sender must be the same pointer that FindControl
  // returns.
  EXPECT_EQ(w->notes.back().pSender, pm.FindControl(L"closeBtn"));

  auto* check = pm.FindControlAs<CheckBox>(L"check1");
  Click(hwnd, Center(check));
  // No pump comes first, so the notification must already be logged when Click returns.
  EXPECT_TRUE(w->Has(L"selectchanged:check1"));
  // check1 started ticked, so this one click must untick it.
  EXPECT_FALSE(check->IsSelected());

  // Disabled buttons stay silent; enabled again they click.
  auto* ok = pm.FindControlAs<Button>(L"okBtn");
  ok->SetEnabled(false);
  // Clearing the log makes sure only clicks made after disabling okBtn are counted.
  w->log.clear();
  Click(hwnd, Center(ok));
  EXPECT_FALSE(w->Has(L"click:okBtn"));
  ok->SetEnabled(true);
  Click(hwnd, Center(ok));
  EXPECT_TRUE(w->Has(L"click:okBtn"));

  // Hovering makes a button hot; leaving the window clears it. The move is
  // posted while the real pointer is elsewhere, so wine's leave tracking
  // soon sends a WM_MOUSELEAVE of its own: the state is read once the move
  // (and only moves) has been handled.
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(Center(ok).x, Center(ok).y));
  MSG move;
  // Only WM_MOUSEMOVE is pulled from the queue. PaintManager::TranslateMessage sees it first, and
  // DispatchMessageW runs only when it declines.
  while (PeekMessageW(&move, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
    if (!PaintManager::TranslateMessage(&move)) DispatchMessageW(&move);
  }
  EXPECT_TRUE(ok->GetButtonState() & kStateHot);
  PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  // This lets the posted leave be handled before the hot bit is read again.
  Pump(30);
  EXPECT_FALSE(ok->GetButtonState() & kStateHot);

  // Button down on one control, up elsewhere: no click.
  w->log.clear();
  // The press lands on okBtn and the release on cancelBtn, so neither button gets a full
  // press-and-release.
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Center(ok).x, Center(ok).y));
  POINT away = Center(pm.FindControl(L"cancelBtn"));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(away.x, away.y));
  Pump(30);
  EXPECT_FALSE(w->Has(L"click:okBtn"));
  EXPECT_FALSE(w->Has(L"click:cancelBtn"));

  // Enter on a focused button clicks it (the window's default key response
  // declines Enter).
  w->log.clear();
  pm.SetFocus(ok);
  // An lParam of 1 is a repeat count of one with no other key flags.
  PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 1);
  Pump(30);
  // 13 is VK_RETURN. The window's own key handler logs the key, and the kit then turns it into the
  // click.
  EXPECT_TRUE(w->Has(L"key:13"));
  EXPECT_TRUE(w->Has(L"click:okBtn"));

  // A horizontal strip scrolls sideways by its step (no bar is drawn).
  auto* strip = static_cast<Container*>(pm.FindControl(L"strip"));
  ASSERT_TRUE(strip);
  // Four 60-wide items with three 10-wide gaps span 270. Minus the 120-wide viewport, that leaves
  // 150, the limit checked below.
  EXPECT_EQ(strip->GetScrollRange().cx, 4 * 60 + 3 * 10 - 120);
  EXPECT_EQ(strip->GetScrollRange().cy, 0);
  POINT sp = Center(strip);
  // WM_MOUSEWHEEL carries screen coordinates, so the strip's client centre is converted first.
  ClientToScreen(hwnd, &sp);
  w->log.clear();
  // This is one notch down. The expected 70 equals one item width plus one gap.
  PostMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(sp.x, sp.y));
  Pump(30);
  EXPECT_EQ(strip->GetScrollPos().cx, 70);
  // Items move left by the scroll position: 240 − 70 = 170.
  EXPECT_EQ(strip->GetItemAt(0)->GetPos().left, 240 - 70);
  EXPECT_TRUE(w->Has(L"scroll:strip"));
  // 1000 is far beyond the 150 range.
  strip->SetScrollPos(SIZE{1000, 0});
  EXPECT_EQ(strip->GetScrollPos().cx, 150) << "clamped to the range";

  // Row-state style custom messages reach the hook.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 2024, 0, 0), 1);
  EXPECT_TRUE(w->customSeen);

  // Renaming keeps lookups in step.
  Control* result2 = pm.FindControl(L"result2");
  // The manager's name lookup must follow the rename: the old name misses and the new one finds
  // the same control.
  result2->SetName(L"renamed");
  EXPECT_EQ(pm.FindControl(L"result2"), nullptr);
  EXPECT_EQ(pm.FindControl(L"renamed"), result2);

  // Hidden controls take no clicks and leave the layout.
  auto* cancel = pm.FindControl(L"cancelBtn");
  cancel->SetVisible(false);
  // After the layout is recomputed, okBtn takes the space cancelBtn gave up, so its right edge
  // moves from 280 to 400.
  pm.UpdateLayout();
  RECT okPos = ok->GetPos();
  EXPECT_EQ(okPos.right, 400);
}

// Hit-testing answers HTCAPTION over areas where no control takes the mouse, so those areas drag
// the window. Buttons answer HTCLIENT.
TEST_F(SkinKitWin, CaptionDragsWhereNoControlTakesTheMouse) {
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  HWND hwnd = w->GetHWND();
  // WM_NCHITTEST expects screen coordinates, so the client point is converted before sending.
  auto hit = [&](POINT client) {
    POINT pt = client;
    ClientToScreen(hwnd, &pt);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  };
  PaintManager& pm = w->GetPaintManager();
  EXPECT_EQ(hit(Center(pm.FindControl(L"title"))), HTCAPTION);
  EXPECT_EQ(hit(Center(pm.FindControl(L"filler"))), HTCAPTION);
  EXPECT_EQ(hit(Center(pm.FindControl(L"closeBtn"))), HTCLIENT);
  EXPECT_EQ(hit(Center(pm.FindControl(L"okBtn"))), HTCLIENT);
  MINMAXINFO mmi{};
  // The minimum tracking size is expected to equal the 400×300 layout size.
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, 400);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 300);
}

// Points one pixel in from each edge and corner of search.xml must map to the matching sizing
// codes.
TEST_F(SkinKitWin, SizeBoxCornersAndAlpha) {
  WindowPtr w = Open(L"search.xml");
  ASSERT_TRUE(w->GetHWND());
  HWND hwnd = w->GetHWND();
  auto hit = [&](int x, int y) {
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  };
  struct Case {
    int x, y;
    LRESULT want;
  } cases[] = {
      {1, 1, HTTOPLEFT},    {358, 1, HTTOPRIGHT}, {1, 318, HTBOTTOMLEFT}, {358, 318, HTBOTTOMRIGHT},
      {180, 1, HTTOP},      {180, 318, HTBOTTOM}, {1, 150, HTLEFT},       {358, 150, HTRIGHT},
      {100, 38, HTCAPTION},  // caption band above the options, on the edit row's padding
      {180, 200, HTCLIENT},  // list
  };
  // The failing point is printed with the result.
  for (const Case& c : cases) EXPECT_EQ(hit(c.x, c.y), c.want) << c.x << "," << c.y;
  BYTE alpha = 0;
  DWORD flags = 0;
  // The window must have the layered style for the constant alpha of 240 to be readable.
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
  ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 240);

  WindowPtr r = Open(L"test.xml");
  // An empty region is created to receive the window's region. GetWindowRgn returns ERROR when no
  // region is set.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(r->GetHWND(), rgn), ERROR) << "rounded corners clip the window";
  // The top-left corner pixel is cut away by the rounding, while the centre of the 400×300 window
  // stays inside.
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_TRUE(PtInRegion(rgn, 200, 150));
  // The region belongs to the caller and is freed here.
  DeleteObject(rgn);
}

// Checks key routing: the window's handler sees keys before the kit acts on them.
TEST_F(SkinKitWin, KeysReachTheWindowFirstAndFocusMoves) {
  WindowPtr w = Open(L"search.xml");
  ASSERT_TRUE(w->GetHWND());
  HWND hwnd = w->GetHWND();
  PaintManager& pm = w->GetPaintManager();
  auto* edit = pm.FindControlAs<Edit>(L"search");
  ASSERT_TRUE(edit);

  // Focus and typing: setfocus, textchanged, return, killfocus.
  Click(hwnd, Center(edit));
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"setfocus:search"); }));
  // The Edit is backed by a native child window, and that child is the one holding Win32 focus.
  HWND native = edit->GetNativeWindow();
  ASSERT_TRUE(native);
  EXPECT_EQ(GetFocus(), native);
  // Typing is simulated by posting WM_CHAR straight to the native edit.
  PostMessageW(native, WM_CHAR, L'k', 1);
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"textchanged:search"); }));
  EXPECT_EQ(edit->GetText(), L"k");
  PostMessageW(native, WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"return:search"); }));
  EXPECT_GE(w->IndexOf(L"key:13"), 0) << "key-down in the edit reached the window's handler";
  // Both entries must exist, with the key logged ahead of "return:search".
  EXPECT_LT(w->IndexOf(L"key:13"), w->IndexOf(L"return:search")) << "before the kit";

  // A key the window handles itself never reaches the focused edit.
  PostMessageW(native, WM_KEYDOWN, VK_F5, 1);
  Pump(30);
  EXPECT_GE(w->IndexOf(L"key:116"), 0);

  // Tab cycles focus to the next control; turned off, it stays and the
  // window still sees the key.
  w->log.clear();
  PostMessageW(native, WM_KEYDOWN, VK_TAB, 1);
  // 9 is VK_TAB. Focus leaves search and, as the next check shows, lands on "second".
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"killfocus:search"); }));
  EXPECT_EQ(pm.GetFocus(), pm.FindControl(L"second"));
  // With tab cycling off, Tab is still logged by the window but focus must stay on "second".
  pm.SetTabCycling(false);
  w->log.clear();
  HWND native2 = static_cast<Edit*>(pm.FindControl(L"second"))->GetNativeWindow();
  PostMessageW(native2, WM_KEYDOWN, VK_TAB, 1);
  // No notification is expected here, so a fixed pump is used instead of PumpUntil.
  Pump(50);
  EXPECT_TRUE(w->Has(L"key:9"));
  EXPECT_EQ(pm.GetFocus(), pm.FindControl(L"second"));

  // Programmatic text changes report too; cue text shows when empty.
  w->log.clear();
  // Clearing the text in code must raise textchanged just as typing does.
  edit->SetText(L"");
  EXPECT_TRUE(PumpUntil([&] { return w->Has(L"textchanged:search"); }));
  EXPECT_EQ(edit->GetText(), L"");

  // Option group: one selected at a time.
  auto* o0 = pm.FindControlAs<Option>(L"opt0");
  auto* o1 = pm.FindControlAs<Option>(L"opt1");
  // Selecting opt1 must unselect opt0 in the same group.
  Click(hwnd, Center(o1));
  EXPECT_TRUE(o1->IsSelected());
  EXPECT_FALSE(o0->IsSelected());
  EXPECT_TRUE(w->Has(L"selectchanged:opt1"));

  // Tab layout: select the second page.
  auto* tabs = pm.FindControlAs<TabLayout>(L"tabs");
  EXPECT_EQ(tabs->GetCurSel(), 0);
  w->log.clear();
  // Page 1 becomes visible and page 0's list0 is hidden.
  EXPECT_TRUE(tabs->SelectItem(1));
  EXPECT_TRUE(w->Has(L"tabselect:tabs"));
  EXPECT_FALSE(pm.FindControl(L"list0")->IsVisible());
  EXPECT_TRUE(pm.FindControl(L"list1")->IsVisible());

  // Combo and slider.
  auto* combo = pm.FindControlAs<Combo>(L"combo");
  EXPECT_EQ(combo->GetText(), L"12pt");
  w->log.clear();
  // The items seen are index 0 "8pt", index 2 "14pt", and "12pt" at start. Index 7 is out of range
  // and is refused.
  EXPECT_TRUE(combo->SelectItem(2));
  EXPECT_TRUE(w->Has(L"itemselect:combo"));
  EXPECT_EQ(combo->GetText(), L"14pt");
  EXPECT_FALSE(combo->SelectItem(7));
  // The drop-down lists the items; clicking one selects it.
  w->log.clear();
  Click(hwnd, Center(combo));
  HWND drop = nullptr;
  // The drop-down is a separate top-level window found by class name. The lambda stores the handle
  // in drop as it searches.
  ASSERT_TRUE(PumpUntil([&] { return (drop = FindWindowW(L"SkinKitComboDrop", nullptr)) != nullptr; }));
  EXPECT_TRUE(w->Has(L"dropdown:combo"));
  // In the drop window's client coordinates, (10,5) lies in the first item.
  Click(drop, POINT{10, 5});  // first item
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(drop); }));
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(combo->GetText(), L"8pt");
  EXPECT_TRUE(w->Has(L"itemselect:combo"));

  auto* slider = pm.FindControlAs<Slider>(L"slider");
  RECT sr = slider->GetPos();
  w->log.clear();
  // A click one pixel inside the right end sets the value the test expects at the top, 100.
  Click(hwnd, POINT{sr.right - 1, (sr.top + sr.bottom) / 2});
  EXPECT_TRUE(w->Has(L"valuechanged:slider"));
  EXPECT_EQ(slider->GetValue(), 100);
  // Two fifths along the track falls between steps, and the expected 50 shows the value was
  // snapped rather than taken raw.
  Click(hwnd, POINT{sr.left + (sr.right - sr.left) * 2 / 5, (sr.top + sr.bottom) / 2});
  EXPECT_EQ(slider->GetValue(), 50) << "values snap to the step";
}

// Twenty rows are built from the row.xml template. The window acts as builder callback so each row
// is a TestRow.
TEST_F(SkinKitWin, ListFromTemplateScrollsAndReportsItems) {
  WindowPtr w = Open(L"search.xml");
  ASSERT_TRUE(w->GetHWND());
  HWND hwnd = w->GetHWND();
  PaintManager& pm = w->GetPaintManager();
  auto* list = pm.FindControlAs<List>(L"list0");
  ASSERT_TRUE(list);
  for (int i = 0; i < 20; ++i) {
    DialogBuilder b;
    Control* row = b.Create(L"row.xml", w.get(), &pm);
    ASSERT_TRUE(row);
    ASSERT_TRUE(dynamic_cast<TestRow*>(row)) << "the builder callback made the custom row";
    ASSERT_TRUE(list->Add(row));
    // The title uses inline markup: <f 1> selects a font and <c #…> a colour for the span.
    static_cast<Label*>(PaintManager::FindSubControlByName(row, L"title"))
        ->SetText(L"<f 1>张三 " + std::to_wstring(i) + L"</f> <c #FFFF8C00>match</c>");
    PaintManager::FindSubControlByName(row, L"sub")->SetText(L"部门 " + std::to_wstring(i));
  }
  // A null control is refused.
  EXPECT_FALSE(list->Add(nullptr));
  pm.UpdateLayout();
  Pump(30);
  EXPECT_EQ(list->GetCount(), 20);
  // Rows are 40 high: 20 × 40 = 800, minus the list's visible height, is the vertical range.
  EXPECT_EQ(list->GetScrollRange().cy, 20 * 40 - (list->GetPos().bottom - list->GetPos().top));
  EXPECT_EQ(list->GetScrollPos().cy, 0);

  // Wheel scrolls and reports "scroll".
  w->log.clear();
  POINT c = Center(list);
  POINT sc = c;
  ClientToScreen(hwnd, &sc);
  PostMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(sc.x, sc.y));
  // The wheel point is in screen coordinates, like the strip case above.
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"scroll:list0"); }));
  int pos = list->GetScrollPos().cy;
  EXPECT_GT(pos, 0);
  RECT first = list->GetItemAt(0)->GetPos();
  // The first row's top sits above the list's top by exactly the scroll position.
  EXPECT_EQ(first.top, list->GetPos().top - pos) << "rows move up by the scroll position";

  // The scroll bar: a click below the thumb pages down.
  RECT bar = list->GetVScrollBarRect();
  ASSERT_FALSE(IsRectEmpty(&bar));
  RECT thumb = list->GetVThumbRect();
  w->log.clear();
  // The midpoint between the thumb's bottom and the bar's bottom is in the track below the thumb.
  Click(hwnd, POINT{(bar.left + bar.right) / 2, (thumb.bottom + bar.bottom) / 2});
  EXPECT_GT(list->GetScrollPos().cy, pos);
  EXPECT_TRUE(w->Has(L"scroll:list0"));
  // Scrolling goes back to the wheel position, so row 3's label is where the following click
  // expects it.
  list->SetScrollPos(SIZE{0, pos});

  // Clicking a row (on its label) selects it and reports the row.
  w->log.clear();
  ListContainerElement* row3 = list->GetRow(3);
  // The click lands on the label inside the row, yet the row itself must be reported as sender.
  Click(hwnd, Center(PaintManager::FindSubControlByName(row3, L"title")));
  ASSERT_TRUE(w->Has(L"itemclick:"));
  const TNotifyUI* click = nullptr;
  // The last itemclick in notes is kept.
  for (auto& n : w->notes)
    if (n.sType == L"itemclick") click = &n;
  ASSERT_TRUE(click);
  EXPECT_EQ(click->pSender, row3);
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_TRUE(row3->IsSelected());
  // The selected row's title switches to opaque white.
  EXPECT_EQ(static_cast<Label*>(PaintManager::FindSubControlByName(row3, L"title"))->GetTextColor(), 0xFFFFFFFFu);
  EXPECT_TRUE(w->Has(L"itemselect:list0"));

  // Keyboard: Down moves the selection (the window sees the key first),
  // Enter activates; double-click activates.
  w->log.clear();
  // 40 is VK_DOWN. The log must show the key before the selection change.
  PostMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 1);
  ASSERT_TRUE(PumpUntil([&] { return w->Has(L"itemselect:list0"); }));
  EXPECT_LT(w->IndexOf(L"key:40"), w->IndexOf(L"itemselect:list0"));
  EXPECT_EQ(list->GetCurSel(), 4);
  EXPECT_FALSE(row3->IsSelected());
  EXPECT_TRUE(w->Has(L"itemunselect:"));
  // notes is cleared so only notifications caused by Enter are searched.
  w->notes.clear();
  PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 1);
  Pump(30);
  bool activated = false;
  for (auto& n : w->notes)
    if (n.sType == L"itemactivate" && n.pSender == list->GetRow(4)) activated = true;
  EXPECT_TRUE(activated);

  // Selecting far down scrolls the row into view.
  EXPECT_TRUE(list->SelectItem(19));
  EXPECT_EQ(list->GetScrollPos().cy, list->GetScrollRange().cy);
  // Index 20 equals the count and is refused.
  EXPECT_FALSE(list->SelectItem(20));

  // Removing rows keeps indexes and selection consistent.
  EXPECT_TRUE(list->RemoveAt(0));
  EXPECT_EQ(list->GetCurSel(), 18);
  EXPECT_EQ(list->GetRow(0)->GetIndex(), 0);
  // After RemoveAll the selection is −1, and after a layout pass the range collapses to 0.
  list->RemoveAll();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->GetCurSel(), -1);
  pm.UpdateLayout();
  EXPECT_EQ(list->GetScrollRange().cy, 0);
}

// anim1 is an 8-frame GIF that starts on its own. Context menus are requested only by controls
// marked for it.
TEST_F(SkinKitWin, GifPlaysAndContextMenuNotifies) {
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  PaintManager& pm = w->GetPaintManager();
  auto* gif = pm.FindControlAs<AnimatedPicture>(L"anim1");
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->GetFrameCount(), 8u);
  EXPECT_TRUE(gif->IsPlaying()) << "autoplay";
  UINT first = gif->GetFrameIndex();
  // This waits up to 1000 for the frame index to change.
  EXPECT_TRUE(PumpUntil([&] { return gif->GetFrameIndex() != first; }, 1000)) << "frames advance by their delay";
  // Hiding stops playback, and showing again resumes it.
  gif->SetVisible(false);
  EXPECT_FALSE(gif->IsPlaying()) << "hidden animations pause";
  gif->SetVisible(true);
  EXPECT_TRUE(gif->IsPlaying());
  // A failed load leaves the picture without an image rather than keeping the old one.
  EXPECT_FALSE(gif->LoadImageByName(L"missing.gif"));
  EXPECT_EQ(gif->GetImage(), nullptr);

  POINT pt = Center(pm.FindControl(L"result1"));
  ClientToScreen(w->GetHWND(), &pt);
  // WM_CONTEXTMENU takes the window handle in wParam and screen coordinates in lParam.
  PostMessageW(w->GetHWND(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->GetHWND()), MAKELPARAM(pt.x, pt.y));
  Pump(30);
  EXPECT_TRUE(w->Has(L"menu:result1"));
  w->log.clear();
  pt = Center(pm.FindControl(L"title"));
  ClientToScreen(w->GetHWND(), &pt);
  PostMessageW(w->GetHWND(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->GetHWND()), MAKELPARAM(pt.x, pt.y));
  Pump(30);
  EXPECT_FALSE(w->Has(L"menu:title")) << "only controls with menu=true ask for a menu";
}

// The popup from menu.xml reports the chosen item's name back to the owner and closes on a choice
// or on Escape.
TEST_F(SkinKitWin, MenuPostsTheChosenItemName) {
  WindowPtr w = Open(L"test.xml");
  ASSERT_TRUE(w->GetHWND());
  POINT pt{200, 200};
  HWND menu = MenuWnd::Show(w->GetHWND(), L"menu.xml", pt, w->GetPaintManager().GetPackage());
  ASSERT_TRUE(menu);
  Pump(50);
  RECT rc;
  GetWindowRect(menu, &rc);
  EXPECT_EQ(rc.right - rc.left, 160);
  // The height is 8 of top padding plus two 36-high items plus 8 of bottom padding, which is 88.
  EXPECT_EQ(rc.bottom - rc.top, 8 + 2 * 36 + 8);
  // Second entry: y = 8 + 36 + 18.
  Click(menu, POINT{80, 8 + 36 + 18});
  // menuChoice is filled in by the owner window when the menu posts the chosen name.
  ASSERT_TRUE(PumpUntil([&] { return !w->menuChoice.empty(); }));
  EXPECT_EQ(w->menuChoice, L"Menu_Save");
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(menu); })) << "the menu closes itself";

  // Escape closes without a choice.
  w->menuChoice.clear();
  menu = MenuWnd::Show(w->GetHWND(), L"menu.xml", pt, w->GetPaintManager().GetPackage());
  ASSERT_TRUE(menu);
  Pump(30);
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(menu); }));
  EXPECT_TRUE(w->menuChoice.empty());
}

// Escape alone does nothing here. Close(1) destroys the window, after which the final-message hook
// must have run.
TEST_F(SkinKitWin, CloseDestroysAndCallsFinalMessage) {
  WindowPtr w = Open(L"test.xml");
  HWND hwnd = w->GetHWND();
  ASSERT_TRUE(hwnd);
  PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 1);  // swallowed by the default key response
  Pump(30);
  EXPECT_TRUE(IsWindow(hwnd));
  w->Close(1);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_TRUE(w->finalSeen);
  // Once destroyed, the wrapper no longer holds a handle.
  EXPECT_EQ(w->GetHWND(), nullptr);
}

// An unknown layout name still yields a window, but with no root control and no lookups.
TEST_F(SkinKitWin, MissingSkinGivesAnEmptyWindow) {
  WindowPtr w = Open(L"no_such_layout.xml");
  ASSERT_TRUE(w->GetHWND());
  EXPECT_EQ(w->GetPaintManager().GetRoot(), nullptr);
  EXPECT_EQ(w->GetPaintManager().FindControl(L"title"), nullptr);
  Pump(30);  // painting an empty window must not crash
}

// Each sample is opened at both scales, captured, saved as PNG, and spot-checked at pixels scaled
// by k.
TEST_F(SkinKitWin, ScreenshotsOfSampleWindows) {
  std::wstring dir = ArtifactDir();
  struct Shot {
    const wchar_t* file;
    int scale;
    const wchar_t* out;
  } shots[] = {
      {L"test.xml", 100, L"skinkit_sample_100.png"},
      {L"test.xml", 200, L"skinkit_sample_200.png"},
      {L"search.xml", 100, L"skinkit_search_100.png"},
      {L"search.xml", 200, L"skinkit_search_200.png"},
  };
  for (const Shot& s : shots) {
    WindowPtr w = Open(s.file, s.scale);
    ASSERT_TRUE(w->GetHWND());
    PaintManager& pm = w->GetPaintManager();
    // Only search.xml has list0, so test.xml shots skip filling rows.
    if (auto* list = pm.FindControlAs<List>(L"list0")) {
      const wchar_t* names[] = {L"张三", L"李四", L"王五", L"赵六", L"孙七", L"周八", L"吴九", L"郑十"};
      for (int i = 0; i < 8; ++i) {
        DialogBuilder b;
        Control* row = b.Create(L"row.xml", w.get(), &pm);
        ASSERT_TRUE(row && list->Add(row));
        static_cast<Label*>(PaintManager::FindSubControlByName(row, L"title"))
            ->SetText(std::wstring(L"<f 1>") + names[i] + L"</f> <c #FFFF8C00>skin</c>kit");
        PaintManager::FindSubControlByName(row, L"sub")->SetText(L"研发部 · 在线");
      }
      list->SelectItem(1);
    }
    // This gives the window time to paint before capture.
    Pump(100);
    SIZE size;
    // Capture returns a bitmap the caller must delete and reports its size.
    HBITMAP bmp = Capture(w->GetHWND(), size);
    // The expected width is 400 for test.xml and 360 for search.xml, times the scale.
    EXPECT_EQ(size.cx, (wcscmp(s.file, L"test.xml") == 0 ? 400 : 360) * s.scale / 100);
    std::wstring path = dir + L"\\" + s.out;
    EXPECT_TRUE(SavePng(bmp, path)) << Narrow(path);
    int k = s.scale / 100;
    if (wcscmp(s.file, L"test.xml") == 0) {
      // The green button and the progress fill are where the layout put them.
      EXPECT_EQ(PixelAt(bmp, 10 * k, 290 * k), RGB(0x00, 0xBB, 0x5D));
      EXPECT_EQ(PixelAt(bmp, 50 * k, 163 * k), RGB(0x00, 0xBB, 0x5D));
      EXPECT_EQ(PixelAt(bmp, 300 * k, 163 * k), RGB(0xE0, 0xE0, 0xE0));
    } else {
      // The selected row (index 1) has the selected colour.
      RECT row = pm.FindControlAs<List>(L"list0")->GetRow(1)->GetPos();
      // The sample point is 3 pixels in from the selected row's top-right corner.
      EXPECT_EQ(PixelAt(bmp, row.right - 3 * k, row.top + 3 * k), RGB(0xFF, 0x8C, 0x00));
    }
    DeleteObject(bmp);
  }
}

// layered.xml is 220 wide. The pixels read here are the ones passed to UpdateLayeredWindow.
TEST_F(SkinKitWin, LayeredWindowPaintsWithAlpha) {
  WindowPtr w = Open(L"layered.xml");
  ASSERT_TRUE(w->GetHWND());
  EXPECT_TRUE(GetWindowLongPtrW(w->GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED);
  InvalidateRect(w->GetHWND(), nullptr, FALSE);
  Pump(50);
  RECT rc;
  GetWindowRect(w->GetHWND(), &rc);
  EXPECT_EQ(rc.right - rc.left, 220);
  // The surface handed to UpdateLayeredWindow: transparent around the bar,
  // opaque on it (also where GDI drew text), half on the translucent filler.
  SIZE size{};
  // The buffer is 4 bytes per pixel, with rows indexed from the top, so a control's client
  // position maps straight onto it.
  BYTE* bits = w->GetPaintManager().GetOffscreenBits(&size);
  ASSERT_TRUE(bits);
  ASSERT_EQ(size.cx, 220);
  // Byte 3 of each pixel is alpha.
  auto alpha = [&](int x, int y) { return bits[(static_cast<size_t>(y) * size.cx + x) * 4 + 3]; };
  EXPECT_EQ(alpha(2, 2), 0);
  EXPECT_EQ(alpha(8, 30), 255);
  RECT tool = w->GetPaintManager().FindControl(L"tool1")->GetPos();
  int textPixels = 0, opaque = 0;
  for (int y = tool.top; y < tool.bottom; ++y)
    for (int x = tool.left; x < tool.right; ++x) {
      const BYTE* p = bits + (static_cast<size_t>(y) * size.cx + x) * 4;
      if (p[3] == 255) ++opaque;
      // A pixel dark in all three colour bytes counts as text.
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) ++textPixels;
    }
  EXPECT_GT(textPixels, 0) << "the caption was drawn";
  // Every pixel of tool1 must be fully opaque, text included.
  EXPECT_EQ(opaque, (tool.right - tool.left) * (tool.bottom - tool.top));
  // Translucent red over the transparent margin keeps its alpha; over the
  // white bar it blends to an opaque pink.
  EXPECT_GT(alpha(216, 30), 100);
  EXPECT_LT(alpha(216, 30), 160);
  EXPECT_EQ(alpha(200, 30), 255);
  const BYTE* pink = bits + (static_cast<size_t>(30) * size.cx + 200) * 4;
  // Byte 1 (green) near 127 and byte 2 (red) at 255 is red blended half over white.
  EXPECT_NEAR(pink[1], 127, 3);
  EXPECT_NEAR(pink[2], 255, 3);
  {
    // This GDI+ bitmap wraps bits in place with a stride of cx × 4, and is scoped so it is gone
    // before the surface changes.
    Gdiplus::Bitmap surface(size.cx, size.cy, size.cx * 4, PixelFormat32bppPARGB, bits);
    EXPECT_TRUE(SaveAs(surface, L"image/png", ArtifactDir() + L"\\skinkit_layered_100.png"));
  }
  // Clicks still reach controls in a layered window.
  Click(w->GetHWND(), Center(w->GetPaintManager().FindControl(L"tool1")));
  EXPECT_TRUE(w->Has(L"click:tool1"));
}
