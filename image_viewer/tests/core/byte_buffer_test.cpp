// The byte buffer: growth in whole steps from the inline area to one heap
// block, zeroed slack after the held bytes, and safe handling of bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/byte_buffer.h"

namespace pictoscope {
namespace {

// The rows pin GrownCapacity to 4096-byte steps. A capacity that already covers needed is kept.
// Otherwise the result is the smallest multiple of 4096 strictly above needed, so 4095 gives 4096,
// 4096 gives 8192, and 20000 gives 20480 (five steps).
TEST(ByteBuffer, CapacityGrowsByTheStepFormula) {
  struct Row {
    const char* name;
    std::size_t capacity, needed, want;
  };
  const Row rows[] = {
      {"empty to first step", 0, 9, 4096},
      {"exactly one step below", 0, 4095, 4096},
      {"needed equal to a step still takes one more", 0, 4096, 8192},
      {"already enough", 4096, 4096, 4096},
      {"one byte over", 4096, 4097, 8192},
      {"several steps at once", 4096, 20000, 20480},
      {"from a grown heap block", 8192, 8192 + 4096 * 3, 8192 + 4096 * 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ByteBuffer::GrownCapacity(row.capacity, row.needed), row.want);
  }
  // A step count past the top of size_t must come back as 0, the value a caller can test for,
  // rather than as a small wrapped capacity.
  const std::size_t max = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(ByteBuffer::GrownCapacity(4096, max), 0u) << "overflowing growth reports 0";
}

// Each expected capacity equals GrownCapacity of the held size plus nine bytes of slack. 4087 + 9
// = 4096 stays in the inline area, 4088 + 9 = 4097 needs 8192 on the heap, and 10000 + 9 spread
// over six pieces gives 12288.
TEST(ByteBuffer, AppendsKeepBytesAndMoveFromInlineToHeap) {
  struct Row {
    const char* name;
    std::vector<std::size_t> pieces;
    std::size_t capacity;
    bool heap;
  };
  const Row rows[] = {
      {"small answer stays inline", {100}, 4096, false},
      {"4087 bytes plus slack fit inline", {4087}, 4096, false},
      {"4088 bytes need the heap", {4088}, 8192, true},
      {"inline then heap", {4000, 200}, 8192, true},
      {"many small pieces", {1000, 1000, 1000, 1000, 1000, 5000}, 12288, true},
      {"big picture", {1 << 20}, (1u << 20) + 4096, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ByteBuffer b;
    std::vector<std::uint8_t> want;
    for (std::size_t n : row.pieces) {
      std::vector<std::uint8_t> piece(n);
      // Each byte depends on both the running total and its index, so a piece copied to the wrong
      // offset or in the wrong order fails the compare below. The cast wraps each value into
      // 0..255.
      for (std::size_t i = 0; i < n; ++i) piece[i] = static_cast<std::uint8_t>(want.size() + i * 7 + 1);
      ASSERT_TRUE(b.Append(piece.data(), piece.size()));
      want.insert(want.end(), piece.begin(), piece.end());
    }
    ASSERT_EQ(b.size(), want.size());
    EXPECT_EQ(std::vector<std::uint8_t>(b.data(), b.data() + b.size()), want);
    EXPECT_EQ(b.capacity(), row.capacity);
    EXPECT_EQ(b.onHeap(), row.heap);
    // Every byte between size and capacity must read zero, whether the bytes are inline or have
    // moved to the heap.
    for (std::size_t i = b.size(); i < b.capacity(); ++i) ASSERT_EQ(b.data()[i], 0) << "slack at " << i;
  }
}

TEST(ByteBuffer, NullOrEmptyAppendsChangeNothing) {
  ByteBuffer b;
  const char text[] = "abc";
  // A null source with a nonzero count and a zero count both report success and allocate nothing,
  // so capacity stays 0 and data stays null.
  EXPECT_TRUE(b.Append(nullptr, 10));
  EXPECT_TRUE(b.Append(text, 0));
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.capacity(), 0u);
  EXPECT_EQ(b.data(), nullptr);
  // The three bytes are followed by zeroed slack, which is what lets the data be read as a C
  // string below.
  ASSERT_TRUE(b.Append(text, 3));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "abc") << "text answers end in NUL";
}

TEST(ByteBuffer, OverflowingAppendIsRefusedAndLeavesTheBytes) {
  ByteBuffer b;
  ASSERT_TRUE(b.Append("xy", 2));
  const char one = 'z';
  // A count near the top of size_t must not wrap into a small allocation.
  EXPECT_FALSE(b.Append(&one, std::numeric_limits<std::size_t>::max() - 4));
  // The refused call leaves the size and the earlier bytes as they were.
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b.data()[0], 'x');
}

TEST(ByteBuffer, FreeReleasesAndTheBufferCanBeUsedAgain) {
  ByteBuffer b;
  // 10000 bytes exceed the 4096-byte inline area, so the block is on the heap before Free is
  // tested.
  std::vector<std::uint8_t> big(10000, 0xAB);
  ASSERT_TRUE(b.Append(big.data(), big.size()));
  ASSERT_TRUE(b.onHeap());
  b.Free();
  EXPECT_TRUE(b.empty());
  EXPECT_FALSE(b.onHeap());
  ASSERT_TRUE(b.Append("q", 1));
  // After Free, the next small append starts again at the first 4096 step in the inline area.
  EXPECT_EQ(b.capacity(), 4096u);
  EXPECT_EQ(b.data()[0], 'q');
  EXPECT_EQ(b.data()[1], 0) << "reused inline area is zeroed";
}

TEST(ByteBuffer, HostByteCounts) {
  // A negative count maps to 0 instead of wrapping to a huge unsigned size.
  EXPECT_EQ(HostByteCount(-1), 0u);
  EXPECT_EQ(HostByteCount(0), 0u);
  EXPECT_EQ(HostByteCount(12), 12u);
}

}  // namespace
}  // namespace pictoscope
