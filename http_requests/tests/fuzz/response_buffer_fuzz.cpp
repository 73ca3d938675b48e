// The body buffer fed any sequence of chunks, as a server sends them: it
// holds exactly the bytes received, in order, always with room for the NUL
// it lends the body with, and grows only in whole MiB by what is needed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/response_buffer.h"
#include "core/transfer_rules.h"
#include "fuzz_check.h"

using namespace fetchwell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  ResponseBuffer buffer;
  std::string body;
  size_t chunks = 0;
  while (p.remaining_bytes() > 0 && ++chunks <= 64 && body.size() < 4 * kMiB) {
    // A short piece, repeated to make chunks of the sizes libcurl hands over
    // (up to CURL_MAX_WRITE_SIZE and beyond, across MiB boundaries).
    const std::string piece = p.ConsumeRandomLengthString(64);
    const size_t repeat = p.ConsumeBool() ? 1 : p.ConsumeIntegralInRange<size_t>(0, 40000);
    std::string chunk;
    for (size_t i = 0; i < repeat && !piece.empty(); ++i) chunk += piece;

    const size_t before = buffer.capacity();
    FUZZ_CHECK(buffer.Append(chunk.data(), chunk.size()));
    body += chunk;
    FUZZ_CHECK(buffer.size() == body.size());
    FUZZ_CHECK(buffer.capacity() > buffer.size());
    FUZZ_CHECK(buffer.capacity() % kMiB == 0);
    // Growth only when the chunk did not fit, and by no more than needed.
    if (before > body.size()) FUZZ_CHECK(buffer.capacity() == before);
    else FUZZ_CHECK(buffer.capacity() - kMiB <= body.size());

    if (p.ConsumeBool()) {
      const char* t = buffer.Terminated();
      FUZZ_CHECK(t[body.size()] == '\0');
      FUZZ_CHECK(std::memcmp(t, body.data(), body.size()) == 0);
    }
  }
  const char* t = buffer.Terminated();
  FUZZ_CHECK(t[body.size()] == '\0' && std::memcmp(t, body.data(), body.size()) == 0);

  // The growth rule alone, for any free room and chunk a buffer can meet.
  const size_t room = p.ConsumeIntegralInRange<size_t>(0, 64 * kMiB);
  const size_t chunk = p.ConsumeIntegralInRange<size_t>(0, kMaxBodyBytes);
  const size_t grow = GrowthInMiB(room, chunk);
  FUZZ_CHECK(room + grow * kMiB > chunk);
  if (grow > 0) FUZZ_CHECK(room + (grow - 1) * kMiB <= chunk);
  return 0;
}
