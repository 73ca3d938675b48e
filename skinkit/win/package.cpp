/*
 * Loads skin resources from a folder or from a zip archive held in memory, and decodes images from
 * them into a per-package cache. Factory functions build a Package from a folder, zip bytes, a zip
 * file or a module resource. ReadFile maps a package-relative name to a disk path or zip entry,
 * while absolute paths always go to disk. Each zip read reopens the archive over the stored bytes
 * through memory callbacks. GetImage prefers a double-size variant at 200% scale and caches every
 * outcome, including failures, under m_mutex until ClearImageCache.
 */
#include "skinkit/win/package.h"

#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <minizip/unzip.h>

#include <cstdio>
#include <cstring>

#include "skinkit/win/util.h"

namespace skinkit {
namespace {

using util::ToUtf8;

// Package-relative name: forward slashes, no leading "./" or "/".
std::wstring NormalizeName(std::wstring name) {
  // For example, ".\\img\\a.png" becomes "img/a.png".
  for (wchar_t& c : name)
    if (c == L'\\') c = L'/';
  while (name.rfind(L"./", 0) == 0) name.erase(0, 2);
  while (!name.empty() && name[0] == L'/') name.erase(0, 1);
  return name;
}

// ---- minizip over a memory buffer -----------------------------------------
struct MemFile {
  // Not owned: the string must outlive every unzFile opened over it.
  const std::string* data;
  ZPOS64_T pos;
};

voidpf ZCALLBACK MemOpen(voidpf opaque, const void* /*filename*/, int mode) {
  // Only read mode is accepted; the file name is ignored and the string passed as opaque is read
  // instead.
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return new MemFile{static_cast<const std::string*>(opaque), 0};
}
uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* f = static_cast<MemFile*>(stream);
  // Reads are clamped to the bytes left, so a read at or past the end returns 0.
  ZPOS64_T left = f->data->size() > f->pos ? f->data->size() - f->pos : 0;
  uLong n = static_cast<uLong>(left < size ? left : size);
  if (n) std::memcpy(buf, f->data->data() + f->pos, n);
  f->pos += n;
  return n;
}
uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream) { return static_cast<MemFile*>(stream)->pos; }
long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* f = static_cast<MemFile*>(stream);
  ZPOS64_T base;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = f->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = f->data->size(); break;
    default: return -1;
  }
  ZPOS64_T np = base + offset;
  // A target past the end is refused and the position is kept; the end itself is allowed.
  if (np > f->data->size()) return -1;
  f->pos = np;
  return 0;
}
int ZCALLBACK MemClose(voidpf, voidpf stream) {
  // Frees the cursor MemOpen allocated; the bytes stay with their owner.
  delete static_cast<MemFile*>(stream);
  return 0;
}
int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

unzFile OpenZip(const std::string& bytes) {
  zlib_filefunc64_def def{};
  def.zopen64_file = MemOpen;
  def.zread_file = MemRead;
  def.zwrite_file = MemWrite;
  def.ztell64_file = MemTell;
  def.zseek64_file = MemSeek;
  def.zclose_file = MemClose;
  def.zerror_file = MemError;
  // MemOpen rejects write modes and MemWrite writes nothing, so the bytes are only read;
  // "skin.zip" is a label MemOpen does not use.
  def.opaque = const_cast<std::string*>(&bytes);
  return unzOpen2_64("skin.zip", &def);
}

bool ReadDiskFile(const std::wstring& path, std::string& out) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  if (ok) out.swap(data);
  return ok;
}

bool IsAbsolutePath(const std::wstring& p) {
  // A drive-letter path such as "C:\\x" or a "\\\\" UNC prefix counts as absolute; a path starting
  // with a single slash is treated as package-relative.
  return (p.size() > 2 && p[1] == L':') || p.rfind(L"\\\\", 0) == 0;
}

// Decodes bytes into a bitmap that owns its pixels (premultiplied ARGB), so
// nothing depends on the source stream afterwards.
Gdiplus::Bitmap* Decode(const std::string& bytes, bool& hasAlpha) {
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  if (!stream) return nullptr;
  Gdiplus::Bitmap* src = Gdiplus::Bitmap::FromStream(stream);
  Gdiplus::Bitmap* out = nullptr;
  if (src && src->GetLastStatus() == Gdiplus::Ok) {
    UINT w = src->GetWidth(), h = src->GetHeight();
    hasAlpha = Gdiplus::IsAlphaPixelFormat(src->GetPixelFormat()) != FALSE ||
               (src->GetFlags() & Gdiplus::ImageFlagsHasAlpha) != 0;
    // Images with a zero side or more than kMaxImagePixels pixels yield null. The product is taken
    // in 64 bits, so large sides cannot overflow it.
    if (w > 0 && h > 0 && static_cast<unsigned long long>(w) * h <= kMaxImagePixels) {
      out = new Gdiplus::Bitmap(w, h, PixelFormat32bppPARGB);
      if (out->GetLastStatus() == Gdiplus::Ok) {
        Gdiplus::Graphics g(out);
        // SourceCopy copies alpha as is instead of blending it onto the blank target.
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        g.DrawImage(src, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
      } else {
        delete out;
        out = nullptr;
      }
    }
  }
  // The copy owns its pixels, so the source bitmap and stream can be released here.
  delete src;
  stream->Release();
  return out;
}

}  // namespace

Package::~Package() { ClearImageCache(); }

std::shared_ptr<Package> Package::FromFolder(const std::wstring& folder) {
  if (folder.empty()) return nullptr;
  std::wstring f = folder;
  for (wchar_t& c : f)
    if (c == L'/') c = L'\\';
  // For example, "skins/dark" becomes "skins\\dark\\", so ReadFile can append a name directly.
  if (f.back() != L'\\') f += L'\\';
  DWORD attr = GetFileAttributesW(f.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  std::shared_ptr<Package> p(new Package());
  p->m_folder = f;
  p->m_description = L"folder " + f;
  return p;
}

std::shared_ptr<Package> Package::FromZipMemory(const void* data, size_t size) {
  if (!data || size == 0) return nullptr;
  std::shared_ptr<Package> p(new Package());
  // The bytes are copied, so the caller's buffer need not outlive the package.
  p->m_zip.assign(static_cast<const char*>(data), size);
  p->m_isZip = true;
  // Opened once only to check that the bytes form a zip; if not, the partly built package is freed
  // on return.
  unzFile z = OpenZip(p->m_zip);
  if (!z) return nullptr;  // not a zip archive
  unzClose(z);
  p->m_description = L"zip in memory";
  return p;
}

std::shared_ptr<Package> Package::FromZipFile(const std::wstring& path) {
  std::string bytes;
  if (!ReadDiskFile(path, bytes)) return nullptr;
  auto p = FromZipMemory(bytes.data(), bytes.size());
  if (p) p->m_description = L"zip " + path;
  return p;
}

std::shared_ptr<Package> Package::FromResource(HINSTANCE module, int id, const wchar_t* type) {
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), type ? type : L"ZIPRES");
  if (!res) return nullptr;
  DWORD size = SizeofResource(module, res);
  HGLOBAL h = LoadResource(module, res);
  // A failed load or a size of 0 yields null; FromZipMemory copies the resource bytes.
  const void* data = h ? LockResource(h) : nullptr;
  if (!data || size == 0) return nullptr;
  auto p = FromZipMemory(data, size);
  if (p) p->m_description = L"resource " + std::to_wstring(id);
  return p;
}

namespace {
std::mutex g_sharedMutex;
std::map<std::pair<HINSTANCE, int>, std::shared_ptr<Package>>& SharedPackages() {
  static auto* packages = new std::map<std::pair<HINSTANCE, int>, std::shared_ptr<Package>>;
  return *packages;  // never destroyed: no GDI+ call from static destruction
}
}  // namespace

std::shared_ptr<Package> Package::SharedFromResource(HINSTANCE module, int id) {
  std::lock_guard<std::mutex> lock(g_sharedMutex);
  // operator[] inserts an empty entry on first use; a failed load stays null and is retried on the
  // next call.
  auto& p = SharedPackages()[{module, id}];
  if (!p) p = FromResource(module, id, L"ZIPRES");
  return p;
}

void Package::ClearSharedImageCaches() {
  std::vector<std::shared_ptr<Package>> packages;
  {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    // Copies are taken under the lock and cleared after it is released, so no package's m_mutex is
    // held together with g_sharedMutex.
    for (auto& [key, p] : SharedPackages())
      if (p) packages.push_back(p);
  }
  for (auto& p : packages) p->ClearImageCache();
}

size_t Package::CachedImageCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  size_t n = 0;
  // Failed loads are cached with a null image and are not counted.
  for (auto& [k, v] : m_images) n += v->image ? 1 : 0;
  return n;
}

bool Package::ReadRaw(const std::string& utf8Name, std::string& bytes) const {
  unzFile z = OpenZip(m_zip);
  if (!z) return false;
  bool ok = false;
  // Case-insensitive lookup: layouts are written on a case-insensitive system.
  if (unzLocateFile(z, utf8Name.c_str(), 2) == UNZ_OK) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        info.uncompressed_size <= kMaxPackageFileSize && unzOpenCurrentFile(z) == UNZ_OK) {
      std::string data(static_cast<size_t>(info.uncompressed_size), '\0');
      int n = data.empty() ? 0 : unzReadCurrentFile(z, data.data(), static_cast<unsigned>(data.size()));
      if (n == static_cast<int>(data.size())) {
        bytes.swap(data);
        ok = true;
      }
      if (unzCloseCurrentFile(z) != UNZ_OK) ok = false;  // CRC mismatch
    }
  }
  unzClose(z);
  return ok;
}

bool Package::ReadFile(const std::wstring& rawName, std::string& bytes) const {
  if (rawName.empty()) return false;
  // Absolute paths bypass the package and are read from disk, even for a zip package.
  if (IsAbsolutePath(rawName)) return ReadDiskFile(rawName, bytes);
  std::wstring name = NormalizeName(rawName);
  // A name that normalizes to empty, such as "./", is refused.
  if (name.empty()) return false;
  if (!m_isZip) {
    std::wstring path = m_folder + name;
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    return ReadDiskFile(path, bytes);
  }
  return ReadRaw(ToUtf8(name), bytes);
}

bool Package::HasFile(const std::wstring& name) const {
  std::string bytes;
  // Reads the whole file just to answer whether it exists.
  return ReadFile(name, bytes);
}

const ImageInfo* Package::GetImage(const std::wstring& rawName, int scalePercent) {
  std::wstring name = NormalizeName(rawName);
  if (name.empty()) return nullptr;
  // Any scale of 200% or more uses the double-size key, so 200 and 300 share one cache entry.
  bool wantDouble = scalePercent >= 200;
  std::wstring key = (wantDouble ? L"2|" : L"1|") + name;
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_images.find(key);
  // Repeated requests, including earlier failures, are answered from the cache without reading the
  // package.
  if (it != m_images.end()) return it->second->image ? it->second.get() : nullptr;

  auto info = std::make_unique<ImageInfo>();
  std::string bytes;
  bool found = false;
  if (wantDouble) {
    size_t dot = name.find_last_of(L'.');
    size_t slash = name.find_last_of(L'/');
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) {
      for (const wchar_t* suffix : {L"_2x", L"@2x"}) {
        std::wstring variant = name.substr(0, dot) + suffix + name.substr(dot);
        if (ReadFile(variant, bytes)) {
          found = true;
          info->doubleSize = true;
          break;
        }
      }
    }
  }
  // Falls back to the plain name; an absolute raw name is passed unnormalized, so its backslashes
  // stay as given.
  if (!found) found = ReadFile(IsAbsolutePath(rawName) ? rawName : name, bytes);
  if (found) {
    bool alpha = false;
    Gdiplus::Bitmap* bmp = Decode(bytes, alpha);
    if (bmp) {
      info->image = bmp;
      info->width = static_cast<int>(bmp->GetWidth());
      info->height = static_cast<int>(bmp->GetHeight());
      info->hasAlpha = alpha;
    }
  }
  // The ImageInfo is heap-allocated, so the returned pointer stays valid as the map changes, until
  // ClearImageCache.
  ImageInfo* raw = info.get();
  m_images[key] = std::move(info);  // failures are cached too: no retry per paint
  return raw->image ? raw : nullptr;
}

void Package::ClearImageCache() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Bitmaps are held through raw pointers in ImageInfo and freed here; any pointer returned by
  // GetImage becomes invalid.
  for (auto& [k, v] : m_images) delete v->image;
  m_images.clear();
}

}  // namespace skinkit
