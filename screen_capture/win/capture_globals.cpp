/*
 * Keeps the library's process-wide state: the module handle, the next capture's settings and
 * auto-save choice behind one lock, and the running capture's lock and slot. Each settings
 * accessor takes that lock, so no reader sees a half-written copy.
 */
#include "win/capture_globals.h"

#include "zenqo_capture_access.h"

namespace zc {

HMODULE g_module = nullptr;

namespace {
std::mutex g_settingsLock;
CaptureSettings g_settings;
bool g_autoSave = false;
std::string g_autoSaveFolder;
}  // namespace

// A function-local static is built on first call, with thread-safe initialisation.
std::mutex& LiveLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<LiveCapture>& Live() {
  static std::shared_ptr<LiveCapture> live;
  return live;
}

std::string AccessString() {
  static_assert(sizeof(ZENQO_CAPTURE_ACCESS) == 18, "the access string has 17 characters");
  return ZENQO_CAPTURE_ACCESS;
}

CaptureSettings SettingsNow() {
  std::lock_guard<std::mutex> hold(g_settingsLock);
  return g_settings;
}

void StoreSettings(const CaptureSettings& settings) {
  std::lock_guard<std::mutex> hold(g_settingsLock);
  g_settings = settings;
}

void SetAutoSave(bool on) {
  std::lock_guard<std::mutex> hold(g_settingsLock);
  g_autoSave = on;
}

void SetAutoSaveFolder(std::string ansi) {
  std::lock_guard<std::mutex> hold(g_settingsLock);
  g_autoSaveFolder = std::move(ansi);
}

// Both fields are copied under one lock, so the flag and folder always match.
void FillAutoSave(HostContract& host) {
  std::lock_guard<std::mutex> hold(g_settingsLock);
  host.autoSave = g_autoSave;
  host.autoSaveFolder = g_autoSaveFolder;
}

}  // namespace zc
