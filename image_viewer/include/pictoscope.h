/* Pictoscope: the image viewer library (Pictoscope.dll).
 *
 * The host hands the viewer a JSON list of pictures with openPictoscope and
 * answers the viewer's requests for picture bytes (GetPicDataFun) with
 * onGetPicData. The viewer runs its window on a thread of its own; every
 * callback below is called on that thread. Strings crossing this interface
 * are UTF-8 and NUL-terminated. The library copies whatever the host passes
 * before an export returns; what it passes to a callback is valid only during
 * the call. All functions use the C calling convention and are exported by
 * their plain names.
 *
 * Load it at run time by file name:
 *   HMODULE m = LoadLibraryW(L"Pictoscope.dll");
 *   auto open = (openPictoscope_t)GetProcAddress(m, "openPictoscope");
 */
#ifndef PICTOSCOPE_H_
#define PICTOSCOPE_H_

#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(_WIN32) && !defined(__x86_64__) && !defined(_M_X64) && !defined(_M_ARM64)
#define PICTOSCOPE_CALL __cdecl
#else
#define PICTOSCOPE_CALL
#endif

#ifdef PICTOSCOPE_BUILDING
#define PICTOSCOPE_API __declspec(dllexport)
#else
#define PICTOSCOPE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Host callbacks (installed once; null disables the action) ---------- */

/* The viewer needs the bytes of picture `index`, found at `url`. Answer with
 * onGetPicData(index, url, bytes, size), at any later time, from any thread.
 * The result is ignored. */
typedef int(PICTOSCOPE_CALL* GetPicDataFun)(int index, const char* url);

/* The user asked to add picture `index` (its "type" and "sha" from the list)
 * to the custom emoticons. Answer with onAddFace. The result is ignored. */
typedef int(PICTOSCOPE_CALL* AddFaceFun)(int index, int type, const char* sha);

/* An add-face answer reported success: the host refreshes its emoticons. */
typedef void(PICTOSCOPE_CALL* NotifyUpdateCustomFaceFun)(void);

/* The user forwards the current picture: `json` is the picture's list element
 * with "width" and "height" set to its real size, plus a line feed. Answer
 * with onSendImageCallback. */
typedef void(PICTOSCOPE_CALL* SendImageFun)(const char* json);

/* ---- Exports ------------------------------------------------------------ */

/* Opens the viewer with a picture list:
 *   {"c_index": 0, "pics": [{"l_url": "...", "o_url": "...", "angle": 0,
 *    "sha": "...", "type": 0, "is_svg": false, "can_send": true, ...}]}
 * `extra` must not be null (its content is not used). Returns false for null
 * arguments or when the viewer thread cannot start; returns before the window
 * exists. A viewer already open closes; only one window exists at a time. */
PICTOSCOPE_API bool PICTOSCOPE_CALL openPictoscope(const char* pictures, const char* extra);
/* Closes the viewer window, if any (asynchronously). */
PICTOSCOPE_API void PICTOSCOPE_CALL closePictoscope(void);

PICTOSCOPE_API void PICTOSCOPE_CALL setGetPicDataFun(GetPicDataFun fun);
PICTOSCOPE_API void PICTOSCOPE_CALL setAddFaceFun(AddFaceFun fun);
PICTOSCOPE_API void PICTOSCOPE_CALL SetNotifyUpdateCustomFaceFun(NotifyUpdateCustomFaceFun fun);
PICTOSCOPE_API void PICTOSCOPE_CALL setSendImageFun(SendImageFun fun);

/* Answer to GetPicDataFun: the picture bytes, an empty buffer (size 0) for a
 * failed download, or a JSON object {"state":..,"message":".."} whose message
 * the viewer shows. Ignored without a viewer, for index < 0, null url/data. */
PICTOSCOPE_API void PICTOSCOPE_CALL onGetPicData(int index, const char* url, const void* data, int size);
/* Answer to AddFaceFun: JSON {"state": 1, "message": "..."} (state 0 = failed). */
PICTOSCOPE_API void PICTOSCOPE_CALL onAddFace(int index, const void* data, int size);
/* Answer to SendImageFun: 1 sent, 0 failed, anything else cancelled. */
PICTOSCOPE_API void PICTOSCOPE_CALL onSendImageCallback(int result);

PICTOSCOPE_API void PICTOSCOPE_CALL ShowMainDlg(void);
PICTOSCOPE_API void PICTOSCOPE_CALL HideMainDlg(void);
/* True while a viewer window exists and is visible. */
PICTOSCOPE_API bool PICTOSCOPE_CALL IsMainDlgShow(void);

/* One process-wide object, the same pointer on every call; the viewer makes
 * no use of it. */
PICTOSCOPE_API void* PICTOSCOPE_CALL GetHandleVerifier(void);

/* Function pointer types for GetProcAddress. */
typedef bool(PICTOSCOPE_CALL* openPictoscope_t)(const char*, const char*);
typedef void(PICTOSCOPE_CALL* closePictoscope_t)(void);
typedef void(PICTOSCOPE_CALL* setGetPicDataFun_t)(GetPicDataFun);
typedef void(PICTOSCOPE_CALL* setAddFaceFun_t)(AddFaceFun);
typedef void(PICTOSCOPE_CALL* SetNotifyUpdateCustomFaceFun_t)(NotifyUpdateCustomFaceFun);
typedef void(PICTOSCOPE_CALL* setSendImageFun_t)(SendImageFun);
typedef void(PICTOSCOPE_CALL* onGetPicData_t)(int, const char*, const void*, int);
typedef void(PICTOSCOPE_CALL* onAddFace_t)(int, const void*, int);
typedef void(PICTOSCOPE_CALL* onSendImageCallback_t)(int);
typedef void(PICTOSCOPE_CALL* ShowMainDlg_t)(void);
typedef void(PICTOSCOPE_CALL* HideMainDlg_t)(void);
typedef bool(PICTOSCOPE_CALL* IsMainDlgShow_t)(void);
typedef void*(PICTOSCOPE_CALL* GetHandleVerifier_t)(void);

#ifdef __cplusplus
}
#endif

#endif /* PICTOSCOPE_H_ */
