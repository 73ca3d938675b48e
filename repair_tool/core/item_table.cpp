/*
 * Holds the fixed item table, the three row looks and the button colours, and maps window messages
 * back to an item and a row state, so the window can redraw rows and buttons from these lookups as
 * a run goes on.
 */
#include "item_table.h"

namespace fixbrowser {

namespace {
// Each item keeps its own message base (there is no item at 8024).
const std::array<RepairItem, kItemCount> kItems = {{
    {"FixLoginSlowAndError", "网页打开缓慢，显示错乱", true, "FixLoginSlowAndErrorResult",
     "FixState1", 2024, false, RepairId::kCache},
    {"FixFontCache", "网页显示空白(下次启动时生效)", true, "FixFontCacheResult", "FixState10",
     12024, true, RepairId::kFontCache},
    {"FixShortCut", "快捷方式丢失", true, "FixShortCutResult", "FixState2", 3024, false,
     RepairId::kShortcuts},
    {"FixWebLogin", "网站无法登录", true, "FixWebLoginResult", "FixState3", 4024, true,
     RepairId::kWebLogin},
    {"FixDefaultBrowser", "默认浏览器被改", true, "FixDefaultBrowserResult", "FixState4", 5024,
     false, RepairId::kDefaultBrowser},
    {"FixHuaPing", "视频播放花屏", true, "FixHuaPingResult", "FixState5", 6024, false,
     RepairId::kVideo},
    {"FixBrowserSlow", "浏览器运行缓慢", false, "FixBrowserSlowResult", "FixState6", 7024, false,
     RepairId::kNone},
    {"FixImages", "网页图片不能显示", false, "FixImagesResult", "FixState7", 9024, true,
     RepairId::kImages},
    {"FixFlash", "网页Flash显示有问题", false, "FixFlashResult", "FixState8", 10024, false,
     RepairId::kNone},
    {"FixPlaySound", "听音乐看视频没声音", false, "FixPlaySoundResult", "FixState9", 11024, true,
     RepairId::kSound},
    {"FixDownload", "个别网络下载无速度(非异常勿勾选)", false, "FixDownloadResult", "FixState11",
     13024, true, RepairId::kSignalBrowser},
}};

const RowLook kLooks[] = {
    {"未修复", 0xFFFF8C00u, "file='icon_no_fixed.png' dest='2,2,16,16'", false},
    {"修复中", 0xFF00ADFFu, "", true},
    {"已修复", 0xFF36C36Fu, "file='icon_fixed.png' dest='2,2,16,16'", false},
};

constexpr std::uint32_t kGreen = 0xFF00BB5Du;
constexpr std::uint32_t kGreyHot = 0xFFF2F2F2u;
constexpr std::uint32_t kGreyText = 0xFFABABAEu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
}  // namespace

const std::array<RepairItem, kItemCount>& Items() { return kItems; }

// The state's value indexes kLooks directly, so kLooks must stay in RowState order: not repaired,
// repairing, repaired.
const RowLook& LookOf(RowState state) { return kLooks[static_cast<int>(state)]; }

// Items are scanned in table order, and a message matches when it lies in base..base+2, the offset
// being the state; e.g. 3025 gives item 2 (FixShortCut) in kRepairing.
std::optional<RowMessage> DecodeRowMessage(unsigned message) {
  for (std::size_t i = 0; i < kItems.size(); ++i) {
    const unsigned base = kItems[i].base;
    if (message >= base && message <= base + 2)
      return RowMessage{i, static_cast<RowState>(message - base)};
  }
  // Messages outside every item's three numbers, such as 8024..8026, give nothing.
  return std::nullopt;
}

ButtonLook IdleButtons(bool anyTicked) {
  if (anyTicked) return {true, true, kGreen, kWhite, false, false};
  return {false, true, kGreyHot, kGreyText, false, false};
}

// A finished run disables and hides the fix button and enables and shows the finish button; while
// running, the fix button stays visible but disabled; idle falls back to the ticked idle look.
ButtonLook RunButtons(RunState state) {
  if (state == RunState::kFinished) return {false, false, kGreyHot, kGreyText, true, true};
  if (state == RunState::kRunning) return {false, true, kGreyHot, kGreyText, false, false};
  return IdleButtons(true);
}

}  // namespace fixbrowser
