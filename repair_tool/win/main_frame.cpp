#include "win/main_frame.h"

#include <objbase.h>

#include <memory>
#include <vector>

#include "common/win/scoped.h"
#include "common/win/text_win.h"
#include "win/repairs.h"

namespace fixbrowser {

namespace {

std::wstring W(const char* utf8) { return zq::Utf8ToWide(utf8); }

// What a run hands its worker: a copy, so the worker never reads controls
// of a window that may be gone.
struct RunRecord {
  HWND wnd;
  std::vector<std::size_t> items;
};

DWORD WINAPI RunWorker(void* param) {
  std::unique_ptr<RunRecord> run(static_cast<RunRecord*>(param));
  for (std::size_t index : run->items) RunItem(run->wnd, index);
  if (IsWindow(run->wnd)) PostMessageW(run->wnd, MainFrame::kRunFinishedMessage, 0, 0);
  return 1;
}

}  // namespace

MainFrame::MainFrame() { SetInstallFolder(ReadInstallFolder()); }

MainFrame::~MainFrame() { PostQuitMessage(0); }

HWND MainFrame::CreateMainWindow() {
  HWND hwnd = Create(nullptr, W(kWindowTitle).c_str(),
                     WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, WS_EX_WINDOWEDGE);
  if (!hwnd) return nullptr;
  SetPropW(hwnd, kInstanceProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
  CenterWindow();
  m_shadow.Create(hwnd);
  m_shadow.SetPosition(0, 0);
  m_shadow.SetSize(8);
  m_shadow.SetSharpness(20);
  return hwnd;
}

void MainFrame::InitWindow() {
  SetIcon(103);
  const auto& items = Items();
  for (std::size_t i = 0; i < kItemCount; ++i) {
    m_checks[i] = m_pm.FindControlAs<skinkit::CheckBox>(W(items[i].checkBox));
    m_results[i] = m_pm.FindControlAs<skinkit::Label>(W(items[i].resultLabel));
    m_states[i] = m_pm.FindControlAs<skinkit::AnimatedPicture>(W(items[i].animation));
    if (m_checks[i]) m_checks[i]->SetText(W(items[i].caption));
  }
  m_fixBtn = m_pm.FindControlAs<skinkit::Button>(L"FixBtn");
  m_finishBtn = m_pm.FindControlAs<skinkit::Button>(L"FixFinishBtn");
  m_progress = m_pm.FindControlAs<skinkit::Progress>(L"FixProgress");
  m_topLabel = m_pm.FindControlAs<skinkit::Label>(L"fix_top_label");
  if (m_fixBtn) m_fixBtn->SetText(W(kFixCaption));
  if (m_finishBtn) m_finishBtn->SetText(W(kFinishCaption));
  if (m_topLabel) {
    m_topLabel->SetText(W(kTopLabel));
    m_topLabel->SetTextPadding(RECT{0, 0, 0, 0});
  }
}

bool MainFrame::AnyTicked() const {
  for (auto* check : m_checks)
    if (check && check->IsChecked()) return true;
  return false;
}

void MainFrame::ApplyButtons(const ButtonLook& look) {
  if (m_fixBtn) {
    m_fixBtn->SetEnabled(look.fixEnabled);
    m_fixBtn->SetVisible(look.fixVisible);
    m_fixBtn->SetHotBkColor(look.fixHotBk);
    m_fixBtn->SetDisabledTextColor(look.fixDisabledText);
  }
  if (m_finishBtn) {
    m_finishBtn->SetEnabled(look.finishEnabled);
    m_finishBtn->SetVisible(look.finishVisible);
  }
}

void MainFrame::ApplyRow(std::size_t item, RowState state) {
  skinkit::Label* label = m_results[item];
  if (!label) return;
  const RowLook& look = LookOf(state);
  label->SetText(W(look.text));
  label->SetTextColor(look.textColor);
  label->SetBkImage(W(look.bkImage));
  if (m_states[item]) m_states[item]->SetVisible(look.animationShown);
}

void MainFrame::Notify(skinkit::TNotifyUI& msg) {
  if (!msg.pSender) return;
  const std::wstring& name = msg.pSender->GetName();
  if (msg.sType == L"click") {
    if (name == L"closeBtn" || name == L"FixFinishBtn") {
      Close(1);
    } else if (name == L"FixBtn") {
      StartRun();
    }
  } else if (msg.sType == L"selectchanged") {
    if (m_runState == RunState::kIdle) ApplyButtons(IdleButtons(AnyTicked()));
  }
}

void MainFrame::StartRun() {
  // Only from idle: a second click while running, or a click after the run,
  // starts nothing.
  if (m_runState != RunState::kIdle) return;
  auto run = std::make_unique<RunRecord>();
  run->wnd = m_hwnd;
  for (std::size_t i = 0; i < kItemCount; ++i) {
    const bool ticked = m_checks[i] && m_checks[i]->IsChecked();
    if (m_checks[i]) m_checks[i]->SetEnabled(false);
    if (m_results[i]) m_results[i]->SetVisible(ticked);
    if (ticked) run->items.push_back(i);
  }
  for (std::size_t i = 0; i < kItemCount; ++i) ApplyRow(i, RowState::kNotRepaired);
  // Running from the click on, so no second worker can be started.
  m_runState = RunState::kRunning;
  ApplyButtons(RunButtons(RunState::kRunning));
  RunRecord* raw = run.release();
  // The handle is not kept: the worker reports by messages only.
  const zq::ScopedHandle thread(CreateThread(nullptr, 0, RunWorker, raw, 0, nullptr));
  if (!thread) {
    delete raw;
    m_runState = RunState::kFinished;
    ApplyButtons(RunButtons(RunState::kFinished));
  }
}

LRESULT MainFrame::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (const auto row = DecodeRowMessage(msg)) {
    handled = TRUE;
    ApplyRow(row->item, row->state);
    return 1;
  }
  if (msg == kRunFinishedMessage) {
    handled = TRUE;
    m_runState = RunState::kFinished;
    ApplyButtons(RunButtons(RunState::kFinished));
    return 1;
  }
  handled = FALSE;
  return 0;
}

LRESULT MainFrame::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Escape is claimed here and turned into a close by the shadow's window
  // procedure; Enter is left alone.
  return wParam == VK_ESCAPE ? TRUE : FALSE;
}

void MainFrame::OnFinalMessage(HWND) { delete this; }

int RunFixBrowser(HINSTANCE instance) {
  // The mutex stays open (and owned by nobody) until the process ends.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, MainFrame::kInstanceProperty);
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      if (!GetPropW(w, MainFrame::kInstanceProperty)) continue;
      if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
      if (!IsWindowVisible(w)) ShowWindow(w, SW_SHOW);
      SetForegroundWindow(w);
      return 0;
    }
    // A mutex without a window (a stale or foreign one): start anyway.
  }
  skinkit::PaintManager::SetInstance(instance);
  // A single-threaded apartment that pumps: screen readers in other
  // processes reach the window's accessible objects on this thread.
  const zq::ScopedCom com(COINIT_APARTMENTTHREADED);
  if (FAILED(com.Result())) return 0;
  CWndShadow::Initialize(instance);
  auto* frame = new MainFrame;
  // Not deleted on failure: a window that failed after it was first created
  // has already deleted the object through its final message, and the
  // process ends here anyway.
  if (!frame->CreateMainWindow()) return 0;
  skinkit::PaintManager::MessageLoop();
  return 0;
}

}  // namespace fixbrowser
