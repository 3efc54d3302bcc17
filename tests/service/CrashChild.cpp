// A program that crashes on purpose, for the crash handler's tests. Its program folder is
// the one the test names in ZELO_CRASH_FOLDER.
//   crash_child crash          access violation under the crash filter
//   crash_child heaplocked     the same while another thread holds the C runtime's heap
//                              locked, as a thread that faulted inside malloc leaves it
//   crash_child occupied       the same with every dump name of the next seconds taken
//   crash_child reenter        the filter entered again while it is handling (from a
//                              vectored handler on the faulting thread); exit code 0 when
//                              the second entry returned at once and wrote nothing
//   crash_child /crashreport NAME /crashcontext TEXT   the crash-report run the filter
//                              starts. It knows only the folder and the machine's id: the
//                              crashed run's description and account come with the command
//                              line. It writes "report.done" (and "feedback.txt" with what
//                              the feedback dialog would get) into the folder. With
//                              ZELO_CRASH_REPORT=record it only lists the dump; with
//                              ZELO_CRASH_REPORT=none it does nothing.
#include "platform/Win32.h"

#include <malloc.h>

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

// The test waits for the file to appear and then reads it: the file appears whole, under
// its name only once its text is written.
void WriteText(const CStringW& path, const std::string& text)
{
    const CStringW part = path + L".part";
    const HANDLE hFile = ::CreateFileW(part, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    DWORD n = 0;
    const BOOL bWritten = ::WriteFile(hFile, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    ::CloseHandle(hFile);
    if (!bWritten || !::MoveFileExW(part, path, MOVEFILE_REPLACE_EXISTING))
        ::DeleteFileW(part);
}

void RecordFeedback(const CStringW& productCode, const CStringW& md5, const CStringW& tail)
{
    WriteText(g_strProgramFolder + L"\\feedback.txt",
              CTextCodec::ToUtf8(productCode + L"\n" + md5 + L"\n" + tail));
}

// What every run knows: its folder and the machine's id.
void SetUpFolder()
{
    g_strProgramFolder = Environment(L"ZELO_CRASH_FOLDER");
    g_strHardwareId = L"0A1B2C3D4E5F";
}

// The crashing run's description and account, as the program sets them at start and login.
void SetUpCrashingRun()
{
    CrashInfo info;
    info.strOs = "Windows 10 x64";
    info.strCpu = "Test CPU";
    info.strMemory = "8192 MB";
    info.strScreen = "1920 * 1080";
    info.strAppVersion = "19";
    info.strQuoteVersion = "3.2.1";
    info.strTradeVersion = "";
    SetCrashInfo(info);
    const CStringW account = Environment(L"ZELO_CRASH_ACCOUNT");
    {
        QRN::CInfoLock lock;
        QRN::g_qrnInfo.account = account;
    }
    SetCrashAccount(account);
}

// Waits (bounded) until the dump list names a dump: the reporter run started by the
// filter has recorded it.
bool WaitForListedDump()
{
    for (int i = 0; i < 1200; ++i)
    {
        {
            CDumpListLock lock;
            if (LoadDumpList() && !GetDumpListEntries().empty())
                return true;
        }
        ::Sleep(50);
    }
    return false;
}

// Holds the C runtime's heap locked until the process ends.
HANDLE g_hHeapLocked = nullptr;

DWORD WINAPI HoldHeapLocked(LPVOID)
{
    ::HeapLock(reinterpret_cast<HANDLE>(_get_heap_handle()));
    ::SetEvent(g_hHeapLocked);
    ::Sleep(INFINITE);
    return 0;
}

int g_nReentryResult = 3;

LONG CALLBACK ReenterOnFault(EXCEPTION_POINTERS* pInfo)
{
    if (pInfo->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    // First entry: writes the dump; then, with that dump gone, a second entry on the same
    // thread must return at once and write nothing.
    OnCrash(pInfo);
    if (!WaitForListedDump())
        ::ExitProcess(4);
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
    SetUpFolder();
    const CStringW commandLine = ::GetCommandLineW();
    const CStringW reportName = FindCrashReportSwitch(commandLine);
    if (!reportName.IsEmpty())
    {
        const CStringW reportMode = Environment(L"ZELO_CRASH_REPORT");
        if (reportMode == L"none")
            return 0;
        if (reportMode == L"record")
            return RecordCrashDump(reportName, FindCrashContextSwitch(commandLine)) ? 0 : 1;
        const int nResult = RunCrashReportMode(reportName, FindCrashContextSwitch(commandLine), &RecordFeedback);
        WriteText(g_strProgramFolder + L"\\report.done", std::to_string(nResult));
        return nResult;
    }
    SetUpCrashingRun();
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"crash")
    {
        ::SetUnhandledExceptionFilter(&OnCrash);
        Fault();
        return 5;  // never reached
    }
    if (mode == L"heaplocked")
    {
        // Everything the C runtime allocates waits for this heap from now on; the filter
        // must not.
        if (reinterpret_cast<HANDLE>(_get_heap_handle()) == ::GetProcessHeap())
            return 8;  // the system's own heap: the dump writer would wait too
        g_hHeapLocked = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ::CreateThread(nullptr, 0, &HoldHeapLocked, nullptr, 0, nullptr);
        ::WaitForSingleObject(g_hHeapLocked, INFINITE);
        ::SetUnhandledExceptionFilter(&OnCrash);
        Fault();
        return 5;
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
