#pragma once
// The service addresses in use: the compiled defaults with the environment's
// ZENQO_* variables on top, read again each time a dialog opens.
#include "core/service_settings.h"

namespace findwell {

// Re-reads the environment (dialog start-up).
void RefreshServiceSettings();
// The settings read by the last refresh (the compiled defaults before any).
const ServiceSettings& CurrentSettings();

}  // namespace findwell
