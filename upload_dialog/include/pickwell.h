/* pickwell: the upload picker.
 *
 * The system's open-file dialog, extended so that the user can choose files
 * and folders together. Both exports run the dialog modally on the calling
 * thread (one dialog at a time per process) and use the standard Windows
 * calling convention; they are exported under their plain names.
 *
 * The caller passes a buffer that holds a NUL-terminated string (usually
 * empty); the chosen full paths, without trailing separators, are appended to
 * it joined by "|". A path that would not fit whole (with its separator and
 * the NUL) is left out together with every path after it, so the buffer is
 * never overrun and the text never ends in "|". Text is UTF-16 throughout.
 *
 * The first chosen path on a fixed drive is remembered per user
 * (HKCU "Software\zenqobrowser\LastOpenPath", value "LastOpenPath"); the next
 * dialog opens in the nearest existing folder above it.
 */
#ifndef PICKWELL_H
#define PICKWELL_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the dialog without naming an upload target (the OK button keeps the
 * last name given, "Zenqo" at first). buffer_length counts characters.
 * Returns 0 when the dialog ran, whether the user accepted (buffer filled) or
 * cancelled (buffer unchanged); -1 for a null buffer, a length <= 0, a buffer
 * without a NUL within its length, or more than 2000 chosen paths. */
typedef int(WINAPI* PickwellFn)(HWND owner, wchar_t* buffer, int buffer_length);
__declspec(dllimport) int WINAPI pickwell(HWND owner, wchar_t* buffer, int buffer_length);

/* Like pickwell, and names the upload target: the first target_length
 * characters of target_name (never past its NUL) are shown on the OK button as
 * "上传到<name>" and in the captions of its message boxes, and kept for later
 * calls. A null name or a length <= 0 keeps the previous name. */
typedef int(WINAPI* SelectDialogWithUploadToFn)(HWND owner, wchar_t* buffer, int buffer_length,
                                                const wchar_t* target_name, int target_length);
__declspec(dllimport) int WINAPI select_dialog_with_upload_to(HWND owner, wchar_t* buffer, int buffer_length,
                                                              const wchar_t* target_name, int target_length);

#ifdef __cplusplus
}
#endif

#endif /* PICKWELL_H */
