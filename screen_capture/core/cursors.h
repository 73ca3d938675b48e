#pragma once
// The cursor table (index -> the library's cursor resource) and the cursor
// choices of the capture window.
namespace zc::core {

constexpr int kCursorTableSize = 14;
constexpr int kCursorIndexMove = 8;
constexpr int kCursorIndexSystemArrow = 9;
constexpr int kCursorIndexCross = 10;
constexpr int kCursorIndexMosaicBig = 11;
constexpr int kCursorIndexMosaicMiddle = 12;
constexpr int kCursorIndexMosaicSmall = 13;
constexpr int kCursorResourceDefault = 132;  // the capture window's class cursor

// Cursor resource of a table index; 0 for index 9 (the system arrow) and for
// indices outside the table.
int CursorResource(int index);

// Custom cursor index of the mosaic tool at a size (6 big -> 11, 2 middle ->
// 12, 1 small -> 13); 0 for other sizes.
int MosaicCursorIndex(int size);

// The capture window's cursor, in order of precedence.
enum class CaptureCursor {
  kElementTracker,  // the selected element's tracker set one: keep it
  kHand,            // an element lies under the pointer: the system hand
  kSelection,       // the selection tracker's table entry
  kDefault,         // the library's cursor 132
};
// `selectionIndex` is CRectTracker::CursorIndex of the selection (-1: none).
CaptureCursor ChooseCaptureCursor(bool elementTrackerSetCursor, bool elementUnderPointer,
                                  int selectionIndex, bool rubberBand, bool hasSelection);

}  // namespace zc::core
