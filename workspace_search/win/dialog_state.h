#pragma once
// Process-wide state shared by the exports and the dialog thread.
#include <windows.h>

#include "findwell.h"

namespace findwell {

// The host's click callback (null until installed); read on the dialog thread.
ItemClickCallback GetItemClickCallback();
// The dialog window is being destroyed (whoever closed it): show_search_dlg
// no longer treats it as the open dialog and queues a new one behind it.
void DialogWindowGone();

}  // namespace findwell
