// The lenient JSON readers: every JSON type read as a number and as text,
// parse failures, and the small-picture address rewrite.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/json_read.h"

namespace findwell {
namespace {

// The int64 limits are what out-of-range inputs clamp to.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// A fixture that fails to parse is reported with its text, and the test carries on with whatever
// value is left.
Json::Value Parsed(const std::string& json) {
  Json::Value v;
  EXPECT_TRUE(ParseJson(json, v)) << json;
  return v;
}

// Nothing throws, whatever the JSON type. Numbers beyond int64 clamp to its limits. Reals are
// truncated toward zero before clamping, and booleans give 1 or 0. Strings are read like strtoll:
// leading blanks, an optional sign, then digits up to the first non-digit, so "12.9" gives 12.
// Strings without digits, and null, arrays and objects, all give 0.
TEST(ReadInt64, ReadsEveryJsonTypeWithoutThrowing) {
  struct Row {
    const char* name;
    const char* json;  // the value sits at [0]
    int64_t expected;
  };
  const Row rows[] = {
      {"small integer", "[42]", 42},
      {"negative integer", "[-7]", -7},
      {"int64 max", "[9223372036854775807]", kMax},
      {"int64 min", "[-9223372036854775808]", kMin},
      {"unsigned above int64 saturates", "[18446744073709551615]", kMax},
      {"integral real", "[1024.0]", 1024},
      {"fraction truncated toward zero", "[3.99]", 3},
      {"negative fraction truncated toward zero", "[-3.99]", -3},
      {"exponent real", "[1e3]", 1000},
      {"real beyond int64 saturates", "[1e300]", kMax},
      {"real below int64 saturates", "[-1e300]", kMin},
      {"true", "[true]", 1},
      {"false", "[false]", 0},
      {"decimal string", "[\"1024\"]", 1024},
      {"string with leading blanks and sign", "[\"  -15abc\"]", -15},
      {"string with plus sign", "[\"+8\"]", 8},
      {"string without a number", "[\"abc\"]", 0},
      {"empty string", "[\"\"]", 0},
      {"string with fraction stops at the dot", "[\"12.9\"]", 12},
      {"huge string saturates", "[\"99999999999999999999999\"]", kMax},
      {"huge negative string saturates", "[\"-99999999999999999999999\"]", kMin},
      {"null", "[null]", 0},
      {"array", "[[1,2]]", 0},
      {"object", "[{\"a\":1}]", 0},
      {"empty array", "[[]]", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Json::Value v = Parsed(row.json);
    EXPECT_EQ(ReadInt64(v[0]), row.expected);
  }
  // A missing key reads as 0.
  EXPECT_EQ(ReadInt64(Member(Parsed("{}"), "gid")), 0);
}

// Strings come back as they are, and numbers as decimal text, including unsigned values above
// int64. true gives "true", while null, arrays and objects give empty text. The text keeps its
// full length, so an embedded NUL survives.
TEST(ReadText, NumbersAsDecimalOtherShapesEmpty) {
  struct Row {
    const char* name;
    const char* json;
    std::string expected;
  };
  const Row rows[] = {
      {"string", "[\"报告\"]", "报告"},
      {"integer", "[123]", "123"},
      {"negative", "[-5]", "-5"},
      {"unsigned", "[18446744073709551615]", "18446744073709551615"},
      {"boolean", "[true]", "true"},
      {"null", "[null]", ""},
      {"array", "[[\"a\"]]", ""},
      {"object", "[{\"a\":\"b\"}]", ""},
      {"embedded NUL kept", "[\"a\\u0000b\"]", std::string("a\0b", 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReadText(Parsed(row.json)[0]), row.expected);
  }
}

// The value starts as 5 so a failed parse can be seen resetting it to null. 100000 nested brackets
// are refused and do not throw. A bare scalar is accepted as a whole document.
TEST(ParseJson, RefusesWhatIsNotJsonAndNeverThrows) {
  struct Row {
    const char* name;
    std::string body;
    bool ok;
  };
  const Row rows[] = {
      {"object", "{\"data\":{}}", true},
      {"empty body", "", false},
      {"html error page", "<html>502</html>", false},
      {"truncated", "{\"data\":{\"list\":[", false},
      {"deep nesting", std::string(100000, '['), false},
      {"scalar document", "17", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Json::Value v(5);
    EXPECT_EQ(ParseJson(row.body, v), row.ok);
    if (!row.ok) {
      EXPECT_TRUE(v.isNull());
    }
  }
}

// Member gives null for a missing key and for any parent that is not an object, so lookups chain
// without checks.
TEST(Member, NullForMissingKeysAndNonObjects) {
  const Json::Value v = Parsed("{\"data\":{\"count\":3},\"list\":[1]}");
  EXPECT_EQ(ReadInt64(Member(Member(v, "data"), "count")), 3);
  EXPECT_TRUE(Member(v, "missing").isNull());
  EXPECT_TRUE(Member(Member(v, "list"), "count").isNull());  // array, not object
  EXPECT_TRUE(Member(Json::Value("text"), "count").isNull());
}

// Every "_l" just before a picture's extension becomes "_s". Other names and empty text pass
// through unchanged.
TEST(SmallPictureUrl, LargePictureNamesBecomeSmallOnes) {
  struct Row {
    const char* name;
    const char* in;
    const char* out;
  };
  const Row rows[] = {
      {"jpeg", "/face/1/2_l.jpg", "/face/1/2_s.jpg"},
      {"png", "http://a/b_l.png", "http://a/b_s.png"},
      {"every occurrence", "/x_l.jpg/y_l.jpg", "/x_s.jpg/y_s.jpg"},
      {"other names unchanged", "/x_m.jpg", "/x_m.jpg"},
      {"empty", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SmallPictureUrl(row.in), row.out);
  }
}

}  // namespace
}  // namespace findwell
