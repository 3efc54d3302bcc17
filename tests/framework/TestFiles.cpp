/*
 * File and folder helpers for tests, built on Windows API calls. They locate the test program, map
 * Unix paths onto drive Z:, make and empty scratch folders, and read, write, check and list files.
 * ProgramFolder and MakeScratchFolder return a trailing backslash and the other folder paths do
 * not. Writes and deletes report no result, and a failed read gives an empty string.
 */
#include "TestFiles.h"
#include <fstream>
#include <iterator>

namespace TestFiles
{

std::wstring ProgramFolder()
{
    wchar_t szPath[MAX_PATH * 4] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH * 4);
    std::wstring strPath(szPath);
    // Everything up to and including the last backslash is kept. With no backslash, npos + 1 wraps
    // to 0 and the result is empty.
    return strPath.substr(0, strPath.find_last_of(L'\\') + 1);
}

std::wstring ProgramName()
{
    wchar_t szPath[MAX_PATH * 4] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH * 4);
    std::wstring strName(szPath);
    // For C:\t\Foo.Tests.exe the name after the last backslash is Foo.Tests.exe, and cutting at
    // the last dot gives Foo.Tests. With no dot, substr up to npos keeps the whole name.
    strName = strName.substr(strName.find_last_of(L'\\') + 1);
    return strName.substr(0, strName.find_last_of(L'.'));
}

namespace {

// Wine shows the Unix root as drive Z:.
std::wstring OnDriveZ(std::wstring strUnixPath)
{
    // Forward slashes become backslashes, so /tmp/a turns into Z:\tmp\a.
    for (wchar_t& ch : strUnixPath) {
        if (ch == L'/')
            ch = L'\\';
    }
    return L"Z:" + strUnixPath;
}

} // namespace

std::wstring FromHostPath(const std::string& strUnixPath)
{
    // The first call measures the UTF-16 length and the second fills a string of exactly that
    // size. An empty input gives length 0, so the result is just Z:.
    const int nLength = ::MultiByteToWideChar(CP_UTF8, 0, strUnixPath.data(), static_cast<int>(strUnixPath.size()),
        nullptr, 0);
    std::wstring strWide(static_cast<size_t>(nLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, strUnixPath.data(), static_cast<int>(strUnixPath.size()), &strWide[0], nLength);
    return OnDriveZ(strWide);
}

std::wstring StageFolder()
{
    wchar_t szValue[MAX_PATH * 4] {};
    const DWORD nLength = ::GetEnvironmentVariableW(L"ZELO_STAGE", szValue, MAX_PATH * 4);
    // GetEnvironmentVariableW returns 0 when the variable is unset, and the needed size when the
    // value does not fit. Both cases give an empty string rather than a cut-off path.
    if (nLength == 0 || nLength >= MAX_PATH * 4)
        return std::wstring();
    return OnDriveZ(szValue);
}

std::wstring ScreensFolder()
{
    // ZELO_TEST_BIN_DIR is a Unix path fixed at build time. The failure of CreateDirectoryW on an
    // existing folder is ignored.
    const std::wstring strFolder = FromHostPath(ZELO_TEST_BIN_DIR) + L"\\screens";
    ::CreateDirectoryW(strFolder.c_str(), nullptr);
    return strFolder;
}

// Deletes depth first. Files lose read-only before deletion, subfolders are emptied by recursion,
// and the folder itself is removed last, once it is empty. A missing folder makes every call fail
// quietly.
void RemoveTree(const std::wstring& strFolder)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((strFolder + L"\\*").c_str(), &data);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring strName = data.cFileName;
            // Skips the entries for the folder itself and its parent, which would otherwise
            // recurse without end.
            if (strName == L"." || strName == L"..")
                continue;
            const std::wstring strPath = strFolder + L"\\" + strName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(strPath);
            else {
                ::SetFileAttributesW(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(strPath.c_str());
            }
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(strFolder.c_str());
}

std::wstring MakeScratchFolder(const std::wstring& strName)
{
    const std::wstring strFolder = ProgramFolder() + strName;
    // Any earlier run's contents are cleared before the folder is recreated, so each call starts
    // from an empty folder.
    RemoveTree(strFolder);
    ::CreateDirectoryW(strFolder.c_str(), nullptr);
    return strFolder + L"\\";
}

static void EnsureParent(const std::wstring& strPath)
{
    // Either slash counts as a separator. With none, there is no parent to make.
    const size_t nSlash = strPath.find_last_of(L"\\/");
    if (nSlash == std::wstring::npos)
        return;
    const std::wstring strParent = strPath.substr(0, nSlash);
    // Recursing upward first makes each missing ancestor exist before its child is created. For
    // a\b\c.txt with neither a nor a\b present, a is made, then a\b.
    if (::GetFileAttributesW(strParent.c_str()) == INVALID_FILE_ATTRIBUTES) {
        EnsureParent(strParent);
        ::CreateDirectoryW(strParent.c_str(), nullptr);
    }
}

void WriteFile(const std::wstring& strPath, const std::string& strData)
{
    EnsureParent(strPath);
    // CREATE_ALWAYS replaces any existing file's contents. No sharing is allowed while the file is
    // open, and nothing tells the caller whether the write happened.
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD nWritten = 0;
    ::WriteFile(hFile, strData.data(), static_cast<DWORD>(strData.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);
}

void WriteFile(const std::wstring& strPath, const std::vector<uint8_t>& data)
{
    // The bytes are copied into a string so both overloads share one write path.
    WriteFile(strPath, std::string(data.begin(), data.end()));
}

std::string ReadFile(const std::wstring& strPath)
{
    // Read and write sharing lets this read a file that another process still has open. A missing
    // file gives an empty string, the same as an empty file.
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return std::string();
    std::string strData;
    char buffer[4096];
    DWORD nRead = 0;
    // Reads 4096-byte chunks until ReadFile fails or returns zero bytes at the end of the file.
    while (::ReadFile(hFile, buffer, sizeof(buffer), &nRead, nullptr) && nRead > 0)
        strData.append(buffer, nRead);
    ::CloseHandle(hFile);
    return strData;
}

bool Exists(const std::wstring& strPath)
{
    return ::GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> ListFiles(const std::wstring& strPattern)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW data;
    // The pattern is a folder plus a wildcard, such as C:\x\*.png. Results are bare names without
    // the folder, and subfolders are left out.
    HANDLE hFind = ::FindFirstFileW(strPattern.c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(data.cFileName);
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
    return files;
}

} // namespace TestFiles
