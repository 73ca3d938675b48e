#include <windows.h>

#include "core/preferences_edit.h"

namespace fixbrowser {

// rename() will not overwrite on Windows; MoveFileEx replaces the target in
// one step and, with write-through, only returns once the move is on disk.
bool ReplaceFileWith(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace fixbrowser
