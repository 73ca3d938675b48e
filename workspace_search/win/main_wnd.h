#pragma once
// The search window: a single search box that unfolds into six category
// lists while the user types. Keystrokes become searches through a 500 ms
// timer; answers arrive as request-done messages.
#include <array>
#include <memory>
#include <string>

#include "core/results.h"
#include "core/search_logic.h"
#include "skinkit/win/skinkit.h"
#include "win/controllers.h"

namespace findwell {

class CMainWnd : public skinkit::WindowImplBase {
 public:
  CMainWnd();
  ~CMainWnd() override;

  // The window of the dialog thread, created hidden-free at (0,0) and resized
  // by the skin; null on failure.
  HWND CreateDialogWindow();

  // ---- operations offered to the controllers --------------------------------
  // The one place the busy display changes. Busy: the current list is
  // emptied and shows the searching picture, with the searching label. Not
  // busy: no list shows a picture and the label is hidden.
  void SetBusy(bool busy);
  // The list of the category selected at this moment.
  skinkit::List* CurrentList() const;
  // After an answer: the empty picture on the current list when it has no rows.
  void UpdateEmptyPicture();
  int AddHeaderRow(const char* text_utf8);
  int AddMemberRow(const MemberResult& r);
  int AddTaskRow(const TaskResult& r);
  int AddCalendarRow(const CalendarResult& r);
  int AddNoteRow(const std::string& title);
  int AddNewsRow(const NewsResult& r);
  int AddFileRow(const FileResult& r);

  // ---- skin kit hooks -------------------------------------------------------
  const wchar_t* GetWindowClassName() const override { return L"MainWnd"; }
  std::wstring GetSkinFile() override { return L"skin.xml"; }
  void InitWindow() override;
  void Notify(skinkit::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  skinkit::Control* CreateControl(const wchar_t* className) override;
  void OnFinalMessage(HWND hwnd) override;

  static constexpr UINT_PTR kSearchTimerId = 1;

 protected:
  LRESULT OnSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

 private:
  void FindControls();
  std::wstring CurrentText() const;
  skinkit::Edit* CurrentEdit() const;
  void OnTextChanged();
  void OnTimerTick();
  void Expand();
  void Collapse();
  void SetEditText(skinkit::Edit* edit, const std::wstring& text);
  bool TipFits(const std::wstring& text) const;
  void UpdateTips(const std::wstring& text);
  void SelectCategory(int index);
  // Selects a row of a list and gives the list the focus.
  void SelectRow(skinkit::List* list, int index);
  void OnCategorySelected(skinkit::Control* sender);
  void LoadMore(skinkit::Control* sender);
  bool OnKeyDown(WPARAM key);
  bool EditHasFocus() const;
  void HandleNotify(skinkit::TNotifyUI& msg);
  void OnItemChosen(skinkit::Control* row);
  void OnReturn();
  template <class Row>
  Row* AppendRow(int category, const char* templ);

  skinkit::Control* m_miniBox = nullptr;
  skinkit::Control* m_box = nullptr;
  skinkit::Edit* m_miniEdit = nullptr;
  skinkit::Edit* m_edit = nullptr;
  skinkit::TabLayout* m_tab = nullptr;
  skinkit::Label* m_searching = nullptr;
  skinkit::Label* m_tips = nullptr;
  std::array<skinkit::Option*, 6> m_options{};
  std::array<skinkit::List*, 6> m_lists{};
  std::array<std::unique_ptr<CCategoryController>, 6> m_controllers;

  PendingKeyword m_pending;
  bool m_expanded = false;
  int m_category = 0;
  bool m_suppressNextSelection = false;
  bool m_settingText = false;  // our own SetText raises no text change
};

}  // namespace findwell
