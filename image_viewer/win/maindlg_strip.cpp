// Maindlg's thumbnail strip, overlay bars, slideshow and tips.
#include "win/maindlg.h"

#include <windows.h>

#include "core/save.h"
#include "core/texts.h"
#include "win/maindlg_util.h"
#include "win/prev_view_item.h"
#include "win/viewer_host.h"

namespace pictoscope::win {

using namespace dlg;

// Gives null until BuildStrip has set m_stripBuilt, for a negative index, and for an item that is
// not a CPrevViewItem, so every loader can simply skip a missing item.
CPrevViewItem* Maindlg::Thumbnail(int index) const {
  if (!m_stripBuilt || !m_pics || index < 0) return nullptr;
  return dynamic_cast<CPrevViewItem*>(m_pics->GetItemAt(index));
}

bool Maindlg::StripVisible() const { return m_strip && m_strip->IsOwnVisible(); }

// Hides both side buttons, the toolbar and the strip, and starts the timer that drives the
// slideshow. While m_slideshow is set, OnMouseMoved only records the cursor, so nothing hidden
// here reappears until StopSlideshow.
void Maindlg::StartSlideshow() {
  SetVisible(m_prev, false);
  SetVisible(m_next, false);
  SetVisible(m_tool, false);
  // Recorded before the strip is hidden, and taken from the preview check box rather than from the
  // strip's visibility, so StopSlideshow brings the strip back only when the user had asked for
  // it.
  m_stripWasShown = m_preview && m_preview->IsChecked();
  SetVisible(m_strip, false);
  SetVisible(m_titlePause, true);
  m_slideshow = true;
  m_hints.slideshowRunning = true;
  ::SetTimer(m_hwnd, kTimerSlideshow, kSlideshowMs, nullptr);
}

// The toolbar always comes back, and the strip only when StartSlideshow recorded it. The side
// buttons stay hidden until a mouse move picks them again.
void Maindlg::StopSlideshow() {
  SetVisible(m_tool, true);
  if (m_stripWasShown) {
    SetVisible(m_strip, true);
    m_stripWasShown = false;
  }
  SetVisible(m_titlePause, false);
  m_slideshow = false;
  m_hints.slideshowRunning = false;
  KillTimer(m_hwnd, kTimerSlideshow);
}

// Each call restarts the hide timer, so the newest tip stays up for the full kTipMs even when it
// replaces one already shown.
void Maindlg::ShowTip(const std::string& text, TipKind kind) {
  KillTimer(m_hwnd, kTimerHideTip);
  SetVisible(m_tip, true);
  if (m_tipImage) m_tipImage->SetBkImage(W(TipIcon(kind)));
  if (m_tipText) m_tipText->SetText(W(text));
  ::SetTimer(m_hwnd, kTimerHideTip, kTipMs, nullptr);
}

// Works in two passes: first an item for every active picture, then the loads. Thumbnail returns
// null until m_stripBuilt is set, so a load made during the first pass would find no item.
void Maindlg::BuildStrip() {
  if (!m_pics) return;
  const int count = static_cast<int>(m_list.activeCount());
  for (int i = 0; i < count; ++i) {
    auto* item = new CPrevViewItem;
    item->SetAccessibleName(W(ThumbnailName(i)));
    if (!m_pics->Add(item)) {
      delete item;
      continue;
    }
    item->SetSelected(i == m_list.current());
  }
  m_stripBuilt = true;
  for (int i = 0; i < count; ++i) {
    // Folder mode reads each file now. Otherwise only records that already hold non-empty preview
    // bytes are shown at once; the rest wait for the requests below.
    if (m_list.folderMode()) {
      LoadThumbnailFile(i);
    } else if (const PictureRecord* r = m_list.At(i); r && r->preview && !r->preview->empty()) {
      LoadThumbnail(i, r->preview->data(), r->preview->size());
    }
  }
  // Requests after the strip exists, so an answer given at once finds its item.
  if (!m_list.folderMode())
    for (int i = 0; i < count; ++i) Request(i, PictureKind::kPreview);
  ::SetTimer(m_hwnd, kTimerScrollStrip, kScrollStripMs, nullptr);
}

// Bytes that DecodesOffThread rejects are loaded here on the viewer thread. Other bytes are copied
// into the queue, because a caller such as LoadThumbnailFile passes a local buffer that ends with
// the call.
void Maindlg::LoadThumbnail(int index, const void* data, size_t size) {
  CPrevViewItem* item = Thumbnail(index);
  if (!item) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (!DecodesOffThread(bytes, size)) {
    item->LoadFromMemory(data, size);
    return;
  }
  // Drops any job still queued for this index, so an item is decoded only from its newest bytes.
  // erase returns the following element, so the loop does not skip one.
  for (auto it = m_thumbQueue.begin(); it != m_thumbQueue.end();)
    it = it->index == index ? m_thumbQueue.erase(it) : it + 1;
  m_thumbQueue.push_back(ThumbnailJob{index, std::vector<std::uint8_t>(bytes, bytes + size)});
  StartNextThumbnail();
}

// An index beyond folderFiles is ignored. A file that cannot be read shows the error image instead
// of being queued.
void Maindlg::LoadThumbnailFile(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_list.folderFiles().size()) return;
  std::string bytes;
  if (!ReadWholeFile(m_list.folderFiles()[index], bytes)) {
    if (auto* item = Thumbnail(index)) item->ShowError();
    return;
  }
  LoadThumbnail(index, bytes.data(), bytes.size());
}

// Decodes one job at a time: m_thumbIndex >= 0 marks a job in flight, and OnThumbnailTick clears
// it before calling here again. The decoder is created on first use.
void Maindlg::StartNextThumbnail() {
  if (m_thumbIndex >= 0 || m_thumbQueue.empty()) return;
  ThumbnailJob job = std::move(m_thumbQueue.front());
  m_thumbQueue.pop_front();
  if (!m_thumbDecoder) m_thumbDecoder = std::make_unique<PictureDecoder>();
  m_thumbJob = m_thumbDecoder->Start(std::move(job.bytes));
  m_thumbIndex = job.index;
  ::SetTimer(m_hwnd, kTimerThumbnails, kThumbnailPollMs, nullptr);
}

// Polls the decoder until its job is no longer kRunning. It then clears m_thumbIndex and stops the
// timer before StartNextThumbnail, which would refuse while the index is set. Any state other than
// kDone with a result shows the error image.
void Maindlg::OnThumbnailTick() {
  if (m_thumbIndex < 0 || !m_thumbDecoder) {
    KillTimer(m_hwnd, kTimerThumbnails);
    return;
  }
  std::unique_ptr<DecodedPicture> decoded;
  const PictureDecoder::State state = m_thumbDecoder->Take(m_thumbJob, &decoded);
  if (state == PictureDecoder::State::kRunning) return;
  const int index = m_thumbIndex;
  m_thumbIndex = -1;
  KillTimer(m_hwnd, kTimerThumbnails);
  if (CPrevViewItem* item = Thumbnail(index)) {
    if (state == PictureDecoder::State::kDone && decoded) item->ShowDecoded(*decoded);
    else item->ShowError();
  }
  decoded.reset();  // the full-size picture is not kept for a thumbnail
  StartNextThumbnail();
}

// Also cancels the decoder's job, so its result is never handed out. The m_hwnd check lets this
// run after the window is gone.
void Maindlg::StopThumbnails() {
  m_thumbQueue.clear();
  m_thumbIndex = -1;
  if (m_thumbDecoder) m_thumbDecoder->Cancel();
  if (m_hwnd) KillTimer(m_hwnd, kTimerThumbnails);
}

void Maindlg::ScrollStripToCurrent() {
  if (!m_stripBuilt || !m_pics || m_pics->GetCount() == 0) return;
  skinkit::Control* current = m_pics->GetItemAt(m_list.current());
  skinkit::Control* first = m_pics->GetItemAt(0);
  if (!current || !first) return;
  const int pos = StripScrollPosition(current->GetPos().left, Width(m_pics), first->GetPos().left);
  m_pics->SetScrollPos(SIZE{pos, 0});
}

// The toolbar's height is taken off only while the strip is shown. For example, an image area 600
// high with an 80-high toolbar leaves 520.
int Maindlg::AvailableImageHeight() const {
  return Height(m_image) - (StripVisible() ? Height(m_tool) : 0);
}

// Repeated moves to the same point are ignored. During a slideshow only the position is kept.
// Otherwise the idle count restarts, and a strip hidden by an earlier move is shown again before
// the band test below.
void Maindlg::OnMouseMoved(POINT client) {
  if (client.x == m_lastCursor.x && client.y == m_lastCursor.y) return;
  m_lastCursor = client;
  if (m_slideshow) return;
  m_idleCount = 0;
  if (m_stripWasShown) {
    SetVisible(m_strip, true);
    m_stripWasShown = false;
  }
  RECT cr;
  GetClientRect(m_hwnd, &cr);
  const int ww = cr.right - cr.left, wh = cr.bottom - cr.top;
  if (m_image) {
    const RECT ir = m_image->GetPos();
    const int bandBottom = ir.bottom - (StripVisible() ? Height(m_tool) : 0);
    // The side buttons are tested only within the image band, which ends above the toolbar while
    // the strip is shown. A change restarts the idle timer, whose tick hides the buttons;
    // kUnchanged stops it instead.
    switch (SideButtonsFor(PointI{client.x, client.y}, ww, ir.top, bandBottom)) {
      case SideButtons::kPrev:
        SetVisible(m_prev, true);
        SetVisible(m_next, false);
        ::SetTimer(m_hwnd, kTimerIdle, kIdleMs, nullptr);
        break;
      case SideButtons::kNext:
        SetVisible(m_prev, false);
        SetVisible(m_next, true);
        ::SetTimer(m_hwnd, kTimerIdle, kIdleMs, nullptr);
        break;
      case SideButtons::kNone:
        SetVisible(m_prev, false);
        SetVisible(m_next, false);
        ::SetTimer(m_hwnd, kTimerIdle, kIdleMs, nullptr);
        break;
      case SideButtons::kUnchanged:
        KillTimer(m_hwnd, kTimerIdle);
        m_idleCount = 0;
        break;
    }
  }
  // Outside the bottom band, or before any picture has arrived, the toolbar is hidden. A visible
  // strip goes too, with m_stripWasShown set so the next move restores it.
  if (m_pictureArrived && InBottomBand(client.y, wh, Dpi(), StripVisible())) {
    SetVisible(m_tool, true);
  } else {
    SetVisible(m_tool, false);
    if (StripVisible()) {
      SetVisible(m_strip, false);
      m_stripWasShown = true;
    }
  }
}

// The side buttons go on every tick. After more than kIdleTicksBeforeHide ticks the toolbar and
// strip also go, unless the cursor rests in the bottom band. Unlike OnMouseMoved, the strip's
// return is tied to the preview check box here.
void Maindlg::OnIdleTick() {
  ++m_idleCount;
  if (m_idleCount > kIdleTicksBeforeHide) {
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(m_hwnd, &cursor);
    RECT cr;
    GetClientRect(m_hwnd, &cr);
    if (!InBottomBand(cursor.y, cr.bottom - cr.top, Dpi(), StripVisible())) {
      SetVisible(m_tool, false);
      if (StripVisible()) {
        SetVisible(m_strip, false);
        m_stripWasShown = m_preview && m_preview->IsChecked();
      }
    }
  }
  SetVisible(m_prev, false);
  SetVisible(m_next, false);
}

}  // namespace pictoscope::win
