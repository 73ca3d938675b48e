/* fetchwell: a small asynchronous HTTP client.
 *
 * A caller creates a numbered request for a URL, optionally gives it a POST
 * body, a cookie, an int of its own and a completion callback, and starts it.
 * One worker thread runs every transfer and calls the callback on that thread
 * with the outcome and the whole response body.
 *
 * Every export except create_request returns 0 when the id names a live
 * request and 1 when it does not (never created, or already ended and freed).
 */
#ifndef FETCHWELL_H
#define FETCHWELL_H

#if defined(_WIN32)
#  define FETCHWELL_CALL __cdecl
#  if defined(FETCHWELL_BUILDING)
#    define FETCHWELL_API __declspec(dllexport)
#  else
#    define FETCHWELL_API __declspec(dllimport)
#  endif
#else
#  define FETCHWELL_CALL
#  define FETCHWELL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Completion callback, called at most once per request on the worker thread.
 * code: 0 for HTTP 200/206, the HTTP status for any other status, libcurl's
 * error code when the transfer failed, 301 with data NULL when no data came
 * for more than 60 seconds. data is the body followed by a NUL byte (size does
 * not count the NUL) and is valid only during the call. */
typedef void (FETCHWELL_CALL *RequestCallback)(int id, int code, const char* data, int size,
                                               int user_data);

/* Makes a request for the url_length bytes at url; returns its id (1, 2, 3...,
 * never reused) or 0 when the library could not make one. */
FETCHWELL_API int FETCHWELL_CALL create_request(const char* url, int url_length);
/* Queues the request for the worker. The body and cookie are read when the
 * worker picks it up; they must not change afterwards. */
FETCHWELL_API int FETCHWELL_CALL start_request(int id);
/* Marks the request cancelled: it is not started, or a running transfer is
 * aborted at its next data chunk, without a callback. A running transfer that
 * receives nothing more is ended by the 60-second silence rule, which calls
 * back with 301 even when it was cancelled. */
FETCHWELL_API int FETCHWELL_CALL cancel_request(int id);
/* Copies length bytes as the POST body; libcurl sends them up to the first NUL.
 * An empty body means GET. */
FETCHWELL_API int FETCHWELL_CALL set_post_data(int id, const char* data, int length);
/* Copies length bytes as the value of the Cookie header. */
FETCHWELL_API int FETCHWELL_CALL set_cookie(int id, const char* cookie, int length);
/* Stores 32 bits that are handed back to the callback unchanged. */
FETCHWELL_API int FETCHWELL_CALL set_user_data(int id, int user_data);
/* Stores the completion callback; NULL means the request ends silently. */
FETCHWELL_API int FETCHWELL_CALL set_call_back(int id, RequestCallback callback);

#ifdef __cplusplus
}
#endif

#endif /* FETCHWELL_H */
