// Registry side of the repair tool under wine: the install folder's length
// limit, typed writes that never create keys, and the four system repairs
// read back with their types and sizes.
#include <gtest/gtest.h>

#include "core/item_table.h"
#include "win/registry_utils.h"
#include "win/repairs.h"
#include "win_test_util.h"

using namespace fixbrowser;
using namespace rt_test;

namespace {

// Key paths the repairs write to. Most are read under HKEY_CURRENT_USER here; kVideo is read under
// HKEY_LOCAL_MACHINE.
const wchar_t kZone[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\3";
const wchar_t kIeMain[] = L"Software\\Microsoft\\Internet Explorer\\Main";
const wchar_t kMapping[] = L"CLSID\\{30C3B080-30FB-11d0-B724-00AA006C1A01}";
const wchar_t kMappingServer[] = L"CLSID\\{30C3B080-30FB-11d0-B724-00AA006C1A01}\\InProcServer32";
const wchar_t kMappingProgId[] = L"CLSID\\{30C3B080-30FB-11d0-B724-00AA006C1A01}\\ProgID";
const wchar_t kPng[] = L"MIME\\Database\\Content Type\\image/png";
const wchar_t kXPng[] = L"MIME\\Database\\Content Type\\image/x-png";
const wchar_t kDrivers32[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";
const wchar_t kVideo[] =
    L"SYSTEM\\ControlSet001\\Control\\Video\\{2B801953-9A1C-4A3C-B6BC-DAE559A3FB33}\\Video";
// Expected "Image Filter CLSID" string for both PNG content types.
const wchar_t kFilter[] = L"{A3CCEDF7-2DE2-11D0-86F4-00A0C913F750}";

// The two messages a repair posts for an item, in order: repairing, then repaired. Tests compare
// the drained posts with this list.
std::vector<UINT> Expected(std::size_t item) {
  const RepairItem& it = Items()[item];
  return {RowMessageOf(it, RowState::kRepairing), RowMessageOf(it, RowState::kRepaired)};
}

// A REG_SZ size counts the terminating NUL in UTF-16, so "abc" must be (3 + 1) * 2 = 8 bytes.
// AsString keeps that NUL, which is why want + L'\0' is compared.
void ExpectString(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& want) {
  const RegValue v = ReadValue(root, key, name);
  ASSERT_TRUE(v.present) << Narrow(key) << " " << Narrow(name);
  EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ)) << Narrow(name);
  EXPECT_EQ(v.data.size(), (want.size() + 1) * sizeof(wchar_t)) << Narrow(name);
  EXPECT_EQ(v.AsString(), want + L'\0') << Narrow(name);
}

// Always reads under HKEY_CURRENT_USER. A REG_DWORD must be exactly 4 bytes.
void ExpectNumber(const wchar_t* key, const wchar_t* name, DWORD want) {
  const RegValue v = ReadValue(HKEY_CURRENT_USER, key, name);
  ASSERT_TRUE(v.present) << Narrow(name);
  EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD)) << Narrow(name);
  EXPECT_EQ(v.data.size(), 4u) << Narrow(name);
  EXPECT_EQ(v.AsNumber(), want) << Narrow(name);
}

// Widens each byte to one wchar_t. An empty path gives an empty string, which SetUp rejects.
std::wstring PreferencesW() {
  const std::string p = PreferencesPath();
  return std::wstring(p.begin(), p.end());  // the prefix's paths are plain ASCII
}

}  // namespace

// InstallDir values of up to 99 characters are read back; 100 or more, or no value at all, give an
// empty folder.
TEST(InstallFolder, LengthLimitOfTheRegistryRead) {
  struct Case {
    const char* name;
    int length;  // -1: no value
    bool read;
  } cases[] = {{"no value", -1, false}, {"empty", 0, true},         {"one", 1, true},
               {"98", 98, true},        {"99 characters", 99, true}, {"100 characters", 100, false},
               {"long", 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Deleting and recreating the key makes each case start without an InstallDir value.
    DeleteTree(HKEY_CURRENT_USER, L"Software\\Zenqo\\Chrome");
    CreateKey(HKEY_CURRENT_USER, L"Software\\Zenqo\\Chrome");
    std::wstring value;
    if (c.length >= 0) {
      value = L"C:\\";
      value.resize(static_cast<std::size_t>(c.length), L'x');
      // resize would only shorten "C:\" for lengths 0 and 1, so those cases use x's instead:
      // length 1 gives "x", length 0 gives "".
      if (c.length < 3) value = std::wstring(static_cast<std::size_t>(c.length), L'x');
      SetStringValue(HKEY_CURRENT_USER, L"Software\\Zenqo\\Chrome", L"InstallDir", value);
    }
    EXPECT_EQ(ReadInstallFolder(), c.read ? value : L"");
  }
  // With the whole key gone the read gives an empty folder and must not create the key.
  DeleteTree(HKEY_CURRENT_USER, L"Software\\Zenqo\\Chrome");
  EXPECT_EQ(ReadInstallFolder(), L"") << "missing key";
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Zenqo\\Chrome")) << "a read created the key";
}

// Until Open succeeds, the object reads and writes values directly on the root given to the
// constructor. That is why SetNumber lands as a value of HKEY_CURRENT_USER itself, checked with an
// empty subkey.
TEST(RegistryUtils, RootUntilOpenedFailedReadsLeaveResultClosedWritesNothing) {
  CRegistryUtils reg(HKEY_CURRENT_USER);
  std::wstring out = L"unchanged";
  // Before any open the object works on its root.
  EXPECT_FALSE(reg.QueryString(L"RtTestMissing", out));
  EXPECT_EQ(out, L"unchanged");
  EXPECT_TRUE(reg.SetNumber(L"RtTestRoot", 5));
  ExpectNumber(L"", L"RtTestRoot", 5);
  RegDeleteValueW(HKEY_CURRENT_USER, L"RtTestRoot");

  CreateKey(HKEY_CURRENT_USER, L"Software\\RtTest");
  // A 100-character string is refused: QueryString fails and leaves out as it was, matching the
  // length limit of the install folder read.
  SetStringValue(HKEY_CURRENT_USER, L"Software\\RtTest", L"long", std::wstring(100, L'y'));
  ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, L"Software\\RtTest"));
  EXPECT_FALSE(reg.QueryString(L"long", out));
  EXPECT_EQ(out, L"unchanged");
  // Opening a missing key fails, does not create it, and keeps the key that was already open, as
  // the later read of "short" shows.
  EXPECT_FALSE(reg.Open(HKEY_CURRENT_USER, L"Software\\RtTest\\Missing"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\RtTest\\Missing"));
  // The failed open left the key held before usable.
  SetStringValue(HKEY_CURRENT_USER, L"Software\\RtTest", L"short", L"kept");
  EXPECT_TRUE(reg.QueryString(L"short", out));
  EXPECT_EQ(out, L"kept");

  // After Close, writes fail and land neither in the subkey nor at the root.
  reg.Close();
  EXPECT_FALSE(reg.SetNumber(L"n", 1));
  EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, L"Software\\RtTest", L"n").present);
  EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, L"", L"n").present);
  DeleteTree(HKEY_CURRENT_USER, L"Software\\RtTest");
}

// The IfKeyExists writes return false and create nothing while the key is absent. Once it exists,
// they store a DWORD, a string, and the default value, whose name is empty.
TEST(RegistryWrites, TypedAndNeverCreatingKeys) {
  DeleteTree(HKEY_CURRENT_USER, L"Software\\RtTest");
  EXPECT_FALSE(RegSetNumberIfKeyExists(L"Software\\RtTest", L"n", 7));
  EXPECT_FALSE(RegSetStringIfKeyExists(HKEY_CURRENT_USER, L"Software\\RtTest", L"s", L"abc"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\RtTest"));

  CreateKey(HKEY_CURRENT_USER, L"Software\\RtTest");
  EXPECT_TRUE(RegSetNumberIfKeyExists(L"Software\\RtTest", L"n", 7));
  EXPECT_TRUE(RegSetStringIfKeyExists(HKEY_CURRENT_USER, L"Software\\RtTest", L"s", L"abc"));
  EXPECT_TRUE(RegSetStringIfKeyExists(HKEY_CURRENT_USER, L"Software\\RtTest", L"", L"default"));
  ExpectNumber(L"Software\\RtTest", L"n", 7);
  ExpectString(HKEY_CURRENT_USER, L"Software\\RtTest", L"s", L"abc");
  ExpectString(HKEY_CURRENT_USER, L"Software\\RtTest", L"", L"default");
  DeleteTree(HKEY_CURRENT_USER, L"Software\\RtTest");
}

// sink_ collects the row messages the repairs post to its window. SetUp creates the preferences
// file's folder, which is everything before the last backslash, and TearDown deletes the file.
class SystemRepairs : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs_ = PreferencesW();
    ASSERT_FALSE(prefs_.empty());
    MakeDirs(prefs_.substr(0, prefs_.find_last_of(L'\\')));
  }
  void TearDown() override { DeleteFileW(prefs_.c_str()); }
  PostSink sink_;
  std::wstring prefs_;
};

// FixWebLogin posts item 3's two messages, sets 1A10 to 1 in the zone key, and removes both
// profile members while keeping "name".
TEST_F(SystemRepairs, WebLoginRelaxesCookiesAndCleansProfile) {
  CreateKey(HKEY_CURRENT_USER, kZone);
  ASSERT_TRUE(WriteFileBytes(
      prefs_, R"({"profile":{"block_third_party_cookies":true,"default_content_settings":{"cookies":2},"name":"x"}})"));
  FixWebLogin(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(3));
  ExpectNumber(kZone, L"1A10", 1);
  EXPECT_EQ(ReadFileBytes(prefs_), "{\r\n   \"profile\" : {\r\n      \"name\" : \"x\"\r\n   }\r\n}\r\n\r\n");
}

TEST_F(SystemRepairs, ProfileSurvivesAFailedWrite) {
  // A folder where the new text would be written makes the write fail; the
  // profile must come out exactly as it went in.
  const std::string original = R"({"profile":{"block_third_party_cookies":true}})";
  ASSERT_TRUE(WriteFileBytes(prefs_, original));
  // A folder at this path blocks writing the new text. It is removed right after the call, so the
  // second half of the test is not affected.
  const std::wstring tmp = prefs_ + L".fixbrowser-tmp";
  ASSERT_TRUE(CreateDirectoryW(tmp.c_str(), nullptr));
  RemoveProfileMembers({"block_third_party_cookies"});
  RemoveDirectoryW(tmp.c_str());
  EXPECT_EQ(ReadFileBytes(prefs_), original);
  // Not JSON: byte for byte as before.
  const std::string garbage = "{\"profile\": [1,\r\n\x1a tail";
  ASSERT_TRUE(WriteFileBytes(prefs_, garbage));
  RemoveProfileMembers({"block_third_party_cookies"});
  EXPECT_EQ(ReadFileBytes(prefs_), garbage);
}

// With no preferences file, both repairs still write their registry values, and neither one
// creates the file.
TEST_F(SystemRepairs, MissingPreferencesDoesNotStopTheRegistrySteps) {
  CreateKey(HKEY_CURRENT_USER, kZone);
  CreateKey(HKEY_CURRENT_USER, kIeMain);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kZone, L"1A10");
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kIeMain, L"Display Inline Images");
  DeleteFileW(prefs_.c_str());
  FixWebLogin(sink_.hwnd());
  FixImages(sink_.hwnd());
  ExpectNumber(kZone, L"1A10", 1);
  ExpectString(HKEY_CURRENT_USER, kIeMain, L"Display Inline Images", L"yes");
  EXPECT_FALSE(Exists(prefs_)) << "the edit created a profile file";
}

// FixImages writes only into keys that already exist. The mapping object and x-png keys were
// deleted first, so they must stay absent. Of the profile members, only default_content_settings
// goes; block_third_party_cookies is kept, unlike in FixWebLogin.
TEST_F(SystemRepairs, ImagesWritesWhereKeysExistAndCreatesNone) {
  DeleteTree(HKEY_CURRENT_USER, kMapping);
  DeleteTree(HKEY_CURRENT_USER, kXPng);
  CreateKey(HKEY_CURRENT_USER, kZone);
  CreateKey(HKEY_CURRENT_USER, kIeMain);
  CreateKey(HKEY_CURRENT_USER, kPng);
  ASSERT_TRUE(WriteFileBytes(prefs_, R"({"profile":{"block_third_party_cookies":true,"default_content_settings":1}})"));
  FixImages(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(7));
  ExpectString(HKEY_CURRENT_USER, kIeMain, L"Display Inline Images", L"yes");
  // 8 bytes is "yes" plus its NUL in UTF-16.
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, kIeMain, L"Play_Animations").data.size(), 8u);
  ExpectString(HKEY_CURRENT_USER, kIeMain, L"Play_Animations", L"yes");
  ExpectNumber(kZone, L"1400", 0);
  ExpectNumber(kZone, L"1402", 0);
  ExpectString(HKEY_CURRENT_USER, kPng, L"Extension", L".png");
  ExpectString(HKEY_CURRENT_USER, kPng, L"Image Filter CLSID", kFilter);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMapping));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kXPng));
  EXPECT_EQ(ReadFileBytes(prefs_),
            "{\r\n   \"profile\" : {\r\n      \"block_third_party_cookies\" : true\r\n   }\r\n}\r\n\r\n");

  // With the mapping object's keys present, all three are restored; the DLL
  // path stays a plain string.
  CreateKey(HKEY_CURRENT_USER, kMappingServer);
  // Creating these subkeys also creates kMapping itself. The second run then writes the three
  // mapping keys' values and the x-png values.
  CreateKey(HKEY_CURRENT_USER, kMappingProgId);
  CreateKey(HKEY_CURRENT_USER, kXPng);
  FixImages(sink_.hwnd());
  ExpectString(HKEY_CURRENT_USER, kMapping, L"", L"CoMapMIMEToCLSID Class");
  ExpectString(HKEY_CURRENT_USER, kMappingServer, L"", L"%SystemRoot%\\system32\\imgutil.dll");
  ExpectString(HKEY_CURRENT_USER, kMappingServer, L"ThreadingModel", L"Both");
  ExpectString(HKEY_CURRENT_USER, kMappingProgId, L"", L"ImgUtil.CoMapMIMEToCLSID.1");
  ExpectString(HKEY_CURRENT_USER, kXPng, L"Extension", L".png");
  ExpectString(HKEY_CURRENT_USER, kXPng, L"Image Filter CLSID", kFilter);
  // Removes the keys this test created so later tests find them absent again.
  DeleteTree(HKEY_CURRENT_USER, kMapping);
  DeleteTree(HKEY_CURRENT_USER, kXPng);
}

// Play_Background_Sounds is always set when the Main key exists. wavemapper is written only once
// the Drivers32 key exists, and the first run must not create that key.
TEST_F(SystemRepairs, SoundTurnsOnBackgroundSoundsOnly) {
  CreateKey(HKEY_CURRENT_USER, kIeMain);
  DeleteTree(HKEY_CURRENT_USER, kDrivers32);
  FixPlaySound(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(9));
  ExpectString(HKEY_CURRENT_USER, kIeMain, L"Play_Background_Sounds", L"yes");
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kDrivers32));
  CreateKey(HKEY_CURRENT_USER, kDrivers32);
  FixPlaySound(sink_.hwnd());
  ExpectString(HKEY_CURRENT_USER, kDrivers32, L"wavemapper", L"msacm32.drv");
  DeleteTree(HKEY_CURRENT_USER, kDrivers32);
}

// Item 5's messages are posted even when the adapter key is missing. The Service value takes 22
// bytes: 10 characters plus the NUL, times 2.
TEST_F(SystemRepairs, VideoServiceOnlyWhereTheAdapterKeyExists) {
  DeleteTree(HKEY_LOCAL_MACHINE, kVideo);
  FixHuaPing(sink_.hwnd());
  EXPECT_EQ(sink_.Drain(), Expected(5));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kVideo));
  CreateKey(HKEY_LOCAL_MACHINE, kVideo);
  ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kVideo)) << "the test prefix lets us write HKLM";
  FixHuaPing(sink_.hwnd());
  const RegValue v = ReadValue(HKEY_LOCAL_MACHINE, kVideo, L"Service");
  EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(v.data.size(), 22u);
  EXPECT_EQ(v.AsString(), std::wstring(L"DuredAdiro") + L'\0');
}

// These two repairs only post their messages, in the order they were called.
TEST_F(SystemRepairs, EmptyRowsReportAndChangeNothing) {
  FixBrowserSlow(sink_.hwnd());
  FixFlash(sink_.hwnd());
  std::vector<UINT> want = Expected(6);
  const std::vector<UINT> flash = Expected(8);
  want.insert(want.end(), flash.begin(), flash.end());
  EXPECT_EQ(sink_.Drain(), want);
}

TEST_F(SystemRepairs, NothingIsPostedWithoutAWindow) {
  // A null handle would post to the calling thread's own queue.
  HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  const struct {
    const char* name;
    HWND wnd;
  } cases[] = {{"destroyed window", gone}, {"no window", nullptr}};
  for (const auto& c : cases) {
    FixBrowserSlow(c.wnd);  // must simply return
    MSG msg;
    // After each call, the calling thread's queue must hold no message from WM_USER up to the
    // given bound.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, 0xBFFF, PM_REMOVE)) << c.name;
  }
}
