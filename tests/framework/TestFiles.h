#pragma once
#include "platform/Win32.h"
#include <string>
#include <vector>

// Small file helpers for fixtures the tests write themselves.
namespace TestFiles
{
std::wstring ProgramFolder();                       // with a trailing backslash
// The test program's file name without its folder and extension: what makes a folder,
// a name or an id of a fixture this program's own beside programs that run at the same time.
std::wstring ProgramName();
// A Unix path the harness hands over (a build folder, an environment value) as this
// program sees it under Wine: the root is drive Z:.
std::wstring FromHostPath(const std::string& strUnixPath);
// The tests' copy of the build's staged program folder (from ZELO_STAGE), empty when the
// harness set none. A test may write there: the copy is made afresh for each run, and the
// stage a user starts stays as the build made it.
std::wstring StageFolder();
// The one folder of every test program's pictures, tests-bin\screens (with no trailing
// backslash); made when missing.
std::wstring ScreensFolder();
std::wstring MakeScratchFolder(const std::wstring& strName);   // under the program folder, emptied
void RemoveTree(const std::wstring& strFolder);
void WriteFile(const std::wstring& strPath, const std::string& strData);
void WriteFile(const std::wstring& strPath, const std::vector<uint8_t>& data);
std::string ReadFile(const std::wstring& strPath);
bool Exists(const std::wstring& strPath);
std::vector<std::wstring> ListFiles(const std::wstring& strPattern);
}
