/*
 * Maps cursor table indices to resource numbers and mosaic sizes to their cursor indices. It also
 * turns the capture window's state into one of four cursor choices, checked in a fixed order.
 */
#include "core/cursors.h"

#include "core/toolbar_model.h"

namespace zc::core {

int CursorResource(int index) {
  static const int kTable[kCursorTableSize] = {135, 134, 135, 134, 137, 136, 137, 136, 133, 0, 102, 151, 152, 153};
  return (index < 0 || index >= kCursorTableSize) ? 0 : kTable[index];
}

int MosaicCursorIndex(int size) {
  switch (size) {
    case kSizeBig: return kCursorIndexMosaicBig;
    case kSizeMiddle: return kCursorIndexMosaicMiddle;
    case kSizeSmall: return kCursorIndexMosaicSmall;
    default: return 0;
  }
}

CaptureCursor ChooseCaptureCursor(bool elementTrackerSetCursor, bool elementUnderPointer, int selectionIndex,
                                  bool rubberBand, bool hasSelection) {
  if (elementTrackerSetCursor) return CaptureCursor::kElementTracker;
  if (elementUnderPointer) return CaptureCursor::kHand;
  // The selection cursor needs all three at once: a tracker cursor index, no rubber band being
  // dragged, and an existing selection. Anything else falls through to the default.
  if (selectionIndex >= 0 && !rubberBand && hasSelection) return CaptureCursor::kSelection;
  return CaptureCursor::kDefault;
}

}  // namespace zc::core
