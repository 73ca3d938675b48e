// The host's portable parts: the JSON log line (one valid line whatever a
// component hands over), the tour page (text stays text, outcomes and order
// are kept) and the viewer's picture list.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <string>

#include "core/log_line.h"
#include "core/samples.h"
#include "core/tour_page.h"

using namespace zqhost;

namespace {

// A parse failure is a non-fatal expectation that reports the reader's errors and the text itself;
// the test then carries on with whatever value comes back.
Json::Value Parse(const std::string& text) {
  Json::CharReaderBuilder b;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  Json::Value v;
  std::string errors;
  EXPECT_TRUE(r->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors << "\n" << text;
  return v;
}

}  // namespace

TEST(LogLine, TimeIsIsoUtcWithMilliseconds) {
  // Month, day, hour, minute and second are zero-padded to two digits and milliseconds to three,
  // so 42 becomes ".042".
  EXPECT_EQ(IsoTime({2026, 12, 3, 7, 5, 9, 42}), "2026-12-03T07:05:09.042Z");
}

// Each case is placed both in a top-level field and in a nested array, so escaping is checked at
// more than one depth. The line must contain no raw LF or CR and must read back as the expected
// text.
TEST(LogLine, EveryArgumentSurvivesAsOneValidLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // as read back
  } cases[] = {
      {"plain", "C:\\tmp\\a.png", "C:\\tmp\\a.png"},
      {"line breaks", "a\nb\r\nc", "a\nb\r\nc"},
      {"quotes and controls", "\"x\"\t\x01", "\"x\"\t\x01"},
      {"utf-8", "图片查看器", "图片查看器"},
      // "截" in the ANSI code page 936 is not UTF-8: each byte is kept as a character.
      {"code page bytes", std::string("\xBD\xD8.png"), "\xC2\xBD\xC3\x98.png"},
      {"cut sequence", std::string("ab\xE5\x9B"), "ab\xC3\xA5\xC2\x9B"},
      {"surrogate encoded", std::string("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80"},
      {"overlong slash", std::string("\xC0\xAF"), "\xC3\x80\xC2\xAF"},
      {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  // Valid UTF-8, including the four-byte sequence, reads back unchanged. Bytes that are not valid
  // UTF-8 read back as the UTF-8 form of the code point with the same value: in the cut sequence,
  // 0xE5 becomes C3 A5 and 0x9B becomes C2 9B. The surrogate encoding and the overlong slash count
  // as invalid.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value args;
    args["url"] = c.text;
    args["nested"]["list"].append(c.text);
    // The time and names are fixed because this test checks only the arguments.
    const std::string line = FormatLogLine("t", "Pictoscope", "GetPicDataFun", args);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    const Json::Value v = Parse(line);
    EXPECT_EQ(v["args"]["url"].asString(), c.expected);
    EXPECT_EQ(v["args"]["nested"]["list"][0].asString(), c.expected);
  }
}

TEST(LogLine, CarriesTimeComponentNameAndArguments) {
  Json::Value args;
  args["index"] = 2;
  // The magnitude of this value is above 2^53, so it reads back exactly only if it is written as
  // an integer and not passed through a double.
  args["first_id"] = static_cast<Json::Int64>(-9007199254740993LL);
  const Json::Value v = Parse(FormatLogLine("2026-01-01T00:00:00.000Z", "Findwell", "ItemClickCallback", args));
  EXPECT_EQ(v["time"].asString(), "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(v["component"].asString(), "Findwell");
  EXPECT_EQ(v["name"].asString(), "ItemClickCallback");
  EXPECT_EQ(v["args"]["index"].asInt(), 2);
  EXPECT_EQ(v["args"]["first_id"].asInt64(), -9007199254740993LL);
  // No arguments still gives an object, so readers can always look inside.
  EXPECT_TRUE(Parse(FormatLogLine("t", "c", "n", Json::Value()))["args"].isObject());
}

// Component text reaches the title, the caption, the log lines and the heading. None of its markup
// may appear raw, and the escaped forms must be present.
TEST(TourPage, TextFromComponentsStaysText) {
  StepRecord s;
  s.title = "Findwell: <b>type</b>";
  s.caption = "a & b \"c\"";
  s.lines = {"{\"text\":\"</pre><script>alert(1)</script>\"}"};
  const std::string page = RenderTourPage("run <1>", {s});
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;/pre&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_NE(page.find("a &amp; b &quot;c&quot;"), std::string::npos);
  EXPECT_NE(page.find("run &lt;1&gt;"), std::string::npos);
}

TEST(TourPage, StepsKeepTheirOrderOutcomeAndPictures) {
  // Aggregate initialization follows StepRecord's field order: title, caption, outcome, note,
  // screenshots, lines.
  StepRecord a{"Repair tool: run", "cap a", StepOutcome::kPassed, "", {"shot001.png", "shot002.png"}, {"line a"}};
  StepRecord b{"Pictoscope: open", "cap b", StepOutcome::kSkipped, "Pictoscope.dll not found", {}, {}};
  StepRecord c{"pickwell: choose", "cap c", StepOutcome::kFailed, "the dialog did not open", {"shot003.png"}, {}};
  const std::string page = RenderTourPage("h", {a, b, c});
  const auto pa = page.find("1. Repair tool: run"), pb = page.find("2. Pictoscope: open"),
             pc = page.find("3. pickwell: choose");
  ASSERT_NE(pa, std::string::npos);
  ASSERT_NE(pb, std::string::npos);
  ASSERT_NE(pc, std::string::npos);
  // Headings are searched with their numbers, so this checks both the numbering and the order.
  EXPECT_LT(pa, pb);
  EXPECT_LT(pb, pc);
  EXPECT_LT(page.find("src=\"shot001.png\""), page.find("src=\"shot002.png\""));
  // The skip note must come after its own step's heading, and the failed step's picture after that
  // step's heading.
  EXPECT_LT(pb, page.find("Pictoscope.dll not found"));
  EXPECT_LT(pc, page.find("src=\"shot003.png\""));
  // The three steps give one of each outcome, and each outcome chooses its border class.
  EXPECT_NE(page.find("1 passed, 1 failed, 1 skipped"), std::string::npos);
  EXPECT_NE(page.find("class=\"step bad\""), std::string::npos);
  EXPECT_NE(page.find("class=\"step skip\""), std::string::npos);
}

TEST(TourPage, PictureNamesOnlyLinkInsideThePageFolder) {
  // Only "ok.png" passes the name filter; the others are a parent path, a drive path and a
  // subfolder path.
  StepRecord s{"t", "", StepOutcome::kPassed, "", {"../secret.png", "C:\\x.png", "a/b.png", "ok.png"}, {}};
  const std::string page = RenderTourPage("h", {s});
  // Substrings of the rejected names are searched, so any leak would be caught, not only one
  // inside src.
  EXPECT_EQ(page.find("secret"), std::string::npos);
  EXPECT_EQ(page.find("x.png"), std::string::npos);
  EXPECT_EQ(page.find("b.png"), std::string::npos);
  EXPECT_NE(page.find("src=\"ok.png\""), std::string::npos);
}

TEST(TourPage, RecordListsWhatThePageShowsInOrder) {
  // The quotes, CJK text, angle brackets and caption line break must read back unchanged, because
  // the record holds raw text, not HTML.
  StepRecord a{"Findwell: \"中文\" <x>", "cap\nnext", StepOutcome::kPassed, "", {"shot001.png", "../up.png"}, {"l"}};
  StepRecord b{"pickwell", "", StepOutcome::kFailed, "timed out", {}, {}};
  const Json::Value v = Parse(RenderTourRecord({a, b}));
  ASSERT_TRUE(v.isArray());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]["number"].asInt(), 1);
  EXPECT_EQ(v[0]["title"].asString(), a.title);
  EXPECT_EQ(v[0]["caption"].asString(), a.caption);
  EXPECT_EQ(v[0]["outcome"].asString(), "passed");
  ASSERT_EQ(v[0]["screenshots"].size(), 1u) << "only the pictures the page links";
  EXPECT_EQ(v[0]["screenshots"][0].asString(), "shot001.png");
  EXPECT_EQ(v[1]["number"].asInt(), 2);
  EXPECT_EQ(v[1]["outcome"].asString(), "FAILED");
  EXPECT_EQ(v[1]["note"].asString(), "timed out");
  // A step with no pictures still has an empty screenshots array and not a missing key, which
  // would read back as null.
  EXPECT_TRUE(v[1]["screenshots"].isArray());
}

TEST(TourPage, SummaryLineNamesOutcomeAndReason) {
  // Each outcome word is checked, together with the ": note" suffix when a note is present and its
  // absence when there is none.
  EXPECT_EQ(StepSummaryLine(4, {"pickwell: choose", "", StepOutcome::kFailed, "timed out", {}, {}}),
            "FAIL 4 pickwell: choose: timed out");
  EXPECT_EQ(StepSummaryLine(1, {"Repair tool", "", StepOutcome::kPassed, "", {}, {}}), "ok   1 Repair tool");
  EXPECT_EQ(StepSummaryLine(2, {"Pictoscope", "", StepOutcome::kSkipped, "no DLL", {}, {}}),
            "skip 2 Pictoscope: no DLL");
}

TEST(Samples, PictureListPointsAtTheServiceAndParses) {
  // Bases with and without a trailing slash must give the same URLs.
  for (const std::string base : {"http://127.0.0.1:18656", "http://127.0.0.1:18656/"}) {
    SCOPED_TRACE(base);
    const Json::Value v = Parse(SamplePictureList(base, 2));
    EXPECT_EQ(v["c_index"].asInt(), 2);
    ASSERT_EQ(v["pics"].size(), static_cast<unsigned>(kSamplePictureCount));
    for (const auto& p : v["pics"]) {
      const std::string url = p["l_url"].asString();
      // rfind starting at position 0 works as a starts-with test.
      EXPECT_EQ(url.rfind("http://127.0.0.1:18656/samples/", 0), 0u) << url;
      EXPECT_EQ(p["o_url"].asString(), url);
    }
    int svg = 0;
    // Exactly one of the sample entries is marked as SVG.
    for (const auto& p : v["pics"]) svg += p["is_svg"].asBool() ? 1 : 0;
    EXPECT_EQ(svg, 1);
  }
  EXPECT_EQ(JoinUrl("http://h/", "/samples/a"), "http://h/samples/a");
}

TEST(Samples, AddFaceAnswerReadsAsTheBrowsersAnswer) {
  // Only the state and a non-empty message are checked, not the message text.
  const Json::Value ok = Parse(AddFaceAnswer(true));
  EXPECT_EQ(ok["state"].asInt(), 1);
  EXPECT_FALSE(ok["message"].asString().empty());
  EXPECT_EQ(Parse(AddFaceAnswer(false))["state"].asInt(), 0);
}
