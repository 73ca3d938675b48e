#pragma once
// A skin package: the files of one skin (layouts and images), read from a
// zip in memory, a zip file, a "ZIPRES" module resource or a folder. Decoded
// images are cached per package. Thread-safe.
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Gdiplus {
class Image;
}

namespace skinkit {

// Skin pictures larger than this many pixels are refused (a damaged or
// hostile header could otherwise ask for gigabytes of decoded pixels).
constexpr unsigned long long kMaxImagePixels = 64ull * 1024 * 1024;
// Files of a zip package larger than this (uncompressed) are refused.
constexpr unsigned long long kMaxPackageFileSize = 64ull * 1024 * 1024;

struct ImageInfo {
  Gdiplus::Image* image = nullptr;  // owned by the package cache
  int width = 0, height = 0;        // pixels of the file
  bool doubleSize = false;          // a "_2x"/"@2x" variant was loaded for a 200 % screen
  bool hasAlpha = false;
};

class Package {
 public:
  ~Package();
  static std::shared_ptr<Package> FromFolder(const std::wstring& folder);
  static std::shared_ptr<Package> FromZipMemory(const void* data, size_t size);
  static std::shared_ptr<Package> FromZipFile(const std::wstring& path);
  static std::shared_ptr<Package> FromResource(HINSTANCE module, int id, const wchar_t* type = L"ZIPRES");
  // The same, shared by every caller naming the same module and id (windows
  // of one skin share the package and so its image cache).
  static std::shared_ptr<Package> SharedFromResource(HINSTANCE module, int id);
  // Frees the cached images of every shared package (PaintManager::Term,
  // before GDI+ shuts down).
  static void ClearSharedImageCaches();

  // Reads a file (name relative to the package root; '\\' and '/' both work).
  bool ReadFile(const std::wstring& name, std::string& bytes) const;
  bool HasFile(const std::wstring& name) const;
  // Decoded image by name, preferring the double-size variant when scale >= 200
  // ("a.png" -> "a_2x.png" or "a@2x.png"); a path outside the package that
  // exists on disk is read from disk. Null when missing or undecodable.
  const ImageInfo* GetImage(const std::wstring& name, int scalePercent);
  // Frees every cached image (before GDI+ shuts down).
  void ClearImageCache();
  size_t CachedImageCount() const;
  const std::wstring& Describe() const { return m_description; }

 private:
  Package() = default;
  bool ReadRaw(const std::string& utf8Name, std::string& bytes) const;
  std::wstring m_folder;   // folder mode when not empty
  std::string m_zip;       // zip mode: the archive bytes
  bool m_isZip = false;
  std::wstring m_description;
  mutable std::mutex m_mutex;
  std::map<std::wstring, std::unique_ptr<ImageInfo>> m_images;
};

}  // namespace skinkit
