// Drives the real upload dialog of pickwell.dll: each export runs on a worker
// thread while the test finds the dialog by its title, fills its file-name
// box, presses its buttons and picks items in its view with real input, and
// reads back message boxes, the returned string and the registry.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <mutex>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/testing/win/input.h"
#include "common/testing/win/wait.h"
#include "common/win/scoped.h"
#include "core/texts.h"

namespace {

using zq::test::WaitUntil;

using PickwellFn = int(__stdcall*)(HWND, wchar_t*, int);
using SelectFn = int(__stdcall*)(HWND, wchar_t*, int, const wchar_t*, int);

constexpr DWORD kWindowTimeoutMs = 10000;
const std::wstring kTarget = L"测试盘";
const std::wstring kCaption = kTarget + picker::kCaptionSuffix;

PickwellFn g_pickwell = nullptr;
SelectFn g_select = nullptr;
std::wstring g_root;  // this run's folder in the prefix's temp directory

// Names longer than 63 characters are cut off; every class compared in this file ("#32770",
// "Static", "SysListView32") fits well within that.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Allocates one character more than the reported length for the NUL that GetWindowTextW writes,
// then shrinks to the count it actually copied, so text that got shorter between the two calls
// leaves no trailing NULs.
std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

// Visible top-level dialog windows of this process with the given title.
std::vector<HWND> ProcessDialogs(const std::wstring& title) {
  // EnumWindows hands the callback a single LPARAM, so the wanted title and the result list travel
  // together in this struct.
  struct Search {
    std::wstring title;
    std::vector<HWND> found;
  } search{title, {}};
  EnumWindows(
      [](HWND window, LPARAM param) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        // "#32770" is the class of both the file dialog and message boxes; an empty title matches
        // every visible dialog of the process, which is how the DialogRun destructor finds
        // everything left open.
        if (pid == GetCurrentProcessId() && IsWindowVisible(window) && ClassOf(window) == L"#32770" &&
            (s->title.empty() || TextOf(window) == s->title)) {
          s->found.push_back(window);
        }
        // Returning TRUE keeps the enumeration going, so every matching window is collected, not
        // just the first.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls until a matching dialog exists; `found` is reset on each poll, so after a timeout the
// result is nullptr rather than a stale handle.
HWND WaitForWindow(const std::wstring& title, DWORD timeoutMs = kWindowTimeoutMs) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        const auto dialogs = ProcessDialogs(title);
        found = dialogs.empty() ? nullptr : dialogs.front();
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

// The longest static text of a message box: its message.
std::wstring MessageBoxText(HWND box) {
  std::wstring best;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM param) CALLBACK -> BOOL {
        // Only strictly longer text replaces the current best, so on equal length the first static
        // seen is kept.
        auto* best = reinterpret_cast<std::wstring*>(param);
        if (ClassOf(child) == L"Static") {
          std::wstring text = TextOf(child);
          if (text.size() > best->size()) *best = text;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&best));
  return best;
}

// Posted, for cleaning up whatever state a failed test left.
void PostButton(HWND dialog, int id) {
  // Posting instead of sending keeps the cleaning thread from blocking inside a modal handler; the
  // button's handle goes in lParam as a real click would put it.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A click on the button, as a user presses it.
void PressButton(HWND dialog, int id) {
  // The ASSERT returns only from this helper, not from the calling test, so a missing button still
  // lets the caller carry on to its own checks.
  HWND button = GetDlgItem(dialog, id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  zq::test::Activate(dialog);
  // Real mouse input lands wherever the cursor points, so the dialog is activated first and must
  // not be covered at the button's centre.
  zq::test::Click(zq::test::ClientCentre(button));
}

HWND FileNameBox(HWND dialog) {
  // Takes the combo cmb13 when the dialog has one and falls back to the edit edt1 otherwise.
  if (HWND combo = GetDlgItem(dialog, cmb13)) return combo;
  return GetDlgItem(dialog, edt1);
}

std::wstring DialogFolder(HWND dialog) {
  wchar_t path[1024] = {};
  // The wParam is the buffer size in characters; a zero or negative reply is treated as failure
  // and gives an empty string.
  if (SendMessageW(dialog, CDM_GETFOLDERPATH, 1024, reinterpret_cast<LPARAM>(path)) <= 0) return {};
  return path;
}

// One export call on a worker thread, with the caller's buffer. Whatever
// happens, the destructor closes what is open so the call returns.
class DialogRun {
 public:
  // The buffer always spans kBufferLength + 16 characters whatever length the call is told, so
  // anything written past the told length lands in '#' filler that NothingPastLength can detect.
  static constexpr int kBufferLength = 4096;

  explicit DialogRun(std::function<int(wchar_t*, int)> call, int bufferLength = kBufferLength)
      : call_(std::move(call)), length_(bufferLength) {
    // Every character is '#' except a leading NUL, so the buffer starts as an empty terminated
    // string; before_ is the snapshot BufferUnchanged and NothingPastLength compare against.
    buffer_.assign(static_cast<std::size_t>(kBufferLength) + 16, L'#');
    buffer_[0] = L'\0';
    before_ = buffer_;
    // The thread is started last because Main reads call_, buffer_ and length_, which must already
    // be set.
    thread_ = CreateThread(nullptr, 0, &DialogRun::Main, this, 0, nullptr);
  }
  DialogRun(const DialogRun&) = delete;
  DialogRun& operator=(const DialogRun&) = delete;
  ~DialogRun() {
    // Up to 50 rounds, each posting IDCANCEL to every visible dialog of the process, message boxes
    // included, then waiting 200 ms, so cleanup gives up after roughly ten seconds.
    for (int round = 0; round < 50 && !Finished(0); ++round) {
      for (HWND window : ProcessDialogs(L"")) PostButton(window, IDCANCEL);
      Finished(200);
    }
    if (thread_) CloseHandle(thread_);
  }

  bool Finished(DWORD timeoutMs = kWindowTimeoutMs) {
    // A timeout of 0 makes this a plain poll, as the destructor uses it.
    return WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
  }
  // Returns nullptr if no dialog with that title appears within kWindowTimeoutMs.
  HWND Dialog() { return WaitForWindow(picker::kDialogTitle); }
  int Result() const { return result_; }
  // Reads up to the first NUL, so a buffer the export never wrote gives an empty string.
  std::wstring Text() const { return buffer_.data(); }
  bool BufferUnchanged() const { return buffer_ == before_; }
  bool NothingPastLength() const {
    // Indices below length_ may change freely; only the tail from length_ onward must still match
    // the snapshot.
    for (std::size_t i = static_cast<std::size_t>(length_); i < buffer_.size(); ++i) {
      if (buffer_[i] != before_[i]) return false;
    }
    return true;
  }

 private:
  static DWORD WINAPI Main(void* self) {
    auto* run = static_cast<DialogRun*>(self);
    // result_ is written on the worker thread; Result() is meant to be read only after Finished()
    // has returned true.
    run->result_ = run->call_(run->buffer_.data(), run->length_);
    return 0;
  }

  std::function<int(wchar_t*, int)> call_;
  int length_;
  std::vector<wchar_t> buffer_, before_;
  HANDLE thread_ = nullptr;
  int result_ = 12345;
};

std::function<int(wchar_t*, int)> WithTarget(const std::wstring& target) {
  // The target is captured by value so the lambda outlives its argument; its length is passed in
  // characters, and no owner window is given.
  return [target](wchar_t* buffer, int length) {
    return g_select(nullptr, buffer, length, target.c_str(), static_cast<int>(target.size()));
  };
}

// Types into the file-name box and presses OK.
void SubmitNames(HWND dialog, const std::wstring& text) {
  // The text is set directly without keystrokes; only the OK press uses real input.
  SetWindowTextW(FileNameBox(dialog), text.c_str());
  PressButton(dialog, IDOK);
}

// Waits for the message box the OK handling raises, returns its text and dismisses it.
std::optional<std::wstring> TakeMessage() {
  // Returns nullopt if no box captioned with kCaption appears within the default timeout.
  HWND box = WaitForWindow(kCaption);
  if (box == nullptr) return std::nullopt;
  std::wstring text = MessageBoxText(box);
  PressButton(box, IDOK);
  // Waiting until the box is gone stops the next row's WaitForWindow from finding this old box.
  zq::test::WaitWindowGone(box, 2000);
  return text;
}

const wchar_t kKey[] = L"Software\\zenqobrowser\\LastOpenPath";

// Without a NUL the byte count is exactly two per character: a 5-character path is stored as 10
// bytes, with the '?' guard lying beyond the counted range.
void SetRemembered(const std::wstring& path, bool withNul = false) {
  zq::ScopedHKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                            nullptr),
            ERROR_SUCCESS);
  // The system adds a NUL to a string value when one follows the counted
  // bytes; a guard character keeps the value without one where wanted.
  std::vector<wchar_t> data(path.begin(), path.end());
  data.push_back(withNul ? L'\0' : L'?');
  const DWORD bytes = static_cast<DWORD>((path.size() + (withNul ? 1 : 0)) * sizeof(wchar_t));
  RegSetValueExW(key.Get(), L"LastOpenPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()), bytes);
}

struct StoredValue {
  DWORD type = 0;
  DWORD bytes = 0;
  std::wstring text;
};

std::optional<StoredValue> ReadRemembered() {
  zq::ScopedHKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // One character is held back so the data stays NUL-terminated: the query may fill at most 2047
  // characters, which is 4094 bytes.
  std::vector<wchar_t> data(2048, L'\0');
  StoredValue value;
  value.bytes = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
  const LSTATUS status = RegQueryValueExW(key.Get(), L"LastOpenPath", nullptr, &value.type,
                                          reinterpret_cast<BYTE*>(data.data()), &value.bytes);
  if (status != ERROR_SUCCESS) return std::nullopt;
  // The text takes bytes / 2 characters, so a NUL that was stored ends up inside `text`; a
  // 6-character path stored without one reads back as 12 bytes and 6 characters.
  value.text.assign(data.data(), value.bytes / sizeof(wchar_t));
  return value;
}

std::wstring DesktopDir() {
  wchar_t path[MAX_PATH] = {};
  // Yields an empty string if the call fails, because the buffer starts zeroed.
  SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

void MakeFile(const std::wstring& path) {
  // CREATE_ALWAYS truncates any existing file, and the scoped handle closes at the end of the
  // function, so the result is an empty file.
  const zq::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file.Valid()) << "cannot create a test file";
}

// The view's list of items (the shell view hosts a list-view control).
HWND FindDescendant(HWND parent, const wchar_t* className) {
  // EnumChildWindows visits all descendants, not only direct children; the first one whose class
  // matches is kept, and returning FALSE stops the search.
  struct Search {
    const wchar_t* name;
    HWND found;
  } search{className, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM param) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (ClassOf(child) == s->name) {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring ItemText(HWND list, int index) {
  // The buffer starts zeroed, so a query that writes nothing gives an empty label; longer labels
  // are cut to MAX_PATH - 1 characters.
  wchar_t text[MAX_PATH] = {};
  LVITEMW item = {};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return text;
}

void SelectItem(HWND list, int index, bool selected) {
  LVITEMW item = {};
  // The mask limits the change to the selected and focused bits of this one item; other items keep
  // their state, so selecting a second item adds to the selection rather than replacing it.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = selected ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

struct ViewItem {
  HWND list = nullptr;
  // An index of -1 means no match was found; `list` may still be set in that case.
  int index = -1;
};

// Waits for the view to list an item whose text satisfies `match`.
ViewItem WaitForItem(HWND dialog, const std::function<bool(const std::wstring&)>& match) {
  ViewItem found;
  // The list is looked up again on every poll, so a list that appears late or is replaced is still
  // picked up; after the 6000 ms timeout `index` stays -1.
  WaitUntil([&] {
    found.list = FindDescendant(dialog, L"SysListView32");
    if (found.list == nullptr) return false;
    const int count = static_cast<int>(SendMessageW(found.list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      if (match(ItemText(found.list, i))) {
        found.index = i;
        return true;
      }
    }
    return false;
  }, 6000);
  return found;
}

ViewItem WaitForItem(HWND dialog, const std::wstring& text) {
  // Only a label that matches in full, not a partial match, counts.
  return WaitForItem(dialog, [&text](const std::wstring& item) { return item == text; });
}

// Waits until the file-name box shows the expected text (the view reports
// selection changes asynchronously).
std::wstring WaitForBoxText(HWND dialog, const std::wstring& expected) {
  std::wstring text;
  // The text last seen is returned, so on a timeout the caller's EXPECT shows what the box
  // actually held.
  WaitUntil([&] { return (text = TextOf(FileNameBox(dialog))) == expected; }, 3000);
  return text;
}

// Debug output of this process, caught where OutputDebugString raises its
// notification exception (before any debugger would see it).
class DebugLines {
 public:
  // A first argument of 1 puts the handler at the head of the vectored chain.
  DebugLines() { handler_ = AddVectoredExceptionHandler(1, &DebugLines::Handler); }
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;
  // Lines are static and cleared when an instance ends, so each new DebugLines sees only lines
  // written since the previous one was destroyed.
  ~DebugLines() {
    RemoveVectoredExceptionHandler(handler_);
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }
  static std::vector<std::string> Lines() {
    // A copy is returned under the lock because the handler may append from the worker thread
    // while a test is reading.
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  static bool Has(const std::string& line) {
    const auto lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

 private:
  static constexpr DWORD kPrint = 0x40010006;      // DBG_PRINTEXCEPTION_C
  static constexpr DWORD kPrintWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C
  static LONG CALLBACK Handler(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    // Only the narrow form is recorded; its second parameter holds the address of the text, which
    // is copied up to its NUL.
    if (record->NumberParameters >= 2 && record->ExceptionCode == kPrint) {
      const auto* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(text);
    }
    return EXCEPTION_CONTINUE_SEARCH;  // the wide form is followed by the narrow one
  }
  static inline std::mutex mutex_;
  static inline std::vector<std::string> lines_;
  PVOID handler_ = nullptr;
};

class PickwellEnvironment : public ::testing::Environment {
 public:
  // Runs once before any test: it resolves the two exports by name, builds the test tree, and
  // deletes the remembered key so the first test starts with nothing remembered.
  void SetUp() override {
    HMODULE module = LoadLibraryW(L"pickwell.dll");
    ASSERT_NE(module, nullptr) << "pickwell.dll not found on the path";
    // FARPROC is cast through void* before the function pointer type is applied.
    g_pickwell = reinterpret_cast<PickwellFn>(reinterpret_cast<void*>(GetProcAddress(module, "pickwell")));
    g_select = reinterpret_cast<SelectFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "select_dialog_with_upload_to")));
    ASSERT_NE(g_pickwell, nullptr);
    ASSERT_NE(g_select, nullptr);

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id in the folder name keeps runs that overlap from sharing one tree.
    g_root = std::wstring(temp) + L"pw-test-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(g_root.c_str(), nullptr);
    CreateDirectoryW((g_root + L"\\dir").c_str(), nullptr);
    CreateDirectoryW((g_root + L"\\报告 2026").c_str(), nullptr);
    MakeFile(g_root + L"\\f.txt");
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
  }
  void TearDown() override {
    // Removal goes innermost first because RemoveDirectoryW removes only empty folders.
    DeleteFileW((g_root + L"\\f.txt").c_str());
    RemoveDirectoryW((g_root + L"\\报告 2026").c_str());
    RemoveDirectoryW((g_root + L"\\dir").c_str());
    RemoveDirectoryW(g_root.c_str());
  }
};

// Registering during static initialisation makes the environment active before any test runs;
// gtest takes ownership of it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PickwellEnvironment);

// Runs first: the name on the OK button before any caller named a target.
TEST(UploadDialog, OkButtonNamesTheTargetAndCancelReturnsNothing) {
  struct Step {
    const char* name;
    std::function<int(wchar_t*, int)> call;
    std::wstring okText;
  };
  // The steps depend on their order: length 4 names the target "Work" out of "WorkDrive", and the
  // later calls with length 0 or through pickwell keep that name.
  const Step steps[] = {
      {"no target named yet", [](wchar_t* b, int n) { return g_pickwell(nullptr, b, n); }, L"上传到Zenqo"},
      {"target named by length", [](wchar_t* b, int n) { return g_select(nullptr, b, n, L"WorkDrive", 4); },
       L"上传到Work"},
      {"length 0 keeps the name", [](wchar_t* b, int n) { return g_select(nullptr, b, n, L"Other", 0); },
       L"上传到Work"},
      {"pickwell keeps the name", [](wchar_t* b, int n) { return g_pickwell(nullptr, b, n); }, L"上传到Work"},
      {"chinese target", WithTarget(kTarget), L"上传到" + kTarget},
  };
  // The host's C runtime locale must survive a dialog run.
  const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    DialogRun run(step.call);
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, nullptr) << "no dialog titled " << "选择要上传的文件/文件夹";
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDOK)), step.okText);
    PressButton(dialog, IDCANCEL);
    // A cancel must return 0 and leave the whole buffer untouched, the leading NUL included.
    ASSERT_TRUE(run.Finished());
    EXPECT_EQ(run.Result(), 0);
    EXPECT_TRUE(run.BufferUnchanged());
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);
  }
}

TEST(UploadDialog, BadBuffersFailWithoutADialog) {
  struct Row {
    const char* name;
    bool nullBuffer;
    int length;
    bool terminated;
  };
  const Row rows[] = {
      {"null buffer", true, 100, true},
      {"zero length", false, 0, true},
      {"negative length", false, -4, true},
      {"no NUL within the length", false, 8, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Sixteen 'x' characters; rows marked terminated put a NUL at [0], while the unterminated row
    // tells the export 8 characters, none of them NUL.
    std::vector<wchar_t> buffer(16, L'x');
    if (row.terminated) buffer[0] = L'\0';
    // A modal dialog would hold the call until someone closed it: a prompt
    // return shows that none was opened.
    DialogRun run([&](wchar_t*, int) {
      return g_select(nullptr, row.nullBuffer ? nullptr : buffer.data(), row.length, kTarget.c_str(),
                      static_cast<int>(kTarget.size()));
    });
    // A three-second limit, shorter than the default, because an immediate refusal is expected.
    ASSERT_TRUE(run.Finished(3000)) << "a dialog opened";
    EXPECT_EQ(run.Result(), -1);
    // buffer[1] still being 'x' shows the export wrote nothing into the caller's memory.
    EXPECT_EQ(buffer[1], L'x');
  }
}

TEST(UploadDialog, FileAndFolderTogetherAreReturnedAndRemembered) {
  // The remembered file no longer exists, so the dialog is expected to open in its folder, g_root.
  SetRemembered(g_root + L"\\no-longer-here.txt");
  {
    DialogRun run(WithTarget(kTarget));
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogFolder(dialog), g_root) << "opens beside the remembered item";
    SubmitNames(dialog, L"\"dir\" \"f.txt\" ");
    ASSERT_TRUE(run.Finished());
    EXPECT_EQ(run.Result(), 0);
    // The paths come back in typed order, joined by '|'.
    EXPECT_EQ(run.Text(), g_root + L"\\dir|" + g_root + L"\\f.txt");
  }
  const auto stored = ReadRemembered();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(stored->text, g_root + L"\\dir");
  // "\\dir" adds 4 characters at 2 bytes each: with a 20-character root the value is 48 bytes.
  EXPECT_EQ(stored->bytes, 2 * (g_root.size() + 4)) << "stored without the terminating NUL";

  DialogRun next(WithTarget(kTarget));
  HWND dialog = next.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(DialogFolder(dialog), g_root) << "the next dialog opens in the parent of the first item";
}

TEST(UploadDialog, TypedNamesBecomeFullPathsWithoutTrailingSeparators) {
  // Remembering a name inside g_root makes the dialog open there, so relative names resolve
  // against g_root.
  SetRemembered(g_root + L"\\x");
  struct Row {
    const char* name;
    std::wstring typed;
    std::wstring result;
  };
  const Row rows[] = {
      {"full path of a folder with its backslash", g_root + L"\\dir\\", g_root + L"\\dir"},
      {"relative folder name with spaces", L"报告 2026", g_root + L"\\报告 2026"},
      {"relative file name", L"f.txt", g_root + L"\\f.txt"},
      {"drive root", L"C:\\", L"C:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DialogRun run(WithTarget(kTarget));
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, nullptr);
    SubmitNames(dialog, row.typed);
    ASSERT_TRUE(run.Finished());
    EXPECT_EQ(run.Result(), 0);
    EXPECT_EQ(run.Text(), row.result);
  }
}

TEST(UploadDialog, InputErrorsShowAMessageAndKeepTheDialogOpen) {
  SetRemembered(g_root + L"\\x");
  std::wstring tooMany;
  // Builds "\"f0\" \"f1\" " and so on up to f1149, each name quoted and followed by a space.
  for (int i = 0; i < 1150; ++i) tooMany += L"\"f" + std::to_wstring(i) + L"\" ";
  struct Row {
    const char* name;
    std::wstring typed;
    std::wstring message;
  };
  const Row rows[] = {
      {"missing name", L"nope.txt", L"指定的文件或文件夹不存在：nope.txt"},
      {"missing names among existing ones", L"\"f.txt\" \"gone\" \"nope\" ",
       L"指定的文件或文件夹不存在：gone; nope"},
      {"missing full path", g_root + L"\\gone\\", L"指定的文件或文件夹不存在：" + g_root + L"\\gone\\"},
      {"empty pair of quotes", L"\"\"", L"输入的文件名格式不正确。请重新输入。"},
      {"unbalanced quote", L"\"f.tx", L"输入的文件名格式不正确。请重新输入。"},
      {"1150 quoted names and more", tooMany, L"批量选择文件过多，请改用文件夹上传。"},
  };
  // One dialog serves every row; each refused input must leave it open for the next row.
  DialogRun run(WithTarget(kTarget));
  HWND dialog = run.Dialog();
  ASSERT_NE(dialog, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SubmitNames(dialog, row.typed);
    const auto message = TakeMessage();
    ASSERT_TRUE(message.has_value()) << "no message box captioned with the target";
    EXPECT_EQ(*message, row.message);
    EXPECT_FALSE(run.Finished(300)) << "the dialog closed on bad input";
    EXPECT_TRUE(IsWindow(dialog));
  }
  // Spaces only: refused without a message.
  SubmitNames(dialog, L"   ");
  // Waits only 800 ms, since the expectation here is that no message box appears at all.
  EXPECT_EQ(WaitForWindow(kCaption, 800), nullptr);
  EXPECT_FALSE(run.Finished(200));

  PressButton(dialog, IDCANCEL);
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.Result(), 0);
  EXPECT_TRUE(run.BufferUnchanged()) << "a cancel after refused input returns nothing";
}

TEST(UploadDialog, ABufferTooSmallForTheSecondPathGetsTheFirstAlone) {
  SetRemembered(g_root + L"\\x");
  const std::wstring first = g_root + L"\\dir";
  const std::wstring second = g_root + L"\\f.txt";
  struct Row {
    const char* name;
    int length;
    std::wstring result;
  };
  // Worked with a 20-character root: first is 24 characters and second is 26, so a length of 51
  // leaves no room for the final NUL and gets first alone, 52 gets both, and 24 has no room even
  // for first and its NUL.
  const Row rows[] = {
      {"one short for both", static_cast<int>(first.size() + 1 + second.size()), first},
      {"exactly both", static_cast<int>(first.size() + 1 + second.size() + 1), first + L"|" + second},
      {"too small for any", static_cast<int>(first.size()), L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DialogRun run(WithTarget(kTarget), row.length);
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, nullptr);
    SubmitNames(dialog, L"\"dir\" \"f.txt\" ");
    ASSERT_TRUE(run.Finished());
    EXPECT_EQ(run.Result(), 0);
    EXPECT_EQ(run.Text(), row.result);
    // Whatever was returned, nothing may have been written at or beyond the told length.
    EXPECT_TRUE(run.NothingPastLength());
  }
}

TEST(UploadDialog, TheInitialFolderIsTheNearestExistingParentOrTheDesktop) {
  struct Row {
    const char* name;
    std::optional<std::wstring> remembered;
    bool withNul;
    std::wstring folder;
  };
  const std::wstring desktop = DesktopDir();
  // The 'a' names do not exist, so with a usable path the folder is their parent; the root plus
  // "\\dir\\" is 5 characters longer than the root, so the padding brings each path to exactly 259
  // or 260 characters, and 259 plus a NUL is 520 bytes.
  const Row rows[] = {
      {"removed folders", g_root + L"\\gone\\deeper\\f.txt", false, g_root},
      {"value stored with a NUL", g_root + L"\\dir\\f.txt", true, g_root + L"\\dir"},
      {"nothing remembered", std::nullopt, false, desktop},
      {"no backslash", std::wstring(L"nothing"), false, desktop},
      {"259 characters without a NUL fill the buffer",
       g_root + L"\\dir\\" + std::wstring(259 - g_root.size() - 5, L'a'), false, g_root + L"\\dir"},
      {"259 characters and a NUL fill all 520 bytes",
       g_root + L"\\dir\\" + std::wstring(259 - g_root.size() - 5, L'a'), true, g_root + L"\\dir"},
      {"260 characters: not cut into another path",
       g_root + L"\\dir\\" + std::wstring(260 - g_root.size() - 5, L'a'), false, desktop},
      {"far too long", g_root + L"\\dir\\" + std::wstring(300, L'a'), false, desktop},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from no stored value, so rows do not inherit what the one before them wrote.
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    if (row.remembered) SetRemembered(*row.remembered, row.withNul);
    DialogRun run(WithTarget(kTarget));
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogFolder(dialog), row.folder);
  }
}

TEST(UploadDialog, ADriveRootIsNotRemembered) {
  // The stored value must stay exactly as written here once a drive root is accepted.
  SetRemembered(g_root + L"\\dir\\x");
  DialogRun run(WithTarget(kTarget));
  HWND dialog = run.Dialog();
  ASSERT_NE(dialog, nullptr);
  SubmitNames(dialog, L"C:\\");
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.Text(), L"C:");
  const auto stored = ReadRemembered();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->text, g_root + L"\\dir\\x");
}

TEST(UploadDialog, SelectingInTheViewWritesTheNamesIntoTheBox) {
  SetRemembered(g_root + L"\\x");
  DialogRun run(WithTarget(kTarget));
  HWND dialog = run.Dialog();
  ASSERT_NE(dialog, nullptr);
  const ViewItem dirItem = WaitForItem(dialog, L"dir");
  const ViewItem fileItem = WaitForItem(dialog, L"f.txt");
  ASSERT_GE(dirItem.index, 0) << "the view does not list the test folder";
  ASSERT_GE(fileItem.index, 0);
  const HWND list = fileItem.list;
  const int dir = dirItem.index, file = fileItem.index;

  SelectItem(list, file, true);
  EXPECT_EQ(WaitForBoxText(dialog, L"f.txt"), L"f.txt") << "one item: its name without quotes";
  SelectItem(list, dir, true);
  // The expected box text follows the view's item order, not the order in which the items were
  // selected.
  const std::wstring both = dir < file ? L"\"dir\" \"f.txt\" " : L"\"f.txt\" \"dir\" ";
  EXPECT_EQ(WaitForBoxText(dialog, both), both) << "a folder and a file: each quoted, each followed by a space";

  // A cut-off box text is completed from the names the view selected.
  SetWindowTextW(FileNameBox(dialog), dir < file ? L"\"dir\" \"f.t" : L"\"f.txt\" \"di");
  PressButton(dialog, IDOK);
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.Result(), 0);
  const std::wstring first = g_root + (dir < file ? L"\\dir" : L"\\f.txt");
  const std::wstring second = g_root + (dir < file ? L"\\f.txt" : L"\\dir");
  EXPECT_EQ(run.Text(), first + L"|" + second);
}

// (wine turns the double-click into an OK command; Windows may raise
// CDN_FILEOK instead, which the next test covers.)
TEST(UploadDialog, DoubleClickingAFileAcceptsIt) {
  SetRemembered(g_root + L"\\x");
  DialogRun run(WithTarget(kTarget));
  HWND dialog = run.Dialog();
  ASSERT_NE(dialog, nullptr);
  const ViewItem fileItem = WaitForItem(dialog, L"f.txt");
  ASSERT_GE(fileItem.index, 0);
  const HWND list = fileItem.list;
  const int file = fileItem.index;
  SelectItem(list, file, true);
  ASSERT_EQ(WaitForBoxText(dialog, L"f.txt"), L"f.txt");
  RECT item = {};
  // LVM_GETITEMRECT takes the rectangle kind in `left`; the reply is in the list's client
  // coordinates, which ClientPoint expects.
  item.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(file), reinterpret_cast<LPARAM>(&item)));
  zq::test::Activate(dialog);
  zq::test::DoubleClick(zq::test::ClientPoint(list, (item.left + item.right) / 2, (item.top + item.bottom) / 2));
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.Result(), 0);
  EXPECT_EQ(run.Text(), g_root + L"\\f.txt");
}

// The dialog's own accepting path reaches the hook as CDN_FILEOK (on Windows a
// double-click on a file goes that way). An OK command with a notification
// code other than a click passes our procedure and starts that path here.
TEST(UploadDialog, TheDialogsOwnAcceptGoesThroughTheSameChecks) {
  DebugLines debug;
  SetRemembered(g_root + L"\\x");
  DialogRun run(WithTarget(kTarget));
  HWND dialog = run.Dialog();
  ASSERT_NE(dialog, nullptr);
  const auto ownAccept = [dialog](const std::wstring& text) {
    SetWindowTextW(FileNameBox(dialog), text.c_str());
    // The notification code is 1 rather than BN_CLICKED, and lParam carries no button handle.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 1), 0);
  };
  ownAccept(L"\"f.txt\" \"nope\" ");
  const auto message = TakeMessage();
  ASSERT_TRUE(message.has_value()) << "no message box";
  EXPECT_EQ(*message, L"指定的文件或文件夹不存在：nope");
  // By the time the message box has been taken, the hook's CDN_FILEOK line must already have been
  // caught.
  ASSERT_TRUE(DebugLines::Has("Upload DEBUG Call FolderHookProc CDN_FILEOK")) << "the dialog did not ask the hook";
  EXPECT_FALSE(run.Finished(500)) << "refused input closed the dialog";

  ownAccept(L"\"f.txt\" \"dir\" ");
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.Result(), 0);
  EXPECT_EQ(run.Text(), g_root + L"\\f.txt|" + g_root + L"\\dir");
}

TEST(UploadDialog, DriveRootsAreWrittenAsFullPaths) {
  SetRemembered(L"C:\\x");
  DialogRun run(WithTarget(kTarget));
  HWND dialog = run.Dialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(DialogFolder(dialog), L"C:\\");
  // Up from the drive root: the view then lists the drives.
  constexpr int kUpFolder = 0xA001;
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kUpFolder, BN_CLICKED), 0);
  const ViewItem driveItem =
      WaitForItem(dialog, [](const std::wstring& text) { return text.find(L"(C:)") != std::wstring::npos; });
  const HWND list = driveItem.list;
  const int drive = driveItem.index;
  ASSERT_GE(drive, 0) << "the view does not list drive C:";
  SelectItem(list, drive, true);
  // The box shows "C:\\", but the result returned is "C:".
  EXPECT_EQ(WaitForBoxText(dialog, L"C:\\"), L"C:\\");
  PressButton(dialog, IDOK);
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.Text(), L"C:");
}

TEST(UploadDialog, ADesktopItemInThePublicDesktopResolvesThroughTheTwin) {
  const std::wstring desktop = DesktopDir();
  const std::wstring name = L"pw-twin-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  wchar_t user[257] = {};
  DWORD size = 257;
  ASSERT_TRUE(GetUserNameW(user, &size));
  const std::wstring userPart = std::wstring(L"\\") + user + L"\\";
  const std::size_t at = desktop.find(userPart);
  ASSERT_NE(at, std::wstring::npos) << "the desktop lies outside the user's folder";
  // The public desktop path is built by replacing the "\\<user>\\" segment of the user's desktop
  // path with "\\Public\\".
  const std::wstring publicDesktop = desktop.substr(0, at) + L"\\Public\\" + desktop.substr(at + userPart.size());
  ASSERT_NE(GetFileAttributesW(publicDesktop.c_str()), INVALID_FILE_ATTRIBUTES) << "no public desktop";
  // The name must not exist on the user's own desktop, so only the public copy can satisfy the
  // typed name.
  ASSERT_EQ(GetFileAttributesW((desktop + L"\\" + name).c_str()), INVALID_FILE_ATTRIBUTES);
  MakeFile(publicDesktop + L"\\" + name);

  SetRemembered(desktop + L"\\x");
  {
    DialogRun run(WithTarget(kTarget));
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, nullptr);
    SubmitNames(dialog, L"\"" + name + L"\" ");
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(run.Text(), publicDesktop + L"\\" + name);
  }
  DeleteFileW((publicDesktop + L"\\" + name).c_str());
}

TEST(UploadDialog, WritesItsDebugLines) {
  DebugLines debug;
  wchar_t terminated[4] = {};
  // Both calls fail before any dialog opens; each is expected to write a "failed" line.
  EXPECT_EQ(g_select(nullptr, nullptr, 100, nullptr, 0), -1);
  EXPECT_EQ(g_select(nullptr, terminated, 0, nullptr, 0), -1);
  char address[32];
  // Lowercase hex with no prefix, matching how the expected line shows the buffer address.
  snprintf(address, sizeof address, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(terminated)));
  {
    DialogRun run([](wchar_t* b, int n) { return g_pickwell(nullptr, b, n); });
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, nullptr);
    PressButton(dialog, IDCANCEL);
    ASSERT_TRUE(run.Finished());
  }
  const std::vector<std::string> expected = {
      "Upload DEBUG Call DLL select_dialog_with_upload_to failed buffer:0 buffer_len:100",
      std::string("Upload DEBUG Call DLL select_dialog_with_upload_to failed buffer:") + address + " buffer_len:0",
      "Upload DEBUG Call pickwell enter",
      "Upload DEBUG Call select_dialog_with_upload_to path_items_ clear",
      "Upload DEBUG Call select_dialog_with_upload_to path_items_ GetOpenFileNameW",
      "Upload DEBUG Call FolderHookProc CDN_INITDONE",
      "Upload DEBUG Call FolderHookProc CDN_FOLDERCHANGE",
      "Upload DEBUG Call DLL select_dialog_with_upload_to GetOpenFileNameW failed code:0",
  };
  for (const std::string& line : expected) EXPECT_TRUE(DebugLines::Has(line)) << line;
  // On failure, every captured line is printed so the mismatch can be seen.
  if (HasFailure()) {
    for (const std::string& line : DebugLines::Lines()) std::printf("seen: %s\n", line.c_str());
  }
}

}  // namespace
