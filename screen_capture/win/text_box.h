#pragma once
// CResizeEdit: the text tool's box, a multi-line system edit owned by the
// capture window that grows with its text inside the selection.
#include <windows.h>

#include <string>
#include <vector>

#include "common/win/scoped.h"
#include "core/elements.h"
#include "core/rect_tracker.h"

namespace zc {

class CResizeEdit : public core::CRectTracker::CRectTrackerListener {
 public:
  CResizeEdit();
  ~CResizeEdit() override;
  HWND hwnd() const { return edit_; }
  bool Shown() const { return edit_ && IsWindowVisible(edit_); }
  // Opens the box at `p` (client coordinates) inside `selection`.
  void Open(POINT p, const core::Rect& selection);
  // Remakes the font at the current text size; a shown box grows and repaints.
  void ApplyFont();
  void Repaint();
  // EN_UPDATE: the box follows its text, never past the selection.
  void GrowToText();
  // Turns the text into a text element (blank text is dropped), then hides
  // and clears the box.
  void Commit(core::ElementList& list, core::ColorRef colour, const core::Rect& selection);
  // Puts a text element back into the box for editing (the caller removes it).
  void ReEdit(const core::CText& text);
  void HideAndClear();

 private:
  static LRESULT CALLBACK HookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Hook(UINT msg, WPARAM wParam, LPARAM lParam);
  void Create(const core::Rect& box);
  void MoveTo(const core::Rect& box);
  core::Rect BoxInClient() const;
  std::vector<std::u16string> ReadLines() const;
  core::Size Minimum() const;

  HWND edit_ = nullptr;
  zq::ScopedFont font_;  // set into the edit, so it outlives it
  WNDPROC oldProc_ = nullptr;
  core::CRectTracker tracker_;
  int boundRight_ = 0, boundBottom_ = 0;
};

}  // namespace zc
