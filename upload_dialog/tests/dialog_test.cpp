#include <gtest/gtest.h>
TEST(Placeholder, X) { GTEST_SKIP(); }
