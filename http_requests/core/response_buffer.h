// The growable byte block that collects a response body.
#pragma once

#include <cstddef>

namespace fetchwell {

// Holds the body as received. Reserves 1 MiB up front and grows in whole MiB
// whenever a chunk no longer fits into the free room, always keeping one spare
// byte so the body can be lent out NUL-terminated without copying.
class ResponseBuffer {
 public:
  ResponseBuffer();
  ~ResponseBuffer();
  ResponseBuffer(const ResponseBuffer&) = delete;
  ResponseBuffer& operator=(const ResponseBuffer&) = delete;

  // Appends a chunk; false (and the buffer unchanged) when memory runs out
  // or the body would outgrow what the callback can report.
  [[nodiscard]] bool Append(const char* chunk, std::size_t length);
  // The body followed by a NUL byte; valid until the next Append.
  const char* Terminated();
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace fetchwell
