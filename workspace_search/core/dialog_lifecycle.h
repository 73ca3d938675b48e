#pragma once
// Which dialog the host asked for last, and what the exports and the dialog
// thread must do about it. The exports run on any host thread (the dialog's
// own callback included) and must return at once; the dialog thread runs one
// dialog after another. Every transition happens under one lock, here, so any
// order of show and close ends with the dialog the last call asked for.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace findwell {

// What a dialog starts with: the three arguments of show_search_dlg.
struct DialogStart {
  int64_t group_id = 0;
  int64_t user_id = 0;
  std::string cookie;
};

class DialogLifecycle {
 public:
  // A window handle, carried as a number (core knows no windows).
  using Window = uintptr_t;

  enum class ShowAction {
    kBringToFront,  // a dialog is open: bring `window` forward
    kStartThread,   // no dialog thread: start one; it takes the start by NextDialog
    kNothing,       // a dialog is starting, or the start waits for the closing one
  };
  struct ShowOutcome {
    ShowAction action = ShowAction::kNothing;
    Window window = 0;
  };

  // show_search_dlg. A dialog that is open or starting is kept (the new
  // arguments are not used); one that is closing is followed by a new one.
  ShowOutcome Show(const DialogStart& start);
  // The thread asked for by kStartThread could not be started.
  void ThreadNotStarted();
  struct CloseOutcome {
    Window window = 0;    // the open window to close, 0 when none exists yet
    bool ended = false;   // a dialog was open or starting (and is now closing)
  };
  // close_search_dlg. A dialog still starting closes as soon as its window
  // exists; a queued start is dropped.
  CloseOutcome Close();

  // ---- the dialog thread -----------------------------------------------------
  // The dialog to run next, or nothing: the thread then ends (and a later
  // show starts a new one).
  std::optional<DialogStart> NextDialog();
  // The window exists and the account is seeded. True when it is now the open
  // dialog; false when a close came meanwhile: the caller closes it.
  [[nodiscard]] bool Publish(Window window);
  // The dialog's window is being destroyed, whoever closed it.
  void WindowGone();

 private:
  enum class Phase { kIdle, kStarting, kOpen, kClosing };
  std::mutex mutex_;
  Phase phase_ = Phase::kIdle;
  bool close_pending_ = false;  // closed while starting
  Window window_ = 0;           // the published window while kOpen
  std::optional<DialogStart> queued_;
};

}  // namespace findwell
