#pragma once
// What goes back to the host: the forwarded picture's JSON and the reading
// of the host's answer to "添加到表情".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/viewer_rules.h"

namespace pictoscope {

// The picture's element with "width" and "height" set to the real size, as
// compact JSON plus a line feed; empty when the element text is not a JSON
// object. Never throws.
std::string ForwardText(std::string_view elementText, int width, int height) noexcept;

struct AddFaceOutcome {
  Tip tip;              // always shown
  bool notify = false;  // call NotifyUpdateCustomFaceFun
};
// The host's answer to AddFaceFun: {"state": int, "message": string}.
// Empty: "网络异常" (warning). Not JSON, or members of the wrong kind:
// "数据有误" (warning). Else the message, success icon and notify when state
// is not 0, error icon when it is 0. Never throws.
AddFaceOutcome ReadAddFaceAnswer(const std::uint8_t* data, std::size_t size) noexcept;

}  // namespace pictoscope
