/*
 * Maps a major and minor version to the classes listed in windows_version.h; e.g. 6.1 gives 4.
 */
#include "windows_version.h"

namespace fixbrowser {

int VersionClassOf(unsigned major, unsigned minor) {
  if (major < 5 || (major == 5 && minor == 0)) return 0;
  if (major == 5) return minor == 1 ? 1 : 2;
  if (major == 6) {
    switch (minor) {
      case 0: return 3;
      case 1: return 4;
      case 2: return 5;
      default: return 6;
    }
  }
  if (major == 10) return 7;
  return 8;
}

}  // namespace fixbrowser
