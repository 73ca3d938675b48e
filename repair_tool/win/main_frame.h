#pragma once
// The repair window: eleven item rows, FixBtn / FixFinishBtn, and the run
// of the ticked repairs on a worker thread.
#include <windows.h>

#include <array>

#include "core/item_table.h"
#include "skinkit/win/skinkit.h"
#include "win/wnd_shadow.h"

namespace fixbrowser {

class MainFrame : public skinkit::WindowImplBase {
 public:
  MainFrame();
  ~MainFrame() override;  // posts the thread's quit message

  // Creates the window (title, styles), sets the instance property, centres it
  // and attaches the drop shadow. Returns null when the window could not be made.
  HWND CreateMainWindow();

  const wchar_t* GetWindowClassName() const override { return L"REZirIdirevizid"; }
  std::wstring GetSkinFile() override { return L"fixbrowser.xml"; }
  std::wstring GetSkinFolder() override { return L"skin\\"; }
  skinkit::ResourceType GetResourceType() const override { return skinkit::ResourceType::ZipResource; }
  int GetResourceID() const override { return 101; }
  bool IsDpiScaled() const override { return false; }
  void InitWindow() override;
  void Notify(skinkit::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  void OnFinalMessage(HWND hwnd) override;

  // Posted by the worker when the last repair has returned.
  static constexpr UINT kRunFinishedMessage = WM_APP + 0x101;
  // Name and value of the window property a second instance looks for.
  static constexpr const wchar_t* kInstanceProperty = L"ZenqoFixBrowser";

 private:
  void StartRun();
  void ApplyButtons(const ButtonLook& look);
  void ApplyRow(std::size_t item, RowState state);
  bool AnyTicked() const;

  std::array<skinkit::CheckBox*, kItemCount> m_checks{};
  std::array<skinkit::Label*, kItemCount> m_results{};
  std::array<skinkit::AnimatedPicture*, kItemCount> m_states{};
  skinkit::Button* m_fixBtn = nullptr;
  skinkit::Button* m_finishBtn = nullptr;
  skinkit::Progress* m_progress = nullptr;
  skinkit::Label* m_topLabel = nullptr;
  RunState m_runState = RunState::kIdle;
  CWndShadow m_shadow;
};

// The whole program: single instance, COM, window, message loop. Returns 0.
int RunFixBrowser(HINSTANCE instance);

}  // namespace fixbrowser
