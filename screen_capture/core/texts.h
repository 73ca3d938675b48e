#pragma once
// Every text of the capture tool that a user, the skin or the system sees,
// byte for byte (UTF-8; the glue converts to UTF-16 where Windows wants it).
namespace zc::core::texts {

// Capture window.
inline constexpr char kWindowClass[] = "OttelCapture";
inline constexpr char kWindowTitle[] = "OttelCapture";
// Where the handle size is read: profile section and key.
inline constexpr char kHandleSizeSection[] = "windows";
inline constexpr char kHandleSizeKey[] = "oleinplaceborderwidth";

// Toolbar window and skin.
inline constexpr char kFrameWindowClass[] = "KelvraGUI";
// The toolbar window's name, for screen readers and window lists.
inline constexpr char kToolbarTitle[] = "截图工具栏";
inline constexpr char kToolbarLayout[] = "toolbar.xml";
inline constexpr char kToolbarLayout2x[] = "toolbar_2x.xml";

// Magnifier and text elements.
inline constexpr char kTextFont[] = "宋体";
inline constexpr char kMagnifierSizeFormat[] = "(%d,%d)";
inline constexpr char kMagnifierColorFormat[] = "RGB:#%02X%02X%02X";
inline constexpr char kSelectedColorFormat[] = "#FF%02X%02X%02X";

// Tooltips of the first row.
inline constexpr char kTipRectangle[] = "矩形工具";
inline constexpr char kTipCircle[] = "椭圆工具";
inline constexpr char kTipArrow[] = "箭头工具";
inline constexpr char kTipBrush[] = "画刷工具";
inline constexpr char kTipMosaic[] = "马赛克工具";
inline constexpr char kTipText[] = "文字工具";
inline constexpr char kTipUndo[] = "撤销";
inline constexpr char kTipSave[] = "保存";
inline constexpr char kTipExit[] = "退出";
inline constexpr char kTipFinish[] = "完成";

// What screen readers call the toolbar's controls that show no text and
// have no tooltip: the pen sizes, the colour swatches (by the colour they
// show, not by their skin names), the selected colour, the text-size combo
// and the mosaic slider.
inline constexpr char kNamePenSmall[] = "小号画笔";
inline constexpr char kNamePenMiddle[] = "中号画笔";
inline constexpr char kNamePenBig[] = "大号画笔";
inline constexpr char kNameSelectedColor[] = "当前颜色";
inline constexpr char kNameSelectedColorSeparator[] = "：";
inline constexpr char kNameTextSize[] = "字号";
inline constexpr char kNameMosaicSize[] = "马赛克大小";
inline constexpr char kColorWhite[] = "白色";
inline constexpr char kColorGray[] = "灰色";
inline constexpr char kColorRed[] = "红色";
inline constexpr char kColorYellow[] = "黄色";
inline constexpr char kColorBlue[] = "蓝色";
inline constexpr char kColorGreen[] = "绿色";
inline constexpr char kColorPurple[] = "紫色";
inline constexpr char kColorCyan[] = "青色";
inline constexpr char kColorBlack[] = "黑色";
inline constexpr char kColorDarkGray[] = "深灰色";
inline constexpr char kColorDarkRed[] = "深红色";
inline constexpr char kColorDarkYellow[] = "深黄色";
inline constexpr char kColorDarkBlue[] = "深蓝色";
inline constexpr char kColorDarkGreen[] = "深绿色";
inline constexpr char kColorDarkPurple[] = "深紫色";
inline constexpr char kColorDarkCyan[] = "深青色";

// Control names of the toolbar skin.
inline constexpr char kBtnRectangle[] = "rectangle";
inline constexpr char kBtnCircle[] = "circle";
inline constexpr char kBtnArrow[] = "arrow";
inline constexpr char kBtnBrush[] = "brush";
inline constexpr char kBtnMosaic[] = "mosaic";
inline constexpr char kBtnText[] = "text";
inline constexpr char kBtnUndo[] = "undo";
inline constexpr char kBtnSave[] = "save";
inline constexpr char kBtnExit[] = "exit";
inline constexpr char kBtnFinish[] = "finish";
inline constexpr char kRowLineSize[] = "hor_linesize";
inline constexpr char kRowTextSize[] = "hor_textsize";
inline constexpr char kRowBlur[] = "hor_blur";
inline constexpr char kRowColor[] = "hor_color";
inline constexpr char kOptSmall[] = "smallsize";
inline constexpr char kOptMiddle[] = "middlesize";
inline constexpr char kOptBig[] = "bigsize";
inline constexpr char kTextSizeCombo[] = "textsize";
inline constexpr char kSlider[] = "slider";
inline constexpr char kSelectedColor[] = "selectedcolor";
// Frame buttons MainFrame handles (the toolbar skin has none).
inline constexpr char kCloseBtn[] = "closebtn";
inline constexpr char kMinBtn[] = "minbtn";
inline constexpr char kMaxBtn[] = "maxbtn";
inline constexpr char kRestoreBtn[] = "restorebtn";
// Notifications of the skin kit.
inline constexpr char kNotifyClick[] = "click";
inline constexpr char kNotifyItemSelect[] = "itemselect";

// Save dialog and file names.
inline constexpr char kSaveTitle[] = "另存为";
inline constexpr char kFilterPngName[] = "PNG (*.png)";
inline constexpr char kFilterPng[] = "*.png";
inline constexpr char kFilterBmpName[] = "BMP (*.bmp)";
inline constexpr char kFilterBmp[] = "*.bmp";
inline constexpr char kFilterJpgName[] = "JPG (*.jpg;*.jpeg)";
inline constexpr char kFilterJpg[] = "*.jpg;*.jpeg";
inline constexpr char kDefaultExtension[] = ".png";
inline constexpr char kFileNameFormat[] = "Zenqo截图%4d%02d%02d%02d%02d%02d.png";

}  // namespace zc::core::texts
