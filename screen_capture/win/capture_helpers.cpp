/*
 * Windows helpers for the capture window: local time as a core value, UTF-16 to the ANSI code page
 * with unrepresentable characters dropped, the magnifier frame decoded from a PNG resource and
 * cached per scale, and centred text in a cached font family. Both caches are function-local
 * statics that are filled once and never freed.
 */
#include "win/capture_helpers.h"

#include <shlwapi.h>

#include "common/win/text_win.h"
#include "core/texts.h"
#include "win/capture_globals.h"

namespace zc {

core::LocalTime LocalNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return core::LocalTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

// Each UTF-16 unit is converted on its own; with WC_NO_BEST_FIT_CHARS, a unit with no exact
// counterpart sets the lossy flag, and such units are skipped instead of becoming a substitute.
std::string WideToAnsiDropping(const std::wstring& wide) {
  std::string out;
  for (wchar_t c : wide) {
    char buf[8];
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &c, 1, buf, sizeof(buf), nullptr, &lossy);
    if (n > 0 && !lossy) out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::string AnsiFileName(const core::LocalTime& t) {
  return WideToAnsiDropping(zq::Utf8ToWide(core::CaptureFileName(t)));
}

Gdiplus::Bitmap* MagnifierFrame(int scale) {
  static Gdiplus::Bitmap* frames[2] = {nullptr, nullptr};
  static bool tried[2] = {false, false};
  // Slot 1 serves any scale of 2 or more (scale 3 uses resource 109), slot 0 the rest; marking the
  // slot tried first means a failed load keeps returning null without retrying.
  int i = scale >= 2 ? 1 : 0;
  if (tried[i]) return frames[i];
  tried[i] = true;
  HRSRC res = FindResourceW(g_module, MAKEINTRESOURCEW(i ? kResMagnifier2x : kResMagnifier), L"PNG");
  if (!res) return nullptr;
  HGLOBAL data = LoadResource(g_module, res);
  DWORD size = SizeofResource(g_module, res);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes || !size) return nullptr;
  IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(bytes), size);
  if (!stream) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream));
  if (decoded && decoded->GetLastStatus() == Gdiplus::Ok) {
    // A copy that owns its pixels, so the stream can go.
    auto* copy = new Gdiplus::Bitmap(decoded->GetWidth(), decoded->GetHeight(), PixelFormat32bppPARGB);
    {
      Gdiplus::Graphics g(copy);
      g.DrawImage(decoded.get(), 0, 0, decoded->GetWidth(), decoded->GetHeight());
    }
    if (copy->GetLastStatus() == Gdiplus::Ok)
      frames[i] = copy;
    else
      delete copy;
  }
  // The decoded bitmap goes before the stream it was read from, which GDI+ may still touch.
  decoded.reset();
  stream->Release();
  return frames[i];
}

const Gdiplus::FontFamily* TextFontFamily() {
  static Gdiplus::FontFamily* family = nullptr;
  if (family) return family;
  // The first face that loads and is installed wins; otherwise a clone of the generic sans serif
  // family is kept.
  const std::wstring faces[] = {zq::Utf8ToWide(core::texts::kTextFont), L"SimSun", L"NSimSun",
                                L"WenQuanYi Micro Hei", L"Microsoft YaHei", L"Tahoma"};
  for (const std::wstring& f : faces) {
    auto* candidate = new Gdiplus::FontFamily(f.c_str());
    if (candidate->GetLastStatus() == Gdiplus::Ok && candidate->IsAvailable()) {
      family = candidate;
      return family;
    }
    delete candidate;
  }
  family = Gdiplus::FontFamily::GenericSansSerif()->Clone();
  return family;
}

void DrawCentredText(Gdiplus::Graphics& g, const std::wstring& text, const core::Rect& box, int pixels) {
  // UnitPixel makes `pixels` the em size in device pixels, so callers scale it themselves (12
  // times the scale in the magnifier).
  Gdiplus::Font font(TextFontFamily(), static_cast<Gdiplus::REAL>(pixels), Gdiplus::FontStyleRegular,
                     Gdiplus::UnitPixel);
  Gdiplus::SolidBrush white(Gdiplus::Color(0xFF, 0xFF, 0xFF, 0xFF));
  Gdiplus::StringFormat fmt;
  fmt.SetAlignment(Gdiplus::StringAlignmentCenter);
  fmt.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
  Gdiplus::RectF r(static_cast<Gdiplus::REAL>(box.left), static_cast<Gdiplus::REAL>(box.top),
                   static_cast<Gdiplus::REAL>(box.Width()), static_cast<Gdiplus::REAL>(box.Height()));
  g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, r, &fmt, &white);
}

}  // namespace zc
