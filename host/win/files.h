#pragma once
// Small file and registry helpers of the host's tour.
#include <windows.h>

#include <string>

namespace zqhost {

std::wstring ExeFolder();
std::wstring SpecialFolder(int csidl);
std::wstring TempFolder();
bool Exists(const std::wstring& path);
void MakeDirs(const std::wstring& path);
void RemoveTree(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
int CountFiles(const std::wstring& folder);  // recursively; -1 when the folder is missing
bool SetUserString(const wchar_t* key, const wchar_t* name, const std::wstring& value);

}  // namespace zqhost
