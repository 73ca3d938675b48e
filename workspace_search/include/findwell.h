/* Findwell: the quick-search dialog over the user's workspace.
 *
 * The host loads Findwell.dll, installs one ItemClickCallback and opens the
 * dialog with show_search_dlg. The dialog runs on a thread of its own; the
 * callback is called on that thread when the user chooses a result or presses
 * Enter. Every string crossing this interface is UTF-8.
 */
#ifndef FINDWELL_H
#define FINDWELL_H

#if defined(_WIN32)
#  define FINDWELL_CALL __cdecl
#  if defined(FINDWELL_BUILDING)
#    define FINDWELL_API __declspec(dllexport)
#  else
#    define FINDWELL_API __declspec(dllimport)
#  endif
#else
#  define FINDWELL_CALL
#  define FINDWELL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Called on the dialog thread when a result is chosen or Enter is pressed.
 *
 * kind  first id            second id              text              url
 * 0     row's group id      contact's user id (0   group chat's tid  ""
 *       (current if none)   for a group chat)      ("" for contact)
 * 1     task's group id     task manager's user id ""                task page
 * 2     entry's group id    entry's user id        ""                calendar page
 * 3     current group id    current user id        ""                notes page
 * 4     post's group id     author's user id       ""                news page
 * 5     file's group id     file's uid             ""                file-list page
 * 6     0                   0                      ""                web-search address
 *
 * Both strings are NUL-terminated, never null, owned by Findwell and valid
 * only during the call: copy what you keep. Kinds are stored by hosts: append
 * only. */
typedef void (FINDWELL_CALL *ItemClickCallback)(int kind, long long first_id, long long second_id,
                                                const char* text, const char* url);

/* Opens the dialog for the workspace group group_id and the signed-in user
 * user_id; cookie (not null, may be empty) is the sign-in cookie every request
 * carries. When a dialog is already open it is brought to the foreground and
 * the arguments are not used. Returns non-zero on success, 0 on failure; it
 * returns before the window exists. */
FINDWELL_API int FINDWELL_CALL show_search_dlg(long long group_id, long long user_id, const char* cookie);

/* Closes the open dialog (asynchronously); does nothing when none is open. */
FINDWELL_API void FINDWELL_CALL close_search_dlg(void);

/* Installs the click callback (NULL removes it); it stays for later dialogs.
 * Returns the pointer it was given, as an int (truncated on 64-bit). */
FINDWELL_API int FINDWELL_CALL set_itemclick_callback(ItemClickCallback callback);

#ifdef __cplusplus
}
#endif

#endif /* FINDWELL_H */
