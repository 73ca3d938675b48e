#pragma once
// Growable byte buffer that carries picture bytes and host answers between
// threads. Small answers stay in the inline area; larger ones move to one heap
// block that grows in whole steps.
#include <cstddef>
#include <cstdint>

namespace pictoscope {

class ByteBuffer {
 public:
  static constexpr std::size_t kInlineSize = 4096;
  static constexpr std::size_t kStep = 4096;
  // Bytes kept zero after the held ones (so text answers end in NULs).
  static constexpr std::size_t kSlack = 8;

  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // The capacity after growing `capacity` to hold `needed` bytes:
  // capacity + step * ((needed - capacity) / step + 1); `capacity` itself when
  // it already holds them; 0 when the result would not fit a size_t.
  static std::size_t GrownCapacity(std::size_t capacity, std::size_t needed, std::size_t step = kStep);

  // Appends n bytes from p; nothing for a null p or n == 0. False (buffer
  // unchanged) when the memory cannot be had or the size would overflow.
  [[nodiscard]] bool Append(const void* p, std::size_t n);
  // Releases a heap block (never the inline area); the buffer is empty after.
  void Free();

  // Start of the held bytes; null while nothing has ever been stored.
  const std::uint8_t* data() const { return m_data; }
  std::size_t size() const { return m_size; }
  std::size_t capacity() const { return m_capacity; }
  bool empty() const { return m_size == 0; }
  bool onHeap() const { return m_data != nullptr && m_data != m_inline; }

 private:
  std::uint8_t m_inline[kInlineSize] = {};
  std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

// The byte count a host passed as an int: negative counts carry no bytes.
inline std::size_t HostByteCount(int size) { return size > 0 ? static_cast<std::size_t>(size) : 0; }

}  // namespace pictoscope
