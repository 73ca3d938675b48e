// The picture description: never throws; an accepted description yields one
// record per object element of "pics", in order, each consistent with its
// element (URLs normalised, element text the same JSON); the list built from
// it survives showing and arbitrary answers.
#include <json/json.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "core/picture_list.h"
#include "fuzz_check.h"
#include "fuzz_json.h"

using namespace pictoscope;

namespace {

bool Schemed(const std::string& url) {
  return url.empty() || url.rfind("https:", 0) == 0 || url.rfind("http:", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<Description> d = ParseDescription(text);
  if (!d) return 0;

  Json::Value parsed;
  FUZZ_CHECK(ParseIndependently(text, parsed));
  const Json::Value& root = parsed;  // const: lookups must not add members
  FUZZ_CHECK(root.isObject());
  const Json::Value& pics = root["pics"];
  FUZZ_CHECK(pics.isArray());
  FUZZ_CHECK(!d->pictures.empty());
  std::size_t next = 0;
  for (Json::ArrayIndex i = 0; i < pics.size(); ++i) {
    if (!pics[i].isObject()) continue;
    FUZZ_CHECK(next < d->pictures.size());
    const PictureRecord& r = d->pictures[next++];
    Json::Value element;
    FUZZ_CHECK(ParseIndependently(r.elementText, element));
    FUZZ_CHECK(element == pics[i]);
    for (const std::string* url : {&r.smallUrl, &r.mediumUrl, &r.largeUrl, &r.fullUrl}) FUZZ_CHECK(Schemed(*url));
    const Json::Value& large = pics[i]["l_url"];
    if (large.isString()) FUZZ_CHECK(r.largeUrl == NormaliseUrl(large.asString()));
    if (large.isNull()) FUZZ_CHECK(r.largeUrl.empty());
    FUZZ_CHECK(!r.preview && !r.full);
  }
  FUZZ_CHECK(next == d->pictures.size());

  // The list the window keeps: show the first picture and feed it answers
  // made from the input itself.
  PictureList list;
  const int first = d->initialIndex;
  const std::size_t count = d->pictures.size();
  const std::string full = d->pictures[0].fullUrl;
  list.Assign(std::move(*d));
  FUZZ_CHECK(list.size() == count);
  const ShowPlan shown = list.Show(first);
  FUZZ_CHECK((shown.what == ShowPlan::What::kIgnored) == (first < 0 || static_cast<std::size_t>(first) >= count));
  for (int i = -1; i <= static_cast<int>(count); ++i) {
    auto bytes = std::make_unique<ByteBuffer>();
    if (!bytes->Append(data, size / (i + 2))) return 0;
    const std::size_t held = bytes->size();
    const ArrivalPlan a = list.Arrive(i, i == 0 ? full : std::string("x"), std::move(bytes));
    FUZZ_CHECK(a.dropped == (i < 0 || static_cast<std::size_t>(i) >= count));
    if (a.dropped || a.hostFailure) continue;
    FUZZ_CHECK(a.bytes != nullptr && a.bytes->size() == held);
    FUZZ_CHECK(a.networkTip == (a.isCurrent && held == 0));
  }
  return 0;
}
