// Host answers: the add-face answer always yields one of its three tips and
// notifies exactly on a success; the failure report and the forward text
// never throw and stay consistent with the JSON they read.
#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/forward.h"
#include "core/picture_list.h"
#include "core/texts.h"
#include "fuzz_check.h"
#include "fuzz_json.h"

using namespace pictoscope;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json::Value parsed;
  const bool json = size > 0 && ParseIndependently(text, parsed);
  const Json::Value& root = parsed;  // const: lookups must not add members

  const AddFaceOutcome face = ReadAddFaceAnswer(data, size);
  FUZZ_CHECK(face.notify == (face.tip.kind == TipKind::kOk));
  if (size == 0) FUZZ_CHECK(face.tip.text == kTipNetwork && face.tip.kind == TipKind::kWarn);
  if (face.tip.kind == TipKind::kWarn) {
    FUZZ_CHECK(face.tip.text == (size == 0 ? kTipNetwork : kTipBadData));
  } else {
    // A message tip comes only from an object answer, with its own message.
    FUZZ_CHECK(json && root.isObject());
    const Json::Value& m = root["message"];
    FUZZ_CHECK(m.isNull() ? face.tip.text.empty() : face.tip.text == m.asString());
  }

  const std::optional<HostFailure> failure = ReadHostFailure(data, size);
  FUZZ_CHECK(failure.has_value() == json);

  const std::string forward = ForwardText(text, 12, 34);
  if (!forward.empty()) {
    FUZZ_CHECK(json && root.isObject());
    FUZZ_CHECK(forward.back() == '\n');
    Json::Value back;
    FUZZ_CHECK(ParseIndependently(forward, back));
    FUZZ_CHECK(back["width"] == Json::Value(12) && back["height"] == Json::Value(34));
    FUZZ_CHECK(back.size() == root.size() + (root.isMember("width") ? 0 : 1) + (root.isMember("height") ? 0 : 1));
  } else if (json && root.isObject()) {
    FUZZ_CHECK(false);  // an object element always forwards
  }
  return 0;
}
