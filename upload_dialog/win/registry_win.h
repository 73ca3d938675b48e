// The remembered location of the last upload (per user).
#pragma once

#include <string>

namespace picker {

// The stored path, or empty when the key or value is missing, not a string,
// or longer than the 520-byte buffer holds whole.
std::wstring ReadRememberedLocation();
// Stores the path; failures are ignored (the next dialog opens on the desktop).
void WriteRememberedLocation(const std::wstring& path);

}  // namespace picker
