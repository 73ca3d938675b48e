/*
 * Runs a table test of zq::PercentEncode: each case pairs an input and a keep set with the
 * expected output.
 */
#include "common/percent_encode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* name;
  std::string in;
  zq::PercentKeep keep;
  const char* out;
};

TEST(PercentEncode, KeepsOnlyItsSetAndEscapesEveryOtherByte) {
  using zq::PercentKeep;
  // kAlnum keeps only letters and digits, while kUnreserved also keeps - . _ ~; every other byte,
  // NUL and bytes above 0x7F included, becomes %XX in upper-case hex.
  const Case cases[] = {
      {"empty", "", PercentKeep::kUnreserved, ""},
      {"letters and digits stay", "AZaz09", PercentKeep::kAlnum, "AZaz09"},
      {"unreserved stay in a query value", "a-b.c_d~e", PercentKeep::kUnreserved, "a-b.c_d~e"},
      {"unreserved go in the strict form", "a-b.c_d~e", PercentKeep::kAlnum, "a%2Db%2Ec%5Fd%7Ee"},
      {"a whole address", "https://a.b/c?d=1&e=f g", PercentKeep::kAlnum,
       "https%3A%2F%2Fa%2Eb%2Fc%3Fd%3D1%26e%3Df%20g"},
      {"reserved and blank", "/?&= +%#", PercentKeep::kUnreserved, "%2F%3F%26%3D%20%2B%25%23"},
      {"UTF-8 bytes, upper-case hex", "图", PercentKeep::kUnreserved, "%E5%9B%BE"},
      {"NUL and high bytes", std::string("\0\xff\x7f", 3), PercentKeep::kUnreserved, "%00%FF%7F"},
  };
  // Streaming the case name means a failure reports which case broke.
  for (const Case& c : cases) EXPECT_EQ(zq::PercentEncode(c.in, c.keep), c.out) << c.name;
}

}  // namespace
