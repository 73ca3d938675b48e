#pragma once
// The result rows: one list container element per category, built from the
// row templates of the skin. Each looks its controls up when the kit
// initialises it, keeps what the click logic needs, and recolours its labels
// when selected.
#include <cstdint>
#include <string>

#include "skinkit/win/skinkit.h"
#include "win/face_manager.h"

namespace findwell {

class CMainWnd;

// Shared by the rows: label lookup and the title/secondary recolouring.
class CResultRowUI : public skinkit::ListContainerElement {
 public:
  skinkit::Label* LabelNamed(const wchar_t* name);
  skinkit::Control* ControlNamed(const wchar_t* name);
  bool Select(bool select = true, bool sendNotify = true) override;
  virtual bool IsHeader() const { return false; }

 protected:
  // Applies the row's colours for the selection state.
  virtual void ApplySelectionColours(bool selected) {}
  void Colour(const wchar_t* name, unsigned argb);
};

class CMemberHeaderListContainerElementUI : public CResultRowUI {
 public:
  bool IsHeader() const override { return true; }
  // Headers are not choosable.
  bool Select(bool select = true, bool sendNotify = true) override { return false; }
};

class CMemberListContainerElementUI : public CResultRowUI, public CFaceManager::RequestFaceObserver {
 public:
  CMemberListContainerElementUI();
  ~CMemberListContainerElementUI() override;
  void SetOwnerWindow(CMainWnd* owner) { owner_ = owner; }
  // The organisation avatar beside the row (none for the current group).
  void SetGroup(int64_t group_id);
  // The row's own face: from the cache, else downloaded.
  void SetFace(const std::string& face_url);
  void OnFaceReady(bool success, const std::string& path, int64_t group_id, int64_t user_id,
                   const std::string& tid) override;

  int64_t group_id = 0;
  int64_t user_id = 0;
  std::string tid;
  bool cross_company = false;

 protected:
  void ApplySelectionColours(bool selected) override;

 private:
  CMainWnd* owner_ = nullptr;
};

class CTaskListContainerElementUI : public CResultRowUI {
 public:
  int64_t group_id = 0, manage_uid = 0, sch_id = 0;
  int scd_type = 0, status = 0, level = 0;

 protected:
  void ApplySelectionColours(bool selected) override;
};

class CCalendarListContainerElementUI : public CResultRowUI {
 public:
  CMainWnd* owner = nullptr;
  int64_t group_id = 0, user_id = 0, start_time = 0, cal_id = 0;
  bool multi = false;

 protected:
  void ApplySelectionColours(bool selected) override;
};

class CNoteListContainerElementUI : public CResultRowUI {
 protected:
  void ApplySelectionColours(bool selected) override;
};

class CNewsListContainerElementUI : public CResultRowUI {
 public:
  int64_t group_id = 0, user_id = 0, news_id = 0;

 protected:
  void ApplySelectionColours(bool selected) override;
};

class CFileListContainerElementUI : public CResultRowUI {
 public:
  bool folder = false;
  int64_t grid = 0, size = 0, group_id = 0, uid = 0;
  std::string fid, pid;

 protected:
  void ApplySelectionColours(bool selected) override;
};

// The row class for a custom element name of the templates, or null.
skinkit::Control* CreateRowControl(const wchar_t* element_name);

}  // namespace findwell
