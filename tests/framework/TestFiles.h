#pragma once
#include "platform/Win32.h"
#include <string>
#include <vector>

// Small file helpers for fixtures the tests write themselves.
namespace TestFiles
{
std::wstring ProgramFolder();                       // with a trailing backslash
std::wstring MakeScratchFolder(const std::wstring& strName);   // under the program folder, emptied
void RemoveTree(const std::wstring& strFolder);
void WriteFile(const std::wstring& strPath, const std::string& strData);
void WriteFile(const std::wstring& strPath, const std::vector<uint8_t>& data);
std::string ReadFile(const std::wstring& strPath);
bool Exists(const std::wstring& strPath);
std::vector<std::wstring> ListFiles(const std::wstring& strPattern);
}
