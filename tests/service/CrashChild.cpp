// A program that crashes on purpose, for the crash handler's tests. Its program folder is
// the one the test names in ZELO_CRASH_FOLDER.
//   crash_child crash          access violation under the crash filter
//   crash_child occupied       the same with every dump name of the next seconds taken
//   crash_child reenter        the filter entered again while it is handling (from a
//                              vectored handler on the faulting thread); exit code 0 when
//                              the second entry returned at once and wrote nothing
//   crash_child /crashreport NAME   the crash-report run the filter starts; writes
//                              "report.done" (and "feedback.txt" with what the feedback
//                              dialog would get) into the folder, or nothing when
//                              ZELO_CRASH_NO_REPORT is set
#include "platform/Win32.h"

#include <cstdio>
#include <string>

#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"
#include "service/CrashHandler.h"
#include "service/CrashReportMode.h"
#include "service/DumpList.h"
#include "service/QRN.h"

namespace {

CStringW Environment(const wchar_t* name)
{
    wchar_t szValue[1024] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, szValue, 1024);
    return n > 0 && n < 1024 ? CStringW(szValue) : CStringW();
}

void WriteText(const CStringW& path, const std::string& text)
{
    const HANDLE hFile = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    DWORD n = 0;
    ::WriteFile(hFile, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    ::CloseHandle(hFile);
}

void RecordFeedback(const CStringW& productCode, const CStringW& md5, const CStringW& tail)
{
    WriteText(g_strProgramFolder + L"\\feedback.txt",
              CTextCodec::ToUtf8(productCode + L"\n" + md5 + L"\n" + tail));
}

void SetUpProcess()
{
    g_strProgramFolder = Environment(L"ZELO_CRASH_FOLDER");
    g_strHardwareId = L"0A1B2C3D4E5F";
    CrashInfo info;
    info.strOs = "Windows 10 x64";
    info.strCpu = "Test CPU";
    info.strMemory = "8192 MB";
    info.strScreen = "1920 * 1080";
    info.strAppVersion = "19";
    info.strQuoteVersion = "3.2.1";
    info.strTradeVersion = "";
    SetCrashInfo(info);
    QRN::CInfoLock lock;
    QRN::g_qrnInfo.account = Environment(L"ZELO_CRASH_ACCOUNT");
}

int g_nReentryResult = 3;

LONG CALLBACK ReenterOnFault(EXCEPTION_POINTERS* pInfo)
{
    if (pInfo->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    // First entry: writes the dump; then, with that dump gone, a second entry on the same
    // thread must return at once and write nothing.
    OnCrash(pInfo);
    WIN32_FIND_DATAW data {};
    const CStringW pattern = g_strProgramFolder + L"\\SYS\\DMP\\*.dmp";
    HANDLE hFind = ::FindFirstFileW(pattern, &data);
    if (hFind == INVALID_HANDLE_VALUE)
        ::ExitProcess(2);
    const CStringW first = g_strProgramFolder + L"\\SYS\\DMP\\" + data.cFileName;
    ::FindClose(hFind);
    ::DeleteFileW(first);
    const LONG nSecond = OnCrash(pInfo);
    hFind = ::FindFirstFileW(pattern, &data);
    const bool bWroteAgain = hFind != INVALID_HANDLE_VALUE;
    if (hFind != INVALID_HANDLE_VALUE)
        ::FindClose(hFind);
    g_nReentryResult = nSecond == EXCEPTION_EXECUTE_HANDLER && !bWroteAgain ? 0 : 1;
    std::fflush(stdout);
    ::ExitProcess(static_cast<UINT>(g_nReentryResult));
    return EXCEPTION_CONTINUE_SEARCH;
}

void Fault()
{
    volatile int* pNowhere = nullptr;
    *pNowhere = 42;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    SetUpProcess();
    const CStringW reportName = FindCrashReportSwitch(::GetCommandLineW());
    if (!reportName.IsEmpty())
    {
        if (!Environment(L"ZELO_CRASH_NO_REPORT").IsEmpty())
            return 0;
        const int nResult = RunCrashReportMode(reportName, &RecordFeedback);
        WriteText(g_strProgramFolder + L"\\report.done", std::to_string(nResult));
        return nResult;
    }
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"crash")
    {
        ::SetUnhandledExceptionFilter(&OnCrash);
        Fault();
        return 5;  // never reached
    }
    if (mode == L"occupied")
    {
        // Every name the dump can take in the next seconds is taken already.
        const CStringW folder = g_strProgramFolder + L"\\SYS\\DMP";
        ::CreateDirectoryW(g_strProgramFolder + L"\\SYS", nullptr);
        ::CreateDirectoryW(folder, nullptr);
        FILETIME now {};
        ::GetSystemTimeAsFileTime(&now);
        for (int i = 0; i < 5; ++i)
        {
            ULARGE_INTEGER t {};
            t.LowPart = now.dwLowDateTime;
            t.HighPart = now.dwHighDateTime;
            t.QuadPart += static_cast<ULONGLONG>(i) * 10000000ULL;
            FILETIME utc { t.LowPart, t.HighPart }, local {};
            ::FileTimeToLocalFileTime(&utc, &local);
            SYSTEMTIME st {};
            ::FileTimeToSystemTime(&local, &st);
            CStringW name;
            name.Format(L"%s\\%04d%02d%02d_%02d%02d%02d.dmp", folder.GetString(), st.wYear, st.wMonth, st.wDay,
                        st.wHour, st.wMinute, st.wSecond);
            WriteText(name, "occupied");
        }
        ::SetUnhandledExceptionFilter(&OnCrash);
        Fault();
        return 5;
    }
    if (mode == L"reenter")
    {
        ::AddVectoredExceptionHandler(1, &ReenterOnFault);
        Fault();
        return 6;
    }
    return 7;
}
