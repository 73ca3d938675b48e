#pragma once
// Every text and picture setting the dialog shows or writes, UTF-8, in one place.
namespace findwell::text {

// Window
inline constexpr const char* kWindowTitle = "ZenqoFindwell";
inline constexpr const char* kWindowClass = "MainWnd";
inline constexpr const char* kSkinFile = "skin.xml";
inline constexpr const char* kResourceIndex = "res.xml";

// Contact list headers
inline constexpr const char* kMemberHeader = "成员";
inline constexpr const char* kGroupChatHeader = "群聊";

// Category names in tab order (the searching label uses them).
inline constexpr const char* kCategoryNames[6] = {"成员", "事务", "日程", "备忘", "资讯", "文件"};
// Option and list control names in tab order.
inline constexpr const char* kOptionNames[6] = {"member_opt", "task_opt", "calendar_opt",
                                                "note_opt", "news_opt", "file_opt"};
inline constexpr const char* kListNames[6] = {"member_list", "task_list", "calendar_list",
                                              "note_list", "news_list", "file_list"};

// Searching label: kSearchingPrefix + keyword + kSearchingMiddle + category name.
inline constexpr const char* kSearchingPrefix = "正在搜索关于“";
inline constexpr const char* kSearchingMiddle = "”的";
inline constexpr const char* kEllipsis = "...";
inline constexpr const char* kCueText = "请输入关键词";
inline constexpr const char* kSearchTips = "按Enter使用浏览器搜索";

// Row template files and custom element names, in tab order.
inline constexpr const char* kMemberHeaderTemplate = "member_header.xml";
inline constexpr const char* kRowTemplates[6] = {"member_item.xml", "task_item.xml",
                                                 "calendar_item.xml", "note_item.xml",
                                                 "news_item.xml", "file_item.xml"};

// Debug output lines
inline constexpr const char* kDebugSetFocus = "OnSetFocus\n";
inline constexpr const char* kDebugKillFocus = "OnKillFocus\n";
inline constexpr const char* kDebugReturn = "回车键\n";

// Time texts
inline constexpr const char* kJustNow = "刚刚";
inline constexpr const char* kSecondsAgo = "秒前";
inline constexpr const char* kMinutesAgo = "分钟前";
inline constexpr const char* kYesterday = "昨天 ";

// Pictures
inline constexpr const char* kSearchingPicture = "file='img/search.png' dest='210,79,289,158'";
inline constexpr const char* kListEmptyPicture = "file='img/list_empty.png' dest='210,79,290,200'";
inline constexpr const char* kCrossCompanyPicture = "file='img/cross_company.png'";
inline constexpr const char* kCalendarCrossCompanyPicture = "file='img/calendar_cross_company.png'";
inline constexpr const char* kMaskNormalPicture = "file='img/mask_normal.png'";
inline constexpr const char* kMaskSelectPicture = "file='img/mask_select.png'";

// Label colours (0xAARRGGBB)
inline constexpr unsigned kTitleColor = 0xFF151515;
inline constexpr unsigned kSecondaryColor = 0xFF999999;
inline constexpr unsigned kSelectedTitleColor = 0xFFFFFFFF;
inline constexpr unsigned kSelectedSecondaryColor = 0xFFFFFFFF;
inline constexpr unsigned kSelectedTaskUserColor = 0x7FFFFFFF;
inline constexpr unsigned kSelectedFaintColor = 0x00FFFFFF;  // calendar and news secondary labels

}  // namespace findwell::text
