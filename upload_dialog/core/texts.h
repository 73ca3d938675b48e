// The user-visible texts and the debug lines of pickwell, in one place.
#pragma once

namespace picker {

inline constexpr wchar_t kDialogTitle[] = L"选择要上传的文件/文件夹";
inline constexpr wchar_t kFilterName[] = L"所有文件/文件夹(*.*)";
inline constexpr wchar_t kFilterPattern[] = L"*.*";
inline constexpr wchar_t kOkButtonPrefix[] = L"上传到";
inline constexpr wchar_t kCaptionSuffix[] = L"上传";
inline constexpr wchar_t kDefaultTargetName[] = L"Zenqo";

inline constexpr wchar_t kTooManyMessage[] = L"批量选择文件过多，请改用文件夹上传。";
inline constexpr wchar_t kFormatMessage[] = L"输入的文件名格式不正确。请重新输入。";
inline constexpr wchar_t kMissingMessagePrefix[] = L"指定的文件或文件夹不存在：";
inline constexpr wchar_t kMissingSeparator[] = L"; ";

// Where the last upload came from (per user).
inline constexpr wchar_t kLastOpenPathKey[] = L"Software\\zenqobrowser\\LastOpenPath";
inline constexpr wchar_t kLastOpenPathValue[] = L"LastOpenPath";

// Debug lines; a caller's debugger may filter on the common prefix.
inline constexpr wchar_t kDebugPickwellEnter[] = L"Upload DEBUG Call pickwell enter";
inline constexpr wchar_t kDebugBadArgsPrefix[] =
    L"Upload DEBUG Call DLL select_dialog_with_upload_to failed buffer:";
inline constexpr wchar_t kDebugBadArgsLength[] = L" buffer_len:";
inline constexpr wchar_t kDebugClear[] = L"Upload DEBUG Call select_dialog_with_upload_to path_items_ clear";
inline constexpr wchar_t kDebugRunDialog[] =
    L"Upload DEBUG Call select_dialog_with_upload_to path_items_ GetOpenFileNameW";
inline constexpr wchar_t kDebugDialogFailedPrefix[] =
    L"Upload DEBUG Call DLL select_dialog_with_upload_to GetOpenFileNameW failed code:";
inline constexpr wchar_t kDebugHookPrefix[] = L"Upload DEBUG Call FolderHookProc ";

}  // namespace picker
