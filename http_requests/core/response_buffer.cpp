#include "core/response_buffer.h"

#include <cstdlib>
#include <cstring>

#include "core/transfer_rules.h"

namespace fetchwell {

ResponseBuffer::ResponseBuffer() {
  data_ = static_cast<char*>(std::malloc(kMiB));
  if (data_) capacity_ = kMiB;  // without it the first chunk grows the block
}

ResponseBuffer::~ResponseBuffer() { std::free(data_); }

bool ResponseBuffer::Append(const char* chunk, std::size_t length) {
  if (length > kMaxBodyBytes - size_) return false;
  const std::size_t grow = GrowthInMiB(capacity_ - size_, length);
  if (grow != 0) {
    // Bounded by the check above: at most one MiB beyond size_ + length.
    const std::size_t new_capacity = capacity_ + grow * kMiB;
    char* grown = static_cast<char*>(std::realloc(data_, new_capacity));
    if (!grown) return false;
    data_ = grown;
    capacity_ = new_capacity;
  }
  if (length != 0) std::memcpy(data_ + size_, chunk, length);
  size_ += length;
  return true;
}

const char* ResponseBuffer::Terminated() {
  if (!data_) return "";  // nothing was ever allocated: the body is empty
  data_[size_] = '\0';    // Append always leaves a spare byte
  return data_;
}

}  // namespace fetchwell
