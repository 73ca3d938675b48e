/*
 * Turns the host's JSON description into picture records and keeps the list's state between the
 * window's calls. ParseDescription passes each object element through ReadRecord.
 * PictureList::Assign installs the records, Show makes an index current and returns a ShowPlan,
 * and Arrive files host answers into records and returns an ArrivalPlan. BeginFullSize,
 * DeferMaximise and the arrival of the current picture share the pending and deferred flags. The
 * next arrival for the current picture hands a deferred maximise to its plan once.
 */
#include "core/picture_list.h"

#include <utility>

#include "core/json_util.h"

namespace pictoscope {
namespace {

// The member's value when present and not null. The conversions are the JSON
// library's own; a value it cannot convert throws, and the caller rejects the
// description as a whole.
void ReadString(const Json::Value& object, const char* key, std::string& out, bool url) {
  // On a const object a missing key reads as null, so missing and null members both leave the
  // field's default.
  const Json::Value& v = object[key];
  if (v.isNull()) return;
  out = url ? NormaliseUrl(v.asString()) : v.asString();
}

void ReadInt(const Json::Value& object, const char* key, int& out) {
  const Json::Value& v = object[key];
  if (!v.isNull()) out = v.asInt();
}

void ReadBool(const Json::Value& object, const char* key, bool& out) {
  const Json::Value& v = object[key];
  if (!v.isNull()) out = v.asBool();
}

PictureRecord ReadRecord(const Json::Value& element) {
  PictureRecord r;
  ReadString(element, "s_url", r.smallUrl, true);
  ReadString(element, "m_url", r.mediumUrl, true);
  ReadString(element, "l_url", r.largeUrl, true);
  ReadString(element, "o_url", r.fullUrl, true);
  ReadInt(element, "angle", r.angle);
  ReadString(element, "mid", r.mid, false);
  ReadString(element, "sha", r.sha, false);
  ReadInt(element, "type", r.type);
  ReadBool(element, "is_svg", r.isSvg);
  ReadBool(element, "can_send", r.canSend);
  // The whole element is kept as compact JSON, including members the viewer does not read.
  r.elementText = json::WriteCompact(element);
  return r;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string NormaliseUrl(std::string_view url) {
  if (url.empty() || StartsWith(url, "https:") || StartsWith(url, "http:")) return std::string(url);
  return "https:" + std::string(url);
}

std::optional<Description> ParseDescription(std::string_view text) noexcept {
  try {
    std::optional<Json::Value> root = json::Parse(text);
    if (!root || !root->isObject()) return std::nullopt;
    Description d;
    // c_index is read before pics. A value that cannot be converted to int rejects the whole
    // description through the outer catch.
    ReadInt(*root, "c_index", d.initialIndex);
    const Json::Value& pics = (*root)["pics"];
    if (!pics.isArray()) return std::nullopt;
    for (Json::ArrayIndex i = 0; i < pics.size(); ++i) {
      const Json::Value& element = pics[i];
      // Null elements, and elements that cannot describe a picture, yield no record.
      if (!element.isObject()) continue;
      d.pictures.push_back(ReadRecord(element));
    }
    // A pics array whose elements are all non-objects yields no record and counts as no
    // description.
    if (d.pictures.empty()) return std::nullopt;
    return d;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<HostFailure> ReadHostFailure(const std::uint8_t* data, std::size_t size) noexcept {
  if (data == nullptr || size == 0) return std::nullopt;
  try {
    std::optional<Json::Value> root =
        json::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return std::nullopt;
    HostFailure failure;
    if (root->isObject()) {
      // Each member on its own: one of the wrong kind leaves its default.
      try {
        ReadInt(*root, "state", failure.state);
      } catch (...) {
        failure.state = 0;
      }
      try {
        ReadString(*root, "message", failure.message, false);
      } catch (...) {
        failure.message.clear();
      }
    }
    // Any parsed JSON counts as a failure report, even a bare number or array; such a report keeps
    // state 0 and an empty message.
    return failure;
  } catch (...) {
    // Out of memory while copying: treat the answer as a bare failure.
    return HostFailure{};
  }
}

// ---- PictureList ----------------------------------------------------------------

void PictureList::Assign(Description description) {
  // Clear runs first because it resets the initial index to -1; only after it is c_index stored.
  Clear();
  m_records = std::move(description.pictures);
  m_initial = description.initialIndex;
}

void PictureList::Clear() {
  m_records.clear();  // frees both buffers of every record
  m_folderFiles.clear();
  m_folderMode = false;
  m_current = -1;
  m_initial = -1;
}

PictureRecord* PictureList::At(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_records.size()) return nullptr;
  return &m_records[static_cast<std::size_t>(index)];
}

const PictureRecord* PictureList::At(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_records.size()) return nullptr;
  return &m_records[static_cast<std::size_t>(index)];
}

void PictureList::EnterFolderMode(std::vector<std::wstring> files) {
  Clear();
  m_folderFiles = std::move(files);
  m_folderMode = true;
}

std::size_t PictureList::activeCount() const {
  return m_folderMode ? m_folderFiles.size() : m_records.size();
}

std::optional<std::string> PictureList::RequestUrl(int index, PictureKind kind) const {
  const PictureRecord* r = At(index);
  if (r == nullptr) return std::nullopt;
  const bool preview = kind == PictureKind::kPreview;
  // Bytes already held for that kind mean no new request.
  if ((preview ? r->preview : r->full) != nullptr) return std::nullopt;
  const std::string& url = preview ? r->largeUrl : r->fullUrl;
  if (url.empty()) return std::nullopt;
  return url;
}

ShowPlan PictureList::Show(int i) {
  ShowPlan plan;
  // An index outside the active list returns a kIgnored plan and leaves the current index
  // unchanged.
  if (i < 0 || static_cast<std::size_t>(i) >= activeCount()) return plan;
  plan.previous = m_current;
  plan.index = i;
  m_current = i;
  m_rememberedRotation = 0;
  if (m_folderMode) {
    plan.what = ShowPlan::What::kFolderFile;
    plan.folderFile = m_folderFiles[static_cast<std::size_t>(i)];
    return plan;
  }
  const PictureRecord& r = m_records[static_cast<std::size_t>(i)];
  // Full-size bytes win over the preview. Only the preview carries the record's angle and enables
  // the original-picture button.
  if (r.full) {
    plan.what = ShowPlan::What::kBytes;
    plan.kind = PictureKind::kFull;
    plan.bytes = r.full.get();
    plan.originEnabled = false;
  } else if (r.preview) {
    plan.what = ShowPlan::What::kBytes;
    plan.kind = PictureKind::kPreview;
    plan.bytes = r.preview.get();
    plan.angle = r.angle;
    plan.originEnabled = true;
  } else {
    plan.what = ShowPlan::What::kPlaceholder;
    plan.requestUrl = RequestUrl(i, PictureKind::kPreview).value_or(std::string());
  }
  return plan;
}

void PictureList::BeginFullSize(int rotation, bool pending) {
  m_fullRequested = true;
  m_rememberedRotation = rotation;
  if (pending) m_fullPending = true;
}

std::vector<std::wstring> PictureList::TakeTempFiles() {
  std::vector<std::wstring> files;
  files.swap(m_tempFiles);
  return files;
}

void PictureList::EndPendingFullSize(ArrivalPlan& plan) {
  // The deferred-maximise flag is handed to the plan and then cleared, so the timer is asked for
  // at most once per deferral.
  plan.startDeferredMaximise = m_maximiseDeferred;
  m_maximiseDeferred = false;
  m_fullPending = false;
}

ArrivalPlan PictureList::Arrive(int index, std::string_view url, std::unique_ptr<ByteBuffer> bytes) {
  ArrivalPlan plan;
  PictureRecord* r = m_folderMode ? nullptr : At(index);
  if (r == nullptr) return plan;  // the buffer goes with `bytes`
  plan.dropped = false;
  // A URL equal to fullUrl marks a full-size answer. Any other URL, even one matching no field of
  // the record, is taken as a preview.
  plan.kind = url == r->fullUrl ? PictureKind::kFull : PictureKind::kPreview;
  plan.isCurrent = index == m_current;
  const bool preview = plan.kind == PictureKind::kPreview;

  if (bytes) {
    // Empty buffers never parse, so only non-empty JSON bytes become a host failure, and the
    // record's slots are left untouched.
    if (std::optional<HostFailure> failure = ReadHostFailure(bytes->data(), bytes->size())) {
      plan.hostFailure = true;
      plan.failureMessage = std::move(failure->message);
      plan.thumbnailError = preview;
      // A failed answer also ends a pending full-size request, so a deferred
      // maximise is not held back until some later picture arrives.
      if (plan.isCurrent) EndPendingFullSize(plan);
      return plan;
    }
  }

  // Moving the bytes into the slot frees any earlier buffer of the same kind.
  if (bytes && !bytes->empty()) {
    std::unique_ptr<ByteBuffer>& slot = preview ? r->preview : r->full;
    slot = std::move(bytes);
    plan.bytes = slot.get();
  } else {
    // A null or empty answer is kept in plan.held, so plan.bytes is never null.
    plan.held = bytes ? std::move(bytes) : std::make_unique<ByteBuffer>();
    plan.bytes = plan.held.get();
  }

  if (plan.isCurrent) {
    plan.networkTip = plan.bytes->empty();
    // A preview gets the record's angle. A full-size answer gets the rotation remembered by
    // BeginFullSize, which Show resets to 0.
    plan.rotation = preview ? r->angle : m_rememberedRotation;
    plan.originEnabled = preview;
    EndPendingFullSize(plan);
  }
  // The thumbnail loads for every preview answer, whether or not it is current.
  plan.thumbnailLoad = preview;
  return plan;
}

}  // namespace pictoscope
