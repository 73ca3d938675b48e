// The host's description, the records it yields, and the bookkeeping of
// showing, requesting and receiving picture bytes.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/picture_list.h"

namespace pictoscope {
namespace {

// Bytes wraps text in a ByteBuffer for Arrive, which takes ownership through the unique_ptr; the
// EXPECT_TRUE on Append makes a failed copy fail the calling test rather than hand on a short
// buffer.
std::unique_ptr<ByteBuffer> Bytes(const std::string& text) {
  auto b = std::make_unique<ByteBuffer>();
  EXPECT_TRUE(b->Append(text.data(), text.size()));
  return b;
}

// Text turns a buffer back into a string so tests can compare bytes; a null buffer, or one whose
// data pointer is null, reads as the empty string, so plans without attached bytes compare
// cleanly.
std::string Text(const ByteBuffer* b) {
  return b == nullptr || b->data() == nullptr ? std::string()
                                              : std::string(reinterpret_cast<const char*>(b->data()), b->size());
}

// The PNG file signature followed by four more bytes: picture data that ReadHostFailure must not
// take for JSON.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

TEST(NormaliseUrl, PutsHttpsBeforeUrlsWithoutScheme) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"//img.example.com/a.png", "https://img.example.com/a.png"},
      {"http://x/a", "http://x/a"},
      {"https://x/a", "https://x/a"},
      {"img.example.com/a", "https:img.example.com/a"},
      {"HTTP://x/a", "https:HTTP://x/a"},  // the scheme test is exact
      {"http:", "http:"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(NormaliseUrl(row.in), row.out) << row.in;
}

TEST(ParseDescription, ReadsRecordsWithDefaults) {
  const auto d = ParseDescription(R"({"c_index":1,"pics":[
      {"s_url":"//s/1","m_url":"http://m/1","l_url":"//l/1","o_url":"https://o/1","angle":3,
       "mid":"m1","sha":"abc","type":7,"is_svg":true,"can_send":true,"width":10},
      null,
      {"l_url":"//l/2"}]})");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->initialIndex, 1);
  ASSERT_EQ(d->pictures.size(), 2u) << "the null element is skipped";
  const PictureRecord& a = d->pictures[0];
  EXPECT_EQ(a.smallUrl, "https://s/1");
  EXPECT_EQ(a.mediumUrl, "http://m/1");
  EXPECT_EQ(a.largeUrl, "https://l/1");
  EXPECT_EQ(a.fullUrl, "https://o/1");
  EXPECT_EQ(a.angle, 3);
  EXPECT_EQ(a.mid, "m1");
  EXPECT_EQ(a.sha, "abc");
  EXPECT_EQ(a.type, 7);
  EXPECT_TRUE(a.isSvg);
  EXPECT_TRUE(a.canSend);
  // A freshly parsed record holds no picture bytes of either kind until Arrive attaches them.
  EXPECT_EQ(a.preview, nullptr);
  EXPECT_EQ(a.full, nullptr);
  // The element text keeps every member, unnormalised, on one line.
  EXPECT_EQ(a.elementText.find('\n'), std::string::npos);
  // Reading elementText back as JSON shows it is the raw element: "width" has no record field yet
  // survives, and s_url keeps its "//" form rather than the normalised one.
  Json::Value back;
  std::istringstream in(a.elementText);
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &back, nullptr));
  EXPECT_EQ(back["width"].asInt(), 10);
  EXPECT_EQ(back["s_url"].asString(), "//s/1");

  // With only l_url given, every other member falls back to its default: empty strings, zero
  // integers and false flags.
  const PictureRecord& b = d->pictures[1];
  EXPECT_EQ(b.largeUrl, "https://l/2");
  EXPECT_EQ(b.fullUrl, "");
  EXPECT_EQ(b.angle, 0);
  EXPECT_EQ(b.type, 0);
  EXPECT_FALSE(b.isSvg);
  EXPECT_FALSE(b.canSend) << "forwarding is off without can_send";
  EXPECT_EQ(b.sha, "");
}

// The rows trace the conversions: true reads as 1 and false as 0 for integers, any non-zero number
// reads as true, reals are truncated toward zero (1.9 gives 1, -2.5 gives -2), and null counts as
// absent; c_index is not checked against the list, so 9 and -1 pass through.
TEST(ParseDescription, LibraryConversionsAndNulls) {
  struct Row {
    const char* name;
    const char* text;
    int initial, angle, type;
    bool svg, send;
  };
  const Row rows[] = {
      {"no c_index is the first", R"({"pics":[{"l_url":"u"}]})", 0, 0, 0, false, false},
      {"null c_index is the first", R"({"c_index":null,"pics":[{"l_url":"u"}]})", 0, 0, 0, false, false},
      {"c_index beyond the list kept", R"({"c_index":9,"pics":[{"l_url":"u"}]})", 9, 0, 0, false, false},
      {"negative c_index kept", R"({"c_index":-1,"pics":[{"l_url":"u"}]})", -1, 0, 0, false, false},
      {"booleans read as integers", R"({"c_index":true,"pics":[{"angle":true,"type":false}]})", 1, 1, 0, false,
       false},
      {"numbers read as booleans", R"({"pics":[{"is_svg":2,"can_send":0.5}]})", 0, 0, 0, true, true},
      {"zero reads as false", R"({"pics":[{"is_svg":0,"can_send":0.0}]})", 0, 0, 0, false, false},
      {"reals truncated to integers", R"({"pics":[{"angle":1.9,"type":-2.5}]})", 0, 1, -2, false, false},
      {"null members keep defaults",
       R"({"pics":[{"angle":null,"type":null,"is_svg":null,"can_send":null,"l_url":null}]})", 0, 0, 0, false,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto d = ParseDescription(row.text);
    ASSERT_TRUE(d.has_value());
    // Each row holds exactly one object element, so pictures[0] is always the record under test.
    ASSERT_EQ(d->pictures.size(), 1u);
    EXPECT_EQ(d->initialIndex, row.initial);
    EXPECT_EQ(d->pictures[0].angle, row.angle);
    EXPECT_EQ(d->pictures[0].type, row.type);
    EXPECT_EQ(d->pictures[0].isSvg, row.svg);
    EXPECT_EQ(d->pictures[0].canSend, row.send);
  }
}

// A member of the wrong kind rejects the whole description, not only its record: in "angle a
// string" the first element is fine yet nothing is returned. 3000000000 and 1e20 are beyond int
// range, and pics must be an array holding at least one object.
TEST(ParseDescription, RejectsWhatCannotBeRead) {
  struct Row {
    const char* name;
    const char* text;
  };
  const Row rows[] = {
      {"empty", ""},
      {"not JSON", "<html>"},
      {"cut off", R"({"pics":[{"l_url":"u"})"},
      {"root is an array", R"([{"l_url":"u"}])"},
      {"no pics", R"({"c_index":0})"},
      {"pics null", R"({"pics":null})"},
      {"pics an object", R"({"pics":{"l_url":"u"}})"},
      {"pics empty", R"({"pics":[]})"},
      {"only nulls", R"({"pics":[null,null]})"},
      {"only non-objects", R"({"pics":[1,"x",[2]]})"},
      {"c_index a string", R"({"c_index":"1","pics":[{"l_url":"u"}]})"},
      {"c_index too large", R"({"c_index":3000000000,"pics":[{"l_url":"u"}]})"},
      {"c_index an object", R"({"c_index":{},"pics":[{"l_url":"u"}]})"},
      {"angle a string", R"({"pics":[{"l_url":"u"},{"angle":"90"}]})"},
      {"angle out of int range", R"({"pics":[{"angle":1e20}]})"},
      {"type an array", R"({"pics":[{"type":[1]}]})"},
      {"is_svg a string", R"({"pics":[{"is_svg":"true"}]})"},
      {"can_send an object", R"({"pics":[{"can_send":{}}]})"},
      {"url an object", R"({"pics":[{"l_url":{"a":1}}]})"},
      {"sha an array", R"({"pics":[{"sha":["a"]}]})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(ParseDescription(row.text).has_value());
  }
}

// Numbers, nulls and strings among the elements are skipped without rejecting the description, and
// the kept records stay in array order, so the second object becomes pictures[1].
TEST(ParseDescription, NonObjectElementsAreSkippedInOrder) {
  const auto d = ParseDescription(R"({"pics":[{"l_url":"//a"},5,null,"x",{"l_url":"//b"}]})");
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->pictures.size(), 2u);
  EXPECT_EQ(d->pictures[0].largeUrl, "https://a");
  EXPECT_EQ(d->pictures[1].largeUrl, "https://b");
}

// Any bytes that parse as JSON count as a host failure, even an array or an object whose state is
// not a number; the message is taken only when it is a string. Picture bytes and empty input are
// not failures.
TEST(ReadHostFailure, JsonIsAFailureReportPictureBytesAreNot) {
  struct Row {
    const char* name;
    std::string bytes;
    bool failure;
    const char* message;
  };
  const Row rows[] = {
      {"message shown", R"({"state":404,"message":"图片已过期"})", true, "图片已过期"},
      {"no message", R"({"state":1})", true, ""},
      {"state of another kind ignored", R"({"state":"x","message":"m"})", true, "m"},
      {"message an object", R"({"message":{}})", true, ""},
      {"a JSON array", "[1,2]", true, ""},
      {"png bytes", kPng, false, ""},
      {"gif bytes", "GIF89a\x01\x00", false, ""},
      {"empty", "", false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto f = ReadHostFailure(reinterpret_cast<const std::uint8_t*>(row.bytes.data()), row.bytes.size());
    // ASSERT ends the row loop on a wrong verdict, so a mismatch is reported once rather than
    // followed by a message check.
    ASSERT_EQ(f.has_value(), row.failure);
    if (f) {
      EXPECT_EQ(f->message, row.message);
    }
  }
}

// The fixture holds three records with c_index 1; record 2 has an empty large URL, so no preview
// can be requested for it, and the angles are 1, 2 and the default 0.
class PictureListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = ParseDescription(R"({"c_index":1,"pics":[
        {"l_url":"//l/0","o_url":"//o/0","angle":1},
        {"l_url":"//l/1","o_url":"//o/1","angle":2},
        {"l_url":"","o_url":"//o/2"}]})");
    ASSERT_TRUE(d.has_value());
    // Assign takes the parsed description; afterwards nothing is shown yet (current is -1) and no
    // bytes are stored.
    list.Assign(std::move(*d));
  }
  PictureList list;
};

// Show moves current even when no bytes exist, returning a placeholder plan with the previous
// index and the normalised large URL for the caller to fetch.
TEST_F(PictureListTest, ShowWithoutBytesAsksForThePreview) {
  EXPECT_EQ(list.current(), -1);
  EXPECT_EQ(list.initialIndex(), 1);
  const ShowPlan plan = list.Show(list.initialIndex());
  EXPECT_EQ(plan.what, ShowPlan::What::kPlaceholder);
  EXPECT_EQ(plan.previous, -1);
  EXPECT_EQ(plan.index, 1);
  EXPECT_EQ(plan.requestUrl, "https://l/1");
  EXPECT_EQ(list.current(), 1);

  // Record 2 has an empty l_url, so its placeholder comes with an empty request URL instead of a
  // request.
  const ShowPlan none = list.Show(2);
  EXPECT_EQ(none.what, ShowPlan::What::kPlaceholder);
  EXPECT_EQ(none.requestUrl, "") << "an empty URL asks nothing";
}

// An index outside 0..2 returns kIgnored and leaves current at 0 from the first Show.
TEST_F(PictureListTest, ShowOutsideTheListChangesNothing) {
  list.Show(0);
  for (int i : {-1, 3, 100}) {
    EXPECT_EQ(list.Show(i).what, ShowPlan::What::kIgnored) << i;
    EXPECT_EQ(list.current(), 0);
  }
}

// RequestUrl gives a URL only for a valid index whose URL of that kind is non-empty and whose
// bytes of that kind are not stored; the preview uses l_url and the full size o_url, so stored
// preview bytes still leave the full size to fetch.
TEST_F(PictureListTest, RequestUrlsFollowTheStoredBytes) {
  EXPECT_EQ(list.RequestUrl(0, PictureKind::kPreview).value_or("-"), "https://l/0");
  EXPECT_EQ(list.RequestUrl(0, PictureKind::kFull).value_or("-"), "https://o/0");
  EXPECT_FALSE(list.RequestUrl(-1, PictureKind::kPreview));
  EXPECT_FALSE(list.RequestUrl(3, PictureKind::kPreview));
  EXPECT_FALSE(list.RequestUrl(2, PictureKind::kPreview)) << "empty large URL";
  list.Arrive(0, "https://l/0", Bytes(kPng));
  EXPECT_FALSE(list.RequestUrl(0, PictureKind::kPreview)) << "bytes already there";
  EXPECT_TRUE(list.RequestUrl(0, PictureKind::kFull));
}

// For the shown picture, the URL differs from the full URL, so the answer is the preview: it is
// rotated by the record's angle 2, leaves the full-size button enabled and is attached to the
// record, with the plan only pointing at the list's copy.
TEST_F(PictureListTest, ArrivalForTheCurrentPreview) {
  list.Show(1);
  ArrivalPlan a = list.Arrive(1, "https://l/1", Bytes(kPng));
  EXPECT_FALSE(a.dropped);
  EXPECT_TRUE(a.isCurrent);
  EXPECT_EQ(a.kind, PictureKind::kPreview);
  EXPECT_FALSE(a.hostFailure);
  EXPECT_FALSE(a.networkTip);
  EXPECT_EQ(Text(a.bytes), kPng);
  EXPECT_EQ(a.rotation, 2) << "the record's angle";
  EXPECT_TRUE(a.originEnabled);
  EXPECT_TRUE(a.thumbnailLoad);
  EXPECT_EQ(a.bytes, list.At(1)->preview.get()) << "attached to the record";

  // Showing it again uses the stored bytes.
  const ShowPlan again = list.Show(1);
  // The second Show finds the stored preview and returns it with the record's angle, so no new
  // request is made.
  EXPECT_EQ(again.what, ShowPlan::What::kBytes);
  EXPECT_EQ(again.kind, PictureKind::kPreview);
  EXPECT_EQ(again.angle, 2);
  EXPECT_TRUE(again.originEnabled);
}

TEST_F(PictureListTest, FullSizeIsRecognisedByItsExactUrl) {
  list.Show(0);
  list.BeginFullSize(3, true);
  EXPECT_TRUE(list.fullSizePending());
  const ArrivalPlan other = list.Arrive(0, "https://o/0?x=1", Bytes("GIF89a-preview"));
  EXPECT_EQ(other.kind, PictureKind::kPreview) << "a different query string is the preview";
  EXPECT_FALSE(list.fullSizePending()) << "any data for the current picture ends the pending request";

  list.BeginFullSize(3, true);
  const ArrivalPlan full = list.Arrive(0, "https://o/0", Bytes("GIF89a-full"));
  EXPECT_EQ(full.kind, PictureKind::kFull);
  EXPECT_EQ(full.rotation, 3) << "the rotation the user had applied";
  EXPECT_FALSE(full.originEnabled);
  EXPECT_FALSE(full.thumbnailLoad);
  EXPECT_TRUE(list.fullSizeRequested());

  // Show prefers stored full-size bytes over the preview and keeps the full-size button disabled.
  const ShowPlan shown = list.Show(0);
  EXPECT_EQ(shown.kind, PictureKind::kFull) << "full-size bytes win over the preview";
  EXPECT_EQ(Text(shown.bytes), "GIF89a-full");
  EXPECT_FALSE(shown.originEnabled);
}

// Moving to another picture drops the rotation passed to BeginFullSize, so the later full answer
// for record 0 gets 0, not 3 and not the record's angle 1.
TEST_F(PictureListTest, ShowForgetsTheRememberedRotation) {
  list.Show(0);
  list.BeginFullSize(3, true);
  list.Show(1);
  list.Show(0);
  const ArrivalPlan full = list.Arrive(0, "https://o/0", Bytes("GIF89a"));
  EXPECT_EQ(full.rotation, 0);
}

// A second answer of the same kind replaces the stored preview and leaves the full-size slot
// empty.
TEST_F(PictureListTest, LaterAnswerReplacesTheSameKind) {
  list.Arrive(0, "https://l/0", Bytes("GIF89a-one"));
  list.Arrive(0, "https://l/0", Bytes("GIF89a-two"));
  EXPECT_EQ(Text(list.At(0)->preview.get()), "GIF89a-two");
  EXPECT_EQ(list.At(0)->full, nullptr);
}

// An answer for a picture that is not shown is stored and loads its thumbnail, but gets rotation 0
// instead of the record's angle 1, raises no network tip and leaves current at 1.
TEST_F(PictureListTest, AnswerForAnotherPictureOnlyFillsItsRecord) {
  list.Show(1);
  const ArrivalPlan a = list.Arrive(0, "https://l/0", Bytes(kPng));
  EXPECT_FALSE(a.isCurrent);
  EXPECT_TRUE(a.thumbnailLoad);
  EXPECT_FALSE(a.networkTip);
  EXPECT_EQ(a.rotation, 0) << "no rotation for a picture not shown";
  EXPECT_EQ(list.current(), 1);
  EXPECT_FALSE(list.RequestUrl(0, PictureKind::kPreview)) << "stored, so no new request";
}

// An empty buffer raises the network tip for the current picture; the plan still points at that
// empty buffer, but nothing is attached, so showing the picture again repeats the request. A null
// buffer gets the same tip.
TEST_F(PictureListTest, EmptyAnswerShowsTheNetworkTipAndAttachesNothing) {
  list.Show(1);
  const ArrivalPlan a = list.Arrive(1, "https://l/1", std::make_unique<ByteBuffer>());
  EXPECT_TRUE(a.isCurrent);
  EXPECT_TRUE(a.networkTip);
  ASSERT_NE(a.bytes, nullptr);
  EXPECT_TRUE(a.bytes->empty());
  EXPECT_EQ(list.At(1)->preview, nullptr);
  EXPECT_EQ(list.Show(1).requestUrl, "https://l/1") << "showing again asks again";

  const ArrivalPlan nothing = list.Arrive(1, "https://l/1", nullptr);
  EXPECT_TRUE(nothing.networkTip);
}

// A JSON answer is a host failure: its message is passed on, nothing is attached and the plan's
// bytes are null. Only a failed preview marks the thumbnail as failed; a failed full answer
// (o_url) leaves it alone.
TEST_F(PictureListTest, HostFailureMarksErrorsAndAttachesNothing) {
  list.Show(1);
  const ArrivalPlan a = list.Arrive(1, "https://l/1", Bytes(R"({"state":1,"message":"下载失败"})"));
  EXPECT_TRUE(a.hostFailure);
  EXPECT_TRUE(a.isCurrent);
  EXPECT_EQ(a.failureMessage, "下载失败");
  EXPECT_TRUE(a.thumbnailError);
  EXPECT_EQ(a.bytes, nullptr);
  EXPECT_EQ(list.At(1)->preview, nullptr);

  const ArrivalPlan full = list.Arrive(1, "https://o/1", Bytes(R"({"message":"x"})"));
  EXPECT_TRUE(full.hostFailure);
  EXPECT_FALSE(full.thumbnailError) << "a failed full-size answer leaves the thumbnail";
}

// A maximise deferred during a full-size fetch starts only with an answer for the current picture;
// an answer for record 1 leaves it waiting and the request pending. The start is reported once,
// since the deferred flag is cleared, and a repeat answer reports false.
TEST_F(PictureListTest, DeferredMaximiseStartsWithTheAnswerOnce) {
  list.Show(0);
  list.BeginFullSize(0, true);
  list.DeferMaximise();
  const ArrivalPlan other = list.Arrive(1, "https://l/1", Bytes(kPng));
  EXPECT_FALSE(other.startDeferredMaximise) << "not for another picture";
  EXPECT_TRUE(list.fullSizePending());
  const ArrivalPlan a = list.Arrive(0, "https://o/0", Bytes(kPng));
  EXPECT_TRUE(a.startDeferredMaximise);
  EXPECT_FALSE(list.maximiseDeferred());
  const ArrivalPlan b = list.Arrive(0, "https://o/0", Bytes(kPng));
  EXPECT_FALSE(b.startDeferredMaximise);
}

// A failed full answer also releases the deferred maximise and ends the pending request, so the
// window is not left waiting for bytes that will not come.
TEST_F(PictureListTest, FailedFullSizeAnswerReleasesTheDeferredMaximise) {
  list.Show(0);
  list.BeginFullSize(0, true);
  list.DeferMaximise();
  const ArrivalPlan a = list.Arrive(0, "https://o/0", Bytes(R"({"message":"gone"})"));
  EXPECT_TRUE(a.startDeferredMaximise);
  EXPECT_FALSE(list.fullSizePending());
}

// Indexes outside the three records produce a dropped plan and nothing else.
TEST_F(PictureListTest, AnswersOutsideTheListAreDropped) {
  for (int i : {-1, 3}) {
    const ArrivalPlan a = list.Arrive(i, "https://l/1", Bytes(kPng));
    EXPECT_TRUE(a.dropped) << i;
  }
}

// Folder mode replaces the records with file paths: the picture list is empty, current and
// initialIndex are -1 and activeCount counts the files. Show returns the path, answers for the old
// records are dropped, and Clear leaves folder mode with nothing active.
TEST_F(PictureListTest, ClearAndFolderMode) {
  list.Show(1);
  list.Arrive(1, "https://l/1", Bytes(kPng));
  list.EnterFolderMode({L"C:/p/a.png", L"C:/p/b.jpg"});
  EXPECT_TRUE(list.folderMode());
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.current(), -1);
  EXPECT_EQ(list.initialIndex(), -1);
  EXPECT_EQ(list.activeCount(), 2u);
  const ShowPlan plan = list.Show(1);
  EXPECT_EQ(plan.what, ShowPlan::What::kFolderFile);
  EXPECT_EQ(plan.folderFile, L"C:/p/b.jpg");
  EXPECT_TRUE(list.Arrive(0, "https://l/0", Bytes(kPng)).dropped) << "late answers of the old list";
  list.Clear();
  EXPECT_FALSE(list.folderMode());
  EXPECT_EQ(list.activeCount(), 0u);
}

// Temporary files survive Clear; TakeTempFiles returns them in the order they were added and
// empties the store, so a second call returns nothing.
TEST_F(PictureListTest, TemporaryFilesAreHandedOverOnce) {
  list.AddTempFile(L"C:/t/1");
  list.AddTempFile(L"C:/t/2");
  list.Clear();  // a new list keeps the files for the window to remove
  EXPECT_EQ(list.TakeTempFiles(), (std::vector<std::wstring>{L"C:/t/1", L"C:/t/2"}));
  EXPECT_TRUE(list.TakeTempFiles().empty());
}

}  // namespace
}  // namespace pictoscope
