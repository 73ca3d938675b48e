#pragma once
// Windows version classes: a coarse ordering of releases the repairs ask about.

namespace fixbrowser {

// 0: up to 2000, 1: XP, 2: XP x64/2003, 3: Vista, 4: 7, 5: 8, 6: 8.1 and
// other 6.x, 7: 10, 8: any later or unknown major.
int VersionClassOf(unsigned major, unsigned minor);

// Windows 8 and later have no Start-menu pin verb we could use.
constexpr int kVersionClassWin8 = 5;

}  // namespace fixbrowser
