#pragma once
// The skin kit: windows drawn entirely from XML layouts kept in a zip package
// (a "ZIPRES" resource of the module, a zip in memory, or a folder during
// development). Include this one header to use it.
//
//   class MainFrame : public skinkit::WindowImplBase {
//     const wchar_t* GetWindowClassName() const override { return L"MyWnd"; }
//     std::wstring GetSkinFile() override { return L"main.xml"; }
//     skinkit::ResourceType GetResourceType() const override { return skinkit::ResourceType::ZipResource; }
//     int GetResourceID() const override { return 101; }
//     void InitWindow() override { m_btn = m_pm.FindControlAs<skinkit::Button>(L"okBtn"); }
//     void Notify(skinkit::TNotifyUI& msg) override { if (msg.sType == L"click") ... }
//     void OnFinalMessage(HWND) override { delete this; }
//   };
//   skinkit::PaintManager::SetInstance(hInstance);
//   auto* w = new MainFrame; w->Create(nullptr, L"Title", WS_VISIBLE | WS_POPUP, 0);
//   w->CenterWindow(); skinkit::PaintManager::MessageLoop();
#include "skinkit/win/control.h"
#include "skinkit/win/controls.h"
#include "skinkit/win/containers.h"
#include "skinkit/win/package.h"
#include "skinkit/win/paint_manager.h"
#include "skinkit/win/window_base.h"
#include "skinkit/win/menu.h"
