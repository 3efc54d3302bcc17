/*
 * Supplies the benches' clock and scratch space. BenchSeconds reads the performance counter as
 * seconds, and BenchScratchFolder empties and recreates a named folder beside the running
 * executable, using BenchRemoveTree to delete earlier contents depth first.
 */
#include "BenchClock.h"
#include "platform/Win32.h"

double BenchSeconds()
{
    LARGE_INTEGER frequency, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&now);
    // Dividing the raw count by ticks per second gives an absolute reading; only the difference
    // between two calls is meaningful.
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void BenchRemoveTree(const std::wstring& strFolder)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((strFolder + L"\\*").c_str(), &data);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring strName = data.cFileName;
            if (strName == L"." || strName == L"..")
                continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                BenchRemoveTree(strFolder + L"\\" + strName);
            else
                ::DeleteFileW((strFolder + L"\\" + strName).c_str());
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(strFolder.c_str());
}

std::wstring BenchScratchFolder(const std::wstring& strName)
{
    wchar_t szPath[MAX_PATH * 4] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH * 4);
    std::wstring strFolder(szPath);
    // Keeps the path through its last backslash, so C:\b\bench.exe with the name x gives C:\b\x.
    strFolder = strFolder.substr(0, strFolder.find_last_of(L'\\') + 1) + strName;
    BenchRemoveTree(strFolder);
    ::CreateDirectoryW(strFolder.c_str(), nullptr);
    ::CreateDirectoryW((strFolder + L"\\xml").c_str(), nullptr);
    return strFolder + L"\\";
}
