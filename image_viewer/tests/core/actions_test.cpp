// Picture actions: save name, encoder type and format, the temporary file
// name, the forwarded JSON, the add-face answer and the image page address.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/actions.h"
#include "core/texts.h"

namespace pictoscope {
namespace {

const std::uint8_t* U8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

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
  EXPECT_EQ(DefaultSaveName({999, 1, 1, 0, 0, 0}), "Zenqo组织图片 999" "0101000000") << "%4d pads with a blank";
}

TEST(SaveFolder, DesktopFirstThenTheLastFolderWhileItExists) {
  std::set<std::wstring> existing{L"C:\\Desk", L"D:\\pics"};
  const auto exists = [&](const std::wstring& p) { return existing.count(p) > 0; };
  SaveFolders folders;
  folders.Saved(L"D:\\pics\\a.png");  // even a save before the first proposal
  EXPECT_EQ(folders.Propose(L"C:\\Desk", exists), L"C:\\Desk") << "the first save proposes the desktop";
  folders.Saved(L"D:\\pics\\b.png");
  EXPECT_EQ(folders.last(), L"D:\\pics");
  EXPECT_EQ(folders.Propose(L"C:\\Desk", exists), L"D:\\pics");
  EXPECT_EQ(folders.Propose(L"C:\\Desk", exists), L"D:\\pics") << "stays while it exists";
  existing.erase(L"D:\\pics");
  EXPECT_EQ(folders.Propose(L"C:\\Desk", exists), L"C:\\Desk") << "deleted meanwhile: the desktop again";
  EXPECT_EQ(folders.last(), L"C:\\Desk");
  folders.Saved(L"nofolder.png");
  EXPECT_EQ(folders.last(), L"C:\\Desk");
}

TEST(SaveFolder, SourceBytesPreferThePreview) {
  PictureRecord r;
  EXPECT_EQ(SaveSource(r), nullptr);
  r.full = std::make_unique<ByteBuffer>();
  EXPECT_EQ(SaveSource(r), r.full.get()) << "shown from full-size bytes only";
  r.preview = std::make_unique<ByteBuffer>();
  EXPECT_EQ(SaveSource(r), r.preview.get());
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
  for (const Row& row : rows) {
    EXPECT_EQ(MimeTypeForPath(std::string(row.path)), row.mime) << row.path;
    const std::string p(row.path);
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
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ImageFormat f = SniffFormat(U8(row.bytes), row.bytes.size());
    EXPECT_EQ(f, row.format);
    EXPECT_STREQ(FormatName(f), row.formatName);
    EXPECT_EQ(SaveFilterIndex(FormatName(f)), row.filter);
  }
  EXPECT_EQ(SniffFormat(nullptr, 10), ImageFormat::kUnknown);
  EXPECT_STREQ(kSaveFilters[SaveFilterIndex("gif") - 1][1], "*.gif");
  EXPECT_STREQ(kSaveFilters[SaveFilterIndex("jpeg") - 1][1], "*.jpg;*.jpeg");
  EXPECT_STREQ(kSaveFilters[SaveFilterIndex("png") - 1][1], "*.png");
}

TEST(TempFile, GuidText) {
  const std::uint8_t d4[8] = {0x01, 0xAB, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF};
  EXPECT_EQ(TempFileName(0x1234ABCD, 0x00EF, 0xBEEF, d4), "1234ABCD-00EF-beef-01AB-0203040506FF");
  const std::uint8_t zero[8] = {};
  EXPECT_EQ(TempFileName(0, 0, 0, zero), "00000000-0000-0000-0000-000000000000");
}

TEST(Forward, ElementWithTheRealSize) {
  const std::string text = ForwardText(R"({"l_url":"//x/1","width":10,"mid":"讯息","can_send":true})", 640, 480);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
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
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AddFaceOutcome o = ReadAddFaceAnswer(U8(row.answer), row.answer.size());
    EXPECT_EQ(o.tip.text, row.tip);
    EXPECT_EQ(o.tip.kind, row.kind);
    EXPECT_EQ(o.notify, row.notify);
  }
  EXPECT_EQ(ReadAddFaceAnswer(nullptr, 5).tip.text, "网络异常");
}

TEST(ImagePage, PercentEscapeKeepsOnlyLettersAndDigits) {
  EXPECT_EQ(PercentEscape("https://a.b/c?d=1&e=f g"), "https%3A%2F%2Fa%2Eb%2Fc%3Fd%3D1%26e%3Df%20g");
  EXPECT_EQ(PercentEscape("AZaz09"), "AZaz09");
  EXPECT_EQ(PercentEscape("图"), "%E5%9B%BE");
  EXPECT_EQ(PercentEscape(std::string("\0\xff-_.~", 6)), "%00%FF%2D%5F%2E%7E");
}

TEST(ImagePage, HostSetting) {
  EXPECT_EQ(ChooseImageViewHost("http://127.0.0.1:8080", "https://img.example.com"), "http://127.0.0.1:8080");
  EXPECT_EQ(ChooseImageViewHost("http://127.0.0.1:8080/", "https://img.example.com"), "http://127.0.0.1:8080");
  EXPECT_EQ(ChooseImageViewHost("", "https://img.example.com"), "https://img.example.com");
  EXPECT_EQ(ChooseImageViewHost(nullptr, "https://img.example.com/"), "https://img.example.com");
}

TEST(ImagePage, AddressAndItsLimit) {
  EXPECT_EQ(ImagePageAddress("https://img.example.com", "https://x/a.svg", 1700000000).value_or("-"),
            "https://img.example.com/plug/imageView/imgView.html?_t=1700000000&src=https%3A%2F%2Fx%2Fa%2Esvg");
  EXPECT_EQ(ImagePageAddress("http://127.0.0.1:8080", "", -1).value_or("-"),
            "http://127.0.0.1:8080/plug/imageView/imgView.html?_t=-1&src=");

  // The address is never cut: exactly 1023 characters pass, 1024 do not.
  const std::string host = "https://h";
  const std::string head = host + "/plug/imageView/imgView.html?_t=5&src=";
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
  for (const Row& row : bad) EXPECT_FALSE(ImagePageAddress(row.host, "u", 1).has_value()) << row.name;
}

TEST(Animation, FrameDelays) {
  struct Row {
    unsigned stored;
    int ms;
  } rows[] = {{0, 100}, {1, 10}, {10, 100}, {7, 70}, {500, 5000}, {0xFFFFFFFFu, 2147483640}};
  for (const Row& row : rows) EXPECT_EQ(FrameDelayMs(row.stored), row.ms) << row.stored;
}

// GIF bytes: header, screen (with a 2-colour global table when asked), then
// per frame an optional graphic control block and a one-pixel image.
std::string Gif(const std::vector<int>& delays, bool globalTable, bool localTable) {
  std::string g = "GIF89a";
  g += std::string("\x01\x00\x01\x00", 4);
  g += static_cast<char>(globalTable ? 0x80 : 0x00);
  g += std::string("\0\0", 2);
  if (globalTable) g += std::string(6, '\x7f');
  g += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop block
  for (int d : delays) {
    if (d >= 0) {
      g += std::string("\x21\xF9\x04\x04", 4);
      g += static_cast<char>(d & 0xFF);
      g += static_cast<char>((d >> 8) & 0xFF);
      g += std::string("\x00\x00", 2);
    }
    g += std::string("\x2C\0\0\0\0\x01\0\x01\0", 9);
    g += static_cast<char>(localTable ? 0x81 : 0x00);
    if (localTable) g += std::string(12, '\x10');
    g += std::string("\x02\x02\x44\x01\x00", 5);  // code size, one sub-block, end
  }
  g += "\x3B";
  return g;
}

TEST(Animation, GifFrameDelaysFromTheBytes) {
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<unsigned> delays;
  } rows[] = {
      {"three frames", Gif({0, 5, 300}, true, false), {0, 5, 300}},
      {"frame without a control block", Gif({7, -1, 9}, false, false), {7, 0, 9}},
      {"local colour tables", Gif({2, 3}, false, true), {2, 3}},
      {"still picture", Gif({-1}, true, false), {0}},
      {"not a GIF", "\x89PNG\r\n\x1a\n", {}},
      {"header only", "GIF89a", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReadGifFrameDelays(U8(row.bytes), row.bytes.size()), row.delays);
  }
  // Cut anywhere: only frames read whole, in order, and never a read past the end.
  const std::string full = Gif({4, 8, 12}, true, true);
  for (std::size_t n = 0; n <= full.size(); ++n) {
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<unsigned> got = ReadGifFrameDelays(cut.data(), cut.size());
    ASSERT_LE(got.size(), 3u) << n;
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], 4u * (i + 1)) << n;
  }
}

}  // namespace
}  // namespace pictoscope
