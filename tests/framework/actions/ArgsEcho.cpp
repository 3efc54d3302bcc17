// A program that the "run:" tests start. It writes what it was given to the file named by
// the environment value ARGS_ECHO_FILE, as UTF-16: the whole command line, then each item
// of it as the program's runtime splits it, one to a line. ARGS_ECHO_SLEEP_MS makes it
// wait that long first, so that a test can tell a start that waits from one that does not.
#include "platform/Win32.h"

namespace {

DWORD EnvironmentNumber(LPCWSTR lpszName)
{
    WCHAR szValue[32] = {};
    if (::GetEnvironmentVariableW(lpszName, szValue, 32) == 0)
        return 0;
    return static_cast<DWORD>(_wtoi(szValue));
}

void AppendLine(HANDLE hFile, LPCWSTR lpszText)
{
    DWORD dwWritten = 0;
    ::WriteFile(hFile, lpszText, static_cast<DWORD>(lstrlenW(lpszText) * sizeof(WCHAR)), &dwWritten, nullptr);
    ::WriteFile(hFile, L"\n", sizeof(WCHAR), &dwWritten, nullptr);
}

} // namespace

int main()
{
    WCHAR szFile[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"ARGS_ECHO_FILE", szFile, MAX_PATH) == 0)
        return 2;
    ::Sleep(EnvironmentNumber(L"ARGS_ECHO_SLEEP_MS"));

    // Written beside the file and renamed into place: a reader never sees half of it.
    WCHAR szPartial[MAX_PATH + 8] = {};
    lstrcpyW(szPartial, szFile);
    lstrcatW(szPartial, L".part");
    HANDLE hFile = ::CreateFileW(szPartial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return 3;
    LPCWSTR lpszCommandLine = ::GetCommandLineW();
    AppendLine(hFile, lpszCommandLine);
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(lpszCommandLine, &nArgs);
    for (int i = 0; ppArgs && i < nArgs; ++i)
        AppendLine(hFile, ppArgs[i]);
    ::LocalFree(ppArgs);
    ::CloseHandle(hFile);
    return ::MoveFileExW(szPartial, szFile, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
