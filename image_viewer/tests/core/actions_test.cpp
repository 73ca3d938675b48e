// Picture actions: save name, encoder type and format, the temporary file
// name, the forwarded JSON, the add-face answer and the image page address.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/forward.h"
#include "core/image_page.h"
#include "core/save.h"
#include "core/texts.h"

namespace pictoscope {
namespace {

// Views a string's bytes as uint8_t for the byte-based functions; the pointer is valid only while
// the string lives, which outlasts each call here.
const std::uint8_t* U8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// A failed parse is recorded with the errors and the text, but the test goes on with a null value,
// so checks reading it fail as well.
Json::Value ParseOrDie(const std::string& text) {
  Json::Value v;
  std::istringstream in(text);
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &v, &errors)) << errors << " in " << text;
  return v;
}

TEST(SaveName, DateAndTimeDigits) {
  EXPECT_EQ(DefaultSaveName({2026, 12, 3, 4, 5, 6}), "Zenqo组织图片20261203040506");
  EXPECT_EQ(DefaultSaveName({2027, 1, 31, 23, 59, 59}), "Zenqo组织图片20270131235959");
  // %4d pads year 999 with one blank; the literal is split in two only to show where the year
  // ends.
  EXPECT_EQ(DefaultSaveName({999, 1, 1, 0, 0, 0}), "Zenqo组织图片 999" "0101000000") << "%4d pads with a blank";
}

TEST(SaveFolder, DesktopFirstThenTheLastFolderWhileItExists) {
  std::set<std::wstring> existing{L"C:\\Desk", L"D:\\pics"};
  const auto exists = [&](const std::wstring& p) { return existing.count(p) > 0; };
  SaveFolders folders;
  // Saved records D:\pics before any proposal, yet the first Propose must still return the
  // desktop.
  folders.Saved(L"D:\\pics\\a.png");  // even a save before the first proposal
  EXPECT_EQ(folders.Propose(L"C:\\Desk", exists), L"C:\\Desk") << "the first save proposes the desktop";
  folders.Saved(L"D:\\pics\\b.png");
  EXPECT_EQ(folders.last(), L"D:\\pics");
  EXPECT_EQ(folders.Propose(L"C:\\Desk", exists), L"D:\\pics");
  EXPECT_EQ(folders.Propose(L"C:\\Desk", exists), L"D:\\pics") << "stays while it exists";
  // Erasing the folder makes exists report it gone, so Propose falls back and records the desktop
  // as the last folder.
  existing.erase(L"D:\\pics");
  EXPECT_EQ(folders.Propose(L"C:\\Desk", exists), L"C:\\Desk") << "deleted meanwhile: the desktop again";
  EXPECT_EQ(folders.last(), L"C:\\Desk");
  // No backslash means no folder part, so last stays as it was.
  folders.Saved(L"nofolder.png");
  EXPECT_EQ(folders.last(), L"C:\\Desk");
}

TEST(SaveFolder, SourceIsThePictureShownElseTheOtherKind) {
  // The shown kind wins: after "查看原图" the full-size bytes are saved, not
  // the preview still kept beside them.
  auto bytes = [](const char* text) {
    auto b = std::make_unique<ByteBuffer>();
    EXPECT_TRUE(b->Append(text, std::strlen(text)));
    return b;
  };
  PictureRecord r;
  EXPECT_EQ(SaveSource(r, PictureKind::kPreview), nullptr) << "nothing to save";
  r.preview = std::make_unique<ByteBuffer>();
  // An allocated but empty buffer counts as no bytes, like a missing one.
  EXPECT_EQ(SaveSource(r, PictureKind::kPreview), nullptr) << "an empty answer is nothing to save";
  r.full = bytes("full");
  EXPECT_EQ(SaveSource(r, PictureKind::kPreview), r.full.get()) << "the preview is empty: the other kind";
  r.preview = bytes("preview");
  EXPECT_EQ(SaveSource(r, PictureKind::kPreview), r.preview.get());
  EXPECT_EQ(SaveSource(r, PictureKind::kFull), r.full.get());
  // With the full bytes gone, the shown full kind falls back to the preview.
  r.full.reset();
  EXPECT_EQ(SaveSource(r, PictureKind::kFull), r.preview.get());
}

TEST(SaveType, MimeTypeFromThePath) {
  struct Row {
    const char* path;
    const char* mime;
  } rows[] = {
      {"C:\\pics\\a.png", "image/png"},
      {"C:\\pics\\a.jpg", "image/jpeg"},
      {"C:\\pics\\a.jpeg", "image/jpeg"},
      {"C:\\pics\\a.gif", "image/gif"},
      {"C:\\pics\\a.bmp", "image/bmp"},
      {"C:\\pics\\a.tiff", "image/tiff"},
      {"C:\\pics\\a.JPG", "image/jpeg"},
      {"C:\\pics\\a.Png", "image/png"},
      {"C:\\pics\\noext", "image/png"},
      {"C:\\pics\\dot.", "image/png"},
      {"C:\\pics.v2\\noext", "image/png"},
      {"/tmp/x.y/z.gif", "image/gif"},
      {"a.tar.gif", "image/gif"},
      {"", "image/png"},
  };
  // Rows with a dot in a folder (pics.v2, x.y) check that only the file name's extension counts;
  // "dot." and "" give image/png for an empty extension, and "a.tiff" passes through unknown
  // extensions.
  for (const Row& row : rows) {
    EXPECT_EQ(MimeTypeForPath(std::string(row.path)), row.mime) << row.path;
    const std::string p(row.path);
    // Widening char by char is correct only for ASCII, which every row here is.
    const std::wstring wide(p.begin(), p.end());
    const std::string m(row.mime);
    EXPECT_EQ(MimeTypeForPath(wide), std::wstring(m.begin(), m.end())) << row.path;
  }
}

TEST(SaveType, FormatFromTheBytesAndTheDialogFilter) {
  struct Row {
    const char* name;
    std::string bytes;
    ImageFormat format;
    const char* formatName;
    int filter;
  } rows[] = {
      {"png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), ImageFormat::kPng, "png", 1},
      {"gif89a", "GIF89a....", ImageFormat::kGif, "gif", 4},
      {"gif87a", "GIF87a....", ImageFormat::kGif, "gif", 4},
      {"jpeg", "\xFF\xD8\xFF\xE0", ImageFormat::kJpeg, "jpeg", 3},
      {"bmp counts as jpeg for the dialog", "BM....", ImageFormat::kBmp, "jpeg", 3},
      {"unknown", "hello", ImageFormat::kUnknown, "jpeg", 3},
      {"short png", "\x89PNG", ImageFormat::kUnknown, "jpeg", 3},
      {"empty", "", ImageFormat::kUnknown, "jpeg", 3},
  };
  // Each row runs the chain SniffFormat, FormatName, SaveFilterIndex: BMP and unknown bytes both
  // become "jpeg" and filter 3, and bytes shorter than a full signature are unknown.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ImageFormat f = SniffFormat(U8(row.bytes), row.bytes.size());
    EXPECT_EQ(f, row.format);
    EXPECT_STREQ(FormatName(f), row.formatName);
    EXPECT_EQ(SaveFilterIndex(FormatName(f)), row.filter);
  }
  // Null data with a non-zero size is unknown rather than read.
  EXPECT_EQ(SniffFormat(nullptr, 10), ImageFormat::kUnknown);
  // SaveFilterIndex is 1-based, so minus one indexes kSaveFilters; these lines tie the indexes to
  // the table order in texts.h.
  EXPECT_STREQ(kSaveFilters[SaveFilterIndex("gif") - 1][1], "*.gif");
  EXPECT_STREQ(kSaveFilters[SaveFilterIndex("jpeg") - 1][1], "*.jpg;*.jpeg");
  EXPECT_STREQ(kSaveFilters[SaveFilterIndex("png") - 1][1], "*.png");
}

TEST(SaveType, LargeStillPicturesDecodeOffTheViewerThread) {
  // Sizes around the threshold: 4 + 262144 bytes goes off-thread, while 4 + 262139 = 262143 is one
  // byte under 256 KiB and stays; a GIF stays at any size, unknown bytes count as still.
  const std::string jpeg = "\xFF\xD8\xFF\xE0";
  const std::string gif = "GIF89a";
  struct Row {
    const char* name;
    std::string bytes;
    bool away;
  } rows[] = {
      {"large jpeg", jpeg + std::string(256 * 1024, 'x'), true},
      {"jpeg just below 256 KiB", jpeg + std::string(256 * 1024 - 5, 'x'), false},
      {"large gif stays with the player", gif + std::string(256 * 1024, 'x'), false},
      {"large unknown bytes", std::string(300 * 1024, 'x'), true},
  };
  for (const Row& row : rows) EXPECT_EQ(DecodesOffThread(U8(row.bytes), row.bytes.size()), row.away) << row.name;
  // Null data stays on the viewer thread whatever the size.
  EXPECT_FALSE(DecodesOffThread(nullptr, 1 << 20));
}

TEST(TempFile, GuidText) {
  const std::uint8_t d4[8] = {0x01, 0xAB, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF};
  // Only data3 prints in lower case, from its %04x: 0xBEEF becomes "beef" while data1 and data2
  // stay upper case; the first two data4 bytes form their own group.
  EXPECT_EQ(TempFileName(0x1234ABCD, 0x00EF, 0xBEEF, d4), "1234ABCD-00EF-beef-01AB-0203040506FF");
  const std::uint8_t zero[8] = {};
  // Zero fields still pad to each group's full width.
  EXPECT_EQ(TempFileName(0, 0, 0, zero), "00000000-0000-0000-0000-000000000000");
}

TEST(Forward, ElementWithTheRealSize) {
  const std::string text = ForwardText(R"({"l_url":"//x/1","width":10,"mid":"讯息","can_send":true})", 640, 480);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // The only line feed is the last character, so the element is written on one line.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
  // No ": " anywhere: members are written without blanks.
  EXPECT_EQ(text.find(": "), std::string::npos) << "compact";
  const Json::Value v = ParseOrDie(text);
  EXPECT_EQ(v["width"].asInt(), 640) << "the real width replaces the element's";
  EXPECT_EQ(v["height"].asInt(), 480);
  EXPECT_TRUE(v["width"].isInt());
  EXPECT_EQ(v["l_url"].asString(), "//x/1");
  EXPECT_EQ(v["mid"].asString(), "讯息");
  EXPECT_TRUE(v["can_send"].asBool());
  EXPECT_NE(text.find("讯息"), std::string::npos) << "UTF-8 text passes unchanged";

  EXPECT_EQ(ParseOrDie(ForwardText("{}", 0, 0))["width"].asInt(), 0);
  // Empty, unparsable or non-object input gives an empty string instead of a line.
  EXPECT_EQ(ForwardText("", 1, 1), "");
  EXPECT_EQ(ForwardText("not json", 1, 1), "");
  EXPECT_EQ(ForwardText("[1,2]", 1, 1), "") << "an element that is no object";
}

TEST(AddFace, AnswerTable) {
  struct Row {
    const char* name;
    std::string answer;
    const char* tip;
    TipKind kind;
    bool notify;
  } rows[] = {
      {"success with message", R"({"state":1,"message":"添加成功"})", "添加成功", TipKind::kOk, true},
      {"failure with message", R"({"state":0,"message":"表情已满"})", "表情已满", TipKind::kError, false},
      {"no state is failure", R"({"message":"m"})", "m", TipKind::kError, false},
      {"no message", R"({"state":2})", "", TipKind::kOk, true},
      {"state as boolean", R"({"state":true,"message":"ok"})", "ok", TipKind::kOk, true},
      {"null members", R"({"state":null,"message":null})", "", TipKind::kError, false},
      {"empty answer", "", "网络异常", TipKind::kWarn, false},
      {"not JSON", "<html>", "数据有误", TipKind::kWarn, false},
      {"cut off", R"({"state":1,)", "数据有误", TipKind::kWarn, false},
      {"array", "[1]", "数据有误", TipKind::kWarn, false},
      {"number", "1", "数据有误", TipKind::kWarn, false},
      {"state a string", R"({"state":"1","message":"m"})", "数据有误", TipKind::kWarn, false},
      {"state too large", R"({"state":1e30})", "数据有误", TipKind::kWarn, false},
      {"message an object", R"({"state":1,"message":{}})", "数据有误", TipKind::kWarn, false},
  };
  // The rows fix the rules: state 1, 2 or true means success with notify, a missing or null state
  // failure; an empty answer gives the network tip; bad JSON, a non-object, a string or
  // out-of-range state, or an object message give the bad-data tip.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AddFaceOutcome o = ReadAddFaceAnswer(U8(row.answer), row.answer.size());
    EXPECT_EQ(o.tip.text, row.tip);
    EXPECT_EQ(o.tip.kind, row.kind);
    EXPECT_EQ(o.notify, row.notify);
  }
  // Null data with a size counts as an empty answer.
  EXPECT_EQ(ReadAddFaceAnswer(nullptr, 5).tip.text, "网络异常");
}

TEST(ImagePage, HostSetting) {
  // A non-empty setting wins over the default; either loses a trailing slash, and a null or empty
  // setting falls back.
  EXPECT_EQ(ChooseImageViewHost("http://127.0.0.1:8080", "https://img.example.com"), "http://127.0.0.1:8080");
  EXPECT_EQ(ChooseImageViewHost("http://127.0.0.1:8080/", "https://img.example.com"), "http://127.0.0.1:8080");
  EXPECT_EQ(ChooseImageViewHost("", "https://img.example.com"), "https://img.example.com");
  EXPECT_EQ(ChooseImageViewHost(nullptr, "https://img.example.com/"), "https://img.example.com");
}

TEST(ImagePage, AddressAndItsLimit) {
  // The source URL is percent-encoded with upper-case hex, dots included, and _t carries the
  // number as given, negative too.
  EXPECT_EQ(ImagePageAddress("https://img.example.com", "https://x/a.svg", 1700000000).value_or("-"),
            "https://img.example.com/plug/imageView/imgView.html?_t=1700000000&src=https%3A%2F%2Fx%2Fa%2Esvg");
  EXPECT_EQ(ImagePageAddress("http://127.0.0.1:8080", "", -1).value_or("-"),
            "http://127.0.0.1:8080/plug/imageView/imgView.html?_t=-1&src=");

  // The address is never cut: exactly 1023 characters pass, 1024 do not.
  const std::string host = "https://h";
  const std::string head = host + "/plug/imageView/imgView.html?_t=5&src=";
  // Sized from the fixed head so the whole address is exactly 1023 characters.
  const std::string fits(1023 - head.size(), 'a');
  const auto atLimit = ImagePageAddress(host, fits, 5);
  ASSERT_TRUE(atLimit.has_value());
  EXPECT_EQ(atLimit->size(), 1023u);
  EXPECT_FALSE(ImagePageAddress(host, fits + "a", 5).has_value());
  // Escaping triples a byte: a short URL of symbols can overflow too.
  EXPECT_FALSE(ImagePageAddress(host, std::string(400, '/'), 5).has_value());
  EXPECT_FALSE(ImagePageAddress(host, std::string(100000, 'a'), 5).has_value());

  struct Row {
    const char* name;
    const char* host;
  } bad[] = {{"empty", ""}, {"blank", "https://a b"}, {"quote", "https://a\"b"}, {"tab", "https://a\tb"},
             {"apostrophe", "https://a'b"}};
  // An empty host, or one holding a blank, tab or either quote, yields no address.
  for (const Row& row : bad) EXPECT_FALSE(ImagePageAddress(row.host, "u", 1).has_value()) << row.name;
}

}  // namespace
}  // namespace pictoscope
