#pragma once
// The GDI+ encoder for a picture type, shared by the components that save
// pictures and by the tests that save screenshots. GDI+ must be started by
// the caller. Header-only, so test programs need no extra library.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <string_view>
#include <vector>

namespace zq {

namespace detail {

template <class Match>
bool FindEncoderWhere(CLSID* clsid, Match match) {
  UINT count = 0, bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<BYTE> buf(bytes);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (match(encoders[i])) {
      *clsid = encoders[i].Clsid;
      return true;
    }
  }
  return false;
}

inline std::wstring UpperAscii(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return out;
}

}  // namespace detail

// The encoder of a MIME type ("image/png", compared without regard to case);
// false when GDI+ has none.
inline bool FindImageEncoder(std::wstring_view mime, CLSID* clsid) {
  const std::wstring want = detail::UpperAscii(mime);
  return detail::FindEncoderWhere(clsid, [&](const Gdiplus::ImageCodecInfo& codec) {
    return codec.MimeType && detail::UpperAscii(codec.MimeType) == want;
  });
}

// The encoder whose extension list ("*.JPG;*.JPEG;...") holds the extension
// of the file name at the end of `path` (".jpg", any case); false when the
// name has no extension or no encoder claims it.
inline bool FindImageEncoderForPath(std::wstring_view path, CLSID* clsid) {
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring_view::npos || dot + 1 == name.size()) return false;
  const std::wstring want = L"*" + detail::UpperAscii(name.substr(dot));
  return detail::FindEncoderWhere(clsid, [&](const Gdiplus::ImageCodecInfo& codec) {
    const std::wstring list = codec.FilenameExtension ? detail::UpperAscii(codec.FilenameExtension) : L"";
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(L';', start);
      if (end == std::wstring::npos) end = list.size();
      if (list.compare(start, end - start, want) == 0) return true;
      start = end + 1;
    }
    return false;
  });
}

}  // namespace zq
