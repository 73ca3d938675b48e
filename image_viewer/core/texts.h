/*
 * Gathers the viewer's fixed texts, resource names, timer ids and periods as compile-time
 * constants. Texts and names are inline constexpr char arrays, so every translation unit shares
 * one definition. Timer ids and their periods are separate constants, and the note on each id only
 * restates its period, so a changed period must change the matching Ms constant. The save filter
 * table is read through SaveFilterIndex minus one, and several texts appear as literals in the
 * tests, so edits here ripple into those checks.
 */
#pragma once
// The viewer's own texts (UTF-8), names and numbers, in one place. The window
// converts texts to UTF-16 when it shows them.

namespace pictoscope {

// ---- Window ------------------------------------------------------------------
inline constexpr char kWindowTitle[] = "图片查看器";
inline constexpr char kWindowClass[] = "PictoscopeMainDlg";
inline constexpr char kSkinFile[] = "maindlg.xml";
inline constexpr char kMenuFile[] = "menu.xml";
inline constexpr char kMyImageControlTag[] = "MyGifAnim";
inline constexpr char kThumbnailClass[] = "PrevViewItem";
constexpr int kSkinResourceId = 131;  // type "ZIPRES"
constexpr int kIconResourceId = 107;
constexpr int kFirstWidth = 480;      // window at creation, also the minimum (times s)
constexpr int kFirstHeight = 260;

// Timers of the window.
constexpr unsigned kTimerSlideshow = 10001;      // 2000 ms
constexpr unsigned kTimerIdle = 10002;           // 1000 ms
constexpr unsigned kTimerZoomRepeat = 10003;     // 60 ms
constexpr unsigned kTimerHideTip = 10004;        // 2000 ms, one shot
constexpr unsigned kTimerScrollStrip = 10005;    // 50 ms, one shot
constexpr unsigned kTimerDeferredMaximise = 10006;  // 5000 ms, one shot
constexpr unsigned kTimerThumbnails = 10007;     // 30 ms while thumbnails decode
// Periods in milliseconds that pair with the timer ids above: kThumbnailPollMs with
// kTimerThumbnails, kSlideshowMs with kTimerSlideshow, and so on down to kDeferredMaximiseMs; the
// ids must stay distinct from each other and from any other timer set on the same window.
constexpr unsigned kThumbnailPollMs = 30;
constexpr unsigned kSlideshowMs = 2000;
constexpr unsigned kIdleMs = 1000;
constexpr unsigned kZoomRepeatMs = 60;
constexpr unsigned kTipMs = 2000;
constexpr unsigned kScrollStripMs = 50;
constexpr unsigned kDeferredMaximiseMs = 5000;

// ---- Skin images ---------------------------------------------------------------
inline constexpr char kLoaderImage[] = "loader.gif";
// File names looked up in the skin, like the title-bar pairs below, where each _h name is the hot
// variant of the image before it.
inline constexpr char kErrorImage[] = "error404.png";
inline constexpr char kTitleMax[] = "title_max.png";
inline constexpr char kTitleMaxHot[] = "title_max_h.png";
inline constexpr char kTitleRestore[] = "title_restore.png";
inline constexpr char kTitleRestoreHot[] = "title_restore_h.png";

// ---- Context menu items --------------------------------------------------------
inline constexpr char kMenuCopy[] = "Menu_Copy";
inline constexpr char kMenuFace[] = "Menu_Face";
inline constexpr char kMenuSave[] = "Menu_Save";
inline constexpr char kMenuSend[] = "Menu_Send";

// Their texts, as the menu layout shows them.
inline constexpr char kMenuCopyText[] = "复制";
inline constexpr char kMenuFaceText[] = "添加到表情";
inline constexpr char kMenuSaveText[] = "另存为";

// ---- Tooltips of the toolbar and side buttons (as in the layout) -------------
inline constexpr char kTooltipPrev[] = "上一张";
inline constexpr char kTooltipNext[] = "下一张";
inline constexpr char kTooltipPreview[] = "预览";
inline constexpr char kTooltipPlay[] = "幻灯片播放";
inline constexpr char kTooltipRotateLeft[] = "向左旋转";
inline constexpr char kTooltipRotateRight[] = "向右旋转";
inline constexpr char kTooltipEnlarge[] = "放大";
inline constexpr char kTooltipMakeSmall[] = "缩小";
inline constexpr char kTooltipDownload[] = "保存";
inline constexpr char kTooltipSend[] = "转发";
inline constexpr char kTooltipOriginal[] = "查看原图";
inline constexpr char kTooltipMaximise[] = "最大化";
inline constexpr char kTooltipRestore[] = "还原";
inline constexpr char kFontFace[] = "微软雅黑";

// ---- Tips --------------------------------------------------------------------
inline constexpr char kTipNetwork[] = "网络异常";
// PreviousStep and NextStep use kTipFirst and kTipLast, ZoomLimitTip the two zoom texts and
// SendResultTip the sent, failed and cancelled texts; the add-face tests expect kTipNetwork's text
// for an empty answer and kTipBadData's for an unreadable one.
inline constexpr char kTipFirst[] = "已是第一张";
inline constexpr char kTipLast[] = "已是最后一张";
inline constexpr char kTipZoomMax[] = "已放到最大";
inline constexpr char kTipZoomMin[] = "已缩到最小";
inline constexpr char kTipCopied[] = "复制成功";
inline constexpr char kTipSent[] = "发送成功";
inline constexpr char kTipSendFailed[] = "发送失败";
inline constexpr char kTipCancelled[] = "已取消";
inline constexpr char kTipBadData[] = "数据有误";
inline constexpr char kTipNothingToSave[] = "没有可保存的图片";
inline constexpr char kTipSaveFailed[] = "保存失败";

// ---- Save dialog ---------------------------------------------------------------
inline constexpr char kSaveTitle[] = "另存为";
// DefaultSaveName puts this prefix before the fourteen timestamp digits; the save-name tests spell
// it out literally, so a change here must change them too.
inline constexpr char kSaveNamePrefix[] = "Zenqo组织图片";
// Default extension for the save dialog; it agrees with filter 1 (PNG) and with MimeTypeForPath,
// which falls back to image/png for a name without extension.
inline constexpr char kSaveDefaultExtension[] = "png";
// Name / pattern pairs, in filter order (1-based indexes 1..4).
inline constexpr const char* kSaveFilters[][2] = {
    {"PNG (*.png)", "*.png"},
    {"BMP (*.bmp)", "*.bmp"},
    {"JPG (*.jpg;*.jpeg)", "*.jpg;*.jpeg"},
    {"GIF (*.gif)", "*.gif"},
};
// Length in characters of the save dialog's file-name buffer; a chosen path has to fit in it.
constexpr int kSaveFileBufferChars = 260;

// ---- Debug output (printf formats) -------------------------------------------------
inline constexpr char kDbgThreadError[] = "[Pictoscope] _beginthread error[%d].\n";
inline constexpr char kDbgThreadStarted[] = "[Pictoscope] _beginthread success.\n";
inline constexpr char kDbgInitDataError[] = "[Pictoscope] InitData error,return.\n";
// kDbgInitialPos and every Maindlg:: format below lack a trailing line feed, unlike the others, so
// the caller supplies any line break between those messages.
inline constexpr char kDbgInitialPos[] = "Pictoscope=====>GetInitialPos img_width=%d, img_height=%d";
inline constexpr char kDbgClosed[] = "[Pictoscope] Close,return.\n";
inline constexpr char kDbgPaintRectInside[] = "Maindlg::OnImagePaintRectChanged=====>1";
inline constexpr char kDbgPaintRectOutside[] = "Maindlg::OnImagePaintRectChanged=====>2";
inline constexpr char kDbgForeground[] = "GetForegroundWindow : %p\n";
inline constexpr char kDbgNotForeground[] = "Pictoscope is not foreground window\n";
inline constexpr char kDbgSetWindowPos1Ok[] = "SetWindowPos1 ok\n";
inline constexpr char kDbgSetWindowPos1Error[] = "SetWindowPos1 error %d\n";
inline constexpr char kDbgSetWindowPos2Ok[] = "SetWindowPos2 ok\n";
inline constexpr char kDbgSetWindowPos2Error[] = "SetWindowPos2 error %d\n";
inline constexpr char kDbgSetForegroundOk[] = "SetForegroundWindow ok\n";
inline constexpr char kDbgSetForegroundError[] = "SetForegroundWindow error %d\n";
inline constexpr char kDbgHitRButton[] = "Maindlg::OnNcHitTest=====>VK_RBUTTON";
inline constexpr char kDbgHitInside[] = "Maindlg::OnNcHitTest=====>is_outside=false";
inline constexpr char kDbgHitOutside[] = "Maindlg::OnNcHitTest=====>is_outside=true";
inline constexpr char kDbgHitDefault[] = "Maindlg::OnNcHitTest=====>__super::OnNcHitTest";
inline constexpr char kDbgZoomOutControl[] =
    "Maindlg::CanContinueZoomOut=====>GifImage x = %f, y = %f, width = %f, height = %f";
inline constexpr char kDbgZoomOutPaint[] =
    "Maindlg::CanContinueZoomOut=====>PaintRect x= %f, y = %f, width = %f, height = %f";
inline constexpr char kDbgCopyFailed[] = "error CopyToClipboard\n";

}  // namespace pictoscope
