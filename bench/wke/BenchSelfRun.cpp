#include "BenchSelfRun.h"

#include <cstdio>

std::string BenchRunSelf(const std::wstring& arguments, const std::wstring& outputPath, DWORD boundMs, bool& started,
    bool& ended)
{
    started = ended = false;
    SECURITY_ATTRIBUTES inherit { sizeof(inherit), nullptr, TRUE };
    const HANDLE output = ::CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(szSelf) + L"\" " + arguments;
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process {};
    started = output != INVALID_HANDLE_VALUE && ::CreateProcessW(szSelf, &commandLine[0], nullptr, nullptr, TRUE, 0,
        nullptr, nullptr, &startup, &process);
    if (output != INVALID_HANDLE_VALUE)
        ::CloseHandle(output);
    if (!started)
        return std::string();
    ended = ::WaitForSingleObject(process.hProcess, boundMs) == WAIT_OBJECT_0;
    if (!ended) {
        ::TerminateProcess(process.hProcess, 4);
        ::WaitForSingleObject(process.hProcess, 10000);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    std::string text;
    if (FILE* file = _wfopen(outputPath.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    ::DeleteFileW(outputPath.c_str());
    return text;
}
