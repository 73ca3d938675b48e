// ZenqoFixBrowser: repairs the browser installation of the current user.
#include <windows.h>

#include "win/main_frame.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return fixbrowser::RunFixBrowser(instance); }
