#pragma once
// The repair items of the window, their texts and the row-state protocol by
// which a repair reports progress to the window.
#include <array>
#include <cstdint>
#include <optional>

namespace fixbrowser {

// Which repair an item runs. Only used inside the process.
enum class RepairId {
  kCache,           // delete the browser cache folder
  kFontCache,       // font cache file or its marker
  kShortcuts,       // desktop and Start-menu shortcuts
  kWebLogin,        // Internet zone cookies + profile cookie settings
  kDefaultBrowser,  // ask the browser to register as default
  kVideo,           // video adapter service value
  kNone,            // posts its two row states and returns
  kImages,          // image-related registry values + profile content settings
  kSound,           // background sounds and wave mapper
  kSignalBrowser,   // message 1142 to every browser window
};

struct RepairItem {
  const char* checkBox;     // skin control name
  const char* caption;      // UTF-8
  bool tickedAtStart;
  const char* resultLabel;  // skin control name
  const char* animation;    // skin control name
  unsigned base;            // first row-state message number
  bool pauses;              // pauses 0..2 s after reporting "repairing"
  RepairId repair;
};

constexpr std::size_t kItemCount = 11;

// Top to bottom as in the skin; a run visits them in this order.
const std::array<RepairItem, kItemCount>& Items();

// Row states; the value is the offset from the item's base message.
enum class RowState { kNotRepaired = 0, kRepairing = 1, kRepaired = 2 };

struct RowLook {
  const char* text;         // UTF-8
  std::uint32_t textColor;  // 0xAARRGGBB
  const char* bkImage;      // skin image attribute, "" for none
  bool animationShown;
};
const RowLook& LookOf(RowState state);

struct RowMessage {
  std::size_t item;  // index into Items()
  RowState state;
};
// The item and state a window message number stands for, if any.
std::optional<RowMessage> DecodeRowMessage(unsigned message);
constexpr unsigned RowMessageOf(const RepairItem& item, RowState state) {
  return item.base + static_cast<unsigned>(state);
}

// Run state of the window: idle until a run starts, then running, finished.
enum class RunState { kIdle = 0, kRunning = 1, kFinished = 2 };

struct ButtonLook {
  bool fixEnabled, fixVisible;
  std::uint32_t fixHotBk;          // hover background
  std::uint32_t fixDisabledText;   // disabled-text colour
  bool finishEnabled, finishVisible;
};
// The look of FixBtn/FixFinishBtn while idle, given whether any box is ticked.
ButtonLook IdleButtons(bool anyTicked);
// The look of the two buttons once a run is running or finished.
ButtonLook RunButtons(RunState state);

// Window texts kept in one place (UTF-8).
inline constexpr const char* kWindowTitle = "修复工具";
inline constexpr const char* kFixCaption = "立即修复";
inline constexpr const char* kFinishCaption = "修复完成";
inline constexpr const char* kTopLabel = "修复工具";

}  // namespace fixbrowser
