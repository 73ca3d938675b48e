/*
 * Keeps appended bytes in one block followed by kSlack zero bytes. Small contents use the inline
 * area, and larger ones use a heap block whose capacity GrownCapacity rounds up in kStep steps. On
 * growth the old bytes are copied over before the old heap block is freed. Free and the destructor
 * release only a heap block.
 */
#include "core/byte_buffer.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace pictoscope {

ByteBuffer::~ByteBuffer() { Free(); }

std::size_t ByteBuffer::GrownCapacity(std::size_t capacity, std::size_t needed, std::size_t step) {
  if (needed <= capacity) return capacity;
  if (step == 0) return 0;
  // There is always at least one step past capacity: capacity 4096 and needed 8192 give steps 2
  // and a result of 12288.
  const std::size_t steps = (needed - capacity) / step + 1;
  const std::size_t max = std::numeric_limits<std::size_t>::max();
  // Compares by division, so capacity + step * steps is rejected before the product itself can
  // wrap past SIZE_MAX.
  if (steps > (max - capacity) / step) return 0;
  return capacity + step * steps;
}

bool ByteBuffer::Append(const void* p, std::size_t n) {
  if (p == nullptr || n == 0) return true;
  const std::size_t max = std::numeric_limits<std::size_t>::max();
  // Checked in this order so that no sum can wrap, with the slack counted too.
  if (n > max - m_size - kSlack) return false;
  const std::size_t needed = m_size + n + kSlack;
  if (needed > m_capacity) {
    const std::size_t grown = GrownCapacity(m_capacity, needed, kStep);
    if (grown == 0) return false;
    std::uint8_t* storage = nullptr;
    if (grown <= kInlineSize) {
      // Only the very first storage can be the inline area: a later growth
      // always exceeds it.
      storage = m_inline;
    } else {
      storage = new (std::nothrow) std::uint8_t[grown];
      if (storage == nullptr) return false;
    }
    if (storage != m_data) {
      // Zeroing the whole block keeps the slack after the held bytes zero, since later appends
      // write only up to the new m_size.
      std::memset(storage, 0, grown);
      if (m_size > 0) std::memcpy(storage, m_data, m_size);
      if (onHeap()) delete[] m_data;
    }
    m_data = storage;
    m_capacity = grown;
  }
  std::memcpy(m_data + m_size, p, n);
  m_size += n;
  return true;
}

void ByteBuffer::Free() {
  if (onHeap()) delete[] m_data;
  m_data = nullptr;
  m_size = 0;
  m_capacity = 0;
}

}  // namespace pictoscope
