#include <cstdio>

#include "preferences_edit.h"

namespace fixbrowser {

// rename() replaces an existing target atomically on POSIX systems.
bool ReplaceFileWith(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace fixbrowser
