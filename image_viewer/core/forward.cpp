/*
 * Turns a picture element's JSON into the forwarded line with the real width and height. It also
 * maps the host's add-to-face answer to a tip and a notify flag. Both functions catch every
 * exception and then return empty text or a warning tip.
 */
#include "core/forward.h"

#include <string>

#include "core/json_util.h"
#include "core/texts.h"

namespace pictoscope {

std::string ForwardText(std::string_view elementText, int width, int height) noexcept {
  try {
    std::optional<Json::Value> root = json::Parse(elementText);
    if (!root || !root->isObject()) return std::string();
    (*root)["width"] = width;
    (*root)["height"] = height;
    std::string text = json::WriteCompact(*root);
    // An empty write yields empty text, never a lone line feed.
    if (text.empty()) return text;
    return text + "\n";
  } catch (...) {
    return std::string();
  }
}

AddFaceOutcome ReadAddFaceAnswer(const std::uint8_t* data, std::size_t size) noexcept {
  AddFaceOutcome out;
  try {
    if (data == nullptr || size == 0) {
      out.tip = Tip{kTipNetwork, TipKind::kWarn};
      return out;
    }
    // Preset so that the early return below reports bad data.
    out.tip = Tip{kTipBadData, TipKind::kWarn};
    std::optional<Json::Value> root = json::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root || !root->isObject()) return out;
    int state = 0;
    std::string message;
    // A member the JSON library cannot convert makes the whole answer bad data.
    const Json::Value& s = (*root)["state"];
    // A missing state stays 0. So {"message":"x"} gives an error tip without notify, while
    // {"state":1,"message":"ok"} gives a success tip with notify.
    if (!s.isNull()) state = s.asInt();
    const Json::Value& m = (*root)["message"];
    if (!m.isNull()) message = m.asString();
    out.tip = Tip{std::move(message), state != 0 ? TipKind::kOk : TipKind::kError};
    out.notify = state != 0;
    return out;
  } catch (...) {
    // Resets both fields, so a tip half built before the throw is never shown.
    out.tip = Tip{kTipBadData, TipKind::kWarn};
    out.notify = false;
    return out;
  }
}

}  // namespace pictoscope
