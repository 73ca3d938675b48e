// The EXIF reader on hostile bytes: reads only inside the buffer (an exact
// heap copy, so ASan sees any overrun), never reports an orientation for
// bytes that are not a JPEG, and answers the same twice. The page address
// built from the same bytes as a URL is bounded and decodes back.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/percent_encode.h"
#include "core/image_page.h"
#include "core/orientation.h"
#include "fuzz_check.h"

using namespace pictoscope;

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(copy.get(), data, size);
  const int v = ReadExifOrientation(copy.get(), size);
  FUZZ_CHECK(v >= 0 && v <= 0xFFFF);
  if (size < 2 || copy[0] != 0xFF || copy[1] != 0xD8) FUZZ_CHECK(v == 0);
  FUZZ_CHECK(ReadExifOrientation(copy.get(), size) == v);

  const Orientation o = OrientationFor(v);
  FUZZ_CHECK(o.quarterTurns >= 0 && o.quarterTurns <= 3);
  FUZZ_CHECK((v >= 2 && v <= 8) != o.Identity());

  const std::string url(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> address = ImagePageAddress("https://img.example.com", url, 42);
  const std::string head = "https://img.example.com/plug/imageView/imgView.html?_t=42&src=";
  if (!address) {
    FUZZ_CHECK(head.size() + zq::PercentEncode(url, zq::PercentKeep::kAlnum).size() > 1023);
    return 0;
  }
  FUZZ_CHECK(address->size() <= 1023);
  FUZZ_CHECK(address->compare(0, head.size(), head) == 0);
  std::string decoded;
  for (std::size_t i = head.size(); i < address->size(); ++i) {
    const char c = (*address)[i];
    if (c == '%') {
      FUZZ_CHECK(i + 2 < address->size());
      const int hi = Hex((*address)[i + 1]);
      const int lo = Hex((*address)[i + 2]);
      FUZZ_CHECK(hi >= 0 && lo >= 0);
      decoded += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
      decoded += c;
    }
  }
  FUZZ_CHECK(decoded == url);
  return 0;
}
