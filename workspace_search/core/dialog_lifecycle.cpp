/*
 * Tracks the dialog through kIdle, kStarting, kOpen and kClosing under one mutex. queued_ holds
 * the start a show asked for, and close_pending_ marks a close that came before the window
 * existed. The exports call Show and Close; the dialog thread calls NextDialog, Publish and
 * WindowGone.
 */
#include "core/dialog_lifecycle.h"

namespace findwell {

DialogLifecycle::ShowOutcome DialogLifecycle::Show(const DialogStart& start) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (phase_) {
    case Phase::kOpen:
      // The open dialog is kept and the new start is discarded.
      return {ShowAction::kBringToFront, window_};
    case Phase::kIdle:
      queued_ = start;
      close_pending_ = false;
      phase_ = Phase::kStarting;
      // No window exists yet; the queued start reaches the new thread through NextDialog.
      return {ShowAction::kStartThread, 0};
    case Phase::kStarting:
      // Closed before its window existed: that one goes, this one follows.
      if (close_pending_) queued_ = start;
      return {ShowAction::kNothing, 0};
    case Phase::kClosing:
      queued_ = start;
      return {ShowAction::kNothing, 0};
  }
  return {ShowAction::kNothing, 0};
}

void DialogLifecycle::ThreadNotStarted() {
  std::lock_guard<std::mutex> lock(mutex_);
  phase_ = Phase::kIdle;
  close_pending_ = false;
  queued_.reset();
}

DialogLifecycle::CloseOutcome DialogLifecycle::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Any queued start is dropped, whatever the phase.
  const bool queued = queued_.has_value();
  queued_.reset();
  switch (phase_) {
    case Phase::kOpen: {
      const Window w = window_;
      window_ = 0;
      phase_ = Phase::kClosing;
      return {w, true};
    }
    case Phase::kStarting: {
      // Ended is true for the first close while starting, or when a close cancels a queued start;
      // a repeated close with nothing queued gives false.
      const bool ended = !close_pending_ || queued;
      close_pending_ = true;
      return {0, ended};
    }
    default:
      return {0, queued};
  }
}

std::optional<DialogStart> DialogLifecycle::NextDialog() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<DialogStart> next;
  next.swap(queued_);
  window_ = 0;
  close_pending_ = false;
  // A queued start keeps the same thread running the next dialog; without one the phase becomes
  // kIdle and the thread ends.
  phase_ = next ? Phase::kStarting : Phase::kIdle;
  return next;
}

bool DialogLifecycle::Publish(Window window) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The phase becomes kClosing so that the caller's close runs through WindowGone and NextDialog
  // like any other close.
  if (phase_ != Phase::kStarting || close_pending_) {
    phase_ = Phase::kClosing;
    close_pending_ = false;
    return false;
  }
  phase_ = Phase::kOpen;
  window_ = window;
  return true;
}

void DialogLifecycle::WindowGone() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (phase_ == Phase::kOpen || phase_ == Phase::kStarting) phase_ = Phase::kClosing;
  close_pending_ = false;
  window_ = 0;
}

}  // namespace findwell
