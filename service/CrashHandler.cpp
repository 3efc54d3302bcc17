#include "service/CrashHandler.h"

#include <cstdio>
#include <mutex>

#include "service/ClientGlobals.h"
#include "service/CrashReport.h"
#include "service/DumpList.h"

CStringW g_strNtdllModule;
const wchar_t kCrashReportSwitch[] = L"/crashreport";

namespace {

// A fault on another thread while the first is being handled waits at most this long
// for the dump before the process ends.
const DWORD kOtherThreadWaitMs = 60000;

volatile LONG g_nCrashHandled = 0;
volatile LONG g_nCrashDone = 0;
volatile DWORD g_nHandlingThread = 0;

// Recursive: a fault inside SetCrashInfo must not hang the crash path on the same thread.
std::recursive_mutex& CrashInfoMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

CrashInfo& ProcessCrashInfo()
{
    static CrashInfo info;
    return info;
}

// Writes the minidump to "<program folder>\SYS\DMP\<name>"; the file is created only when
// no file of that name exists. The name is written into szName.
bool WriteCrashDump(EXCEPTION_POINTERS* pExceptionInfo, const CStringW& folder, wchar_t (&szName)[32],
                    SYSTEMTIME& now)
{
    ::GetLocalTime(&now);
    swprintf(szName, 32, L"%04d%02d%02d_%02d%02d%02d.dmp", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    const CStringW path = folder + L"\\" + szName;
    std::printf("\nCrash callback function...\n");
    const HANDLE hFile = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    MINIDUMP_EXCEPTION_INFORMATION exception {};
    exception.ThreadId = ::GetCurrentThreadId();
    exception.ExceptionPointers = pExceptionInfo;
    exception.ClientPointers = TRUE;
    MINIDUMP_CALLBACK_INFORMATION callback {};
    callback.CallbackRoutine = &DumpModuleFilter;
    const BOOL bWritten = ::MiniDumpWriteDump(::GetCurrentProcess(), ::GetCurrentProcessId(), hFile,
                                              static_cast<MINIDUMP_TYPE>(MiniDumpScanMemory |
                                                                         MiniDumpWithIndirectlyReferencedMemory),
                                              pExceptionInfo ? &exception : nullptr, nullptr, &callback);
    ::CloseHandle(hFile);
    if (!bWritten)
        ::DeleteFileW(path);
    return bWritten != FALSE;
}

// Adds the dump to the list with "state" false, so that a report that never happens is
// made up for at the next start.
void RecordDump(const CStringW& folder, const wchar_t* pszName, const SYSTEMTIME& now)
{
    CStringW md5;
    if (!Md5OfFile(folder + L"\\" + pszName, md5))
        return;
    DumpRecord record;
    record.md5 = CStringA(md5);
    record.product = CStringA(GetProductCode());
    record.mac = CStringA(g_strHardwareId);
    record.info = GetCrashInfo();
    char szDate[16] = {};
    std::snprintf(szDate, sizeof(szDate), "%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    CDumpListLock lock;
    LoadDumpList();
    AddDumpListEntry(record, CStringA(pszName), szDate);
    SaveDumpList();
}

// The program itself, started with "/crashreport <name>" from the program folder. A
// crash-report run that faults keeps its dump for the next start instead, so that a report
// that always fails cannot start reports without end.
void StartCrashReporter(const wchar_t* pszName)
{
    const wchar_t* pszCommandLine = ::GetCommandLineW();
    if (pszCommandLine && wcsstr(pszCommandLine, kCrashReportSwitch))
        return;
    wchar_t szProgram[MAX_PATH] = {};
    const DWORD nLength = ::GetModuleFileNameW(nullptr, szProgram, MAX_PATH);
    if (nLength == 0 || nLength >= MAX_PATH)
        return;
    CStringW commandLine;
    commandLine.Format(L"\"%s\" %s %s", szProgram, kCrashReportSwitch, pszName);
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    std::wstring buffer(commandLine.GetString());
    if (::CreateProcessW(szProgram, &buffer[0], nullptr, nullptr, FALSE, 0, nullptr,
                         g_strProgramFolder.IsEmpty() ? nullptr : g_strProgramFolder.GetString(), &startup, &process))
    {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
}

} // namespace

LONG WINAPI OnCrash(EXCEPTION_POINTERS* pExceptionInfo)
{
    // The flag is set before anything else, so that a fault inside the handling cannot
    // come back in.
    if (::InterlockedCompareExchange(&g_nCrashHandled, 1, 0) != 0)
    {
        if (g_nHandlingThread != ::GetCurrentThreadId())
        {
            // Another thread is writing the dump: returning now would end the process
            // under it.
            for (DWORD nWaited = 0; g_nCrashDone == 0 && nWaited < kOtherThreadWaitMs; nWaited += 50)
                ::Sleep(50);
        }
        return EXCEPTION_EXECUTE_HANDLER;
    }
    g_nHandlingThread = ::GetCurrentThreadId();

    const CStringW folder = GetDumpFolder();
    wchar_t szName[32] = {};
    SYSTEMTIME now {};
    if (WriteCrashDump(pExceptionInfo, folder, szName, now))
    {
        std::printf("%ls\n", (folder + L"\\" + szName).GetString());
        RecordDump(folder, szName, now);
        StartCrashReporter(szName);
    }
    ::InterlockedExchange(&g_nCrashDone, 1);
    return EXCEPTION_EXECUTE_HANDLER;
}

void SetCrashInfo(const CrashInfo& info)
{
    std::lock_guard<std::recursive_mutex> lock(CrashInfoMutex());
    ProcessCrashInfo() = info;
}

CrashInfo GetCrashInfo()
{
    std::lock_guard<std::recursive_mutex> lock(CrashInfoMutex());
    return ProcessCrashInfo();
}

BOOL CALLBACK DumpModuleFilter(PVOID /*pParam*/, const PMINIDUMP_CALLBACK_INPUT pInput,
                               PMINIDUMP_CALLBACK_OUTPUT pOutput)
{
    if (pInput == nullptr || pOutput == nullptr)
        return FALSE;
    switch (pInput->CallbackType)
    {
    case ModuleCallback:
        if (!(pOutput->ModuleWriteFlags & ModuleReferencedByMemory))
        {
            std::printf("Excluding module: %ls \n", pInput->Module.FullPath ? pInput->Module.FullPath : L"");
            pOutput->ModuleWriteFlags &= ~ModuleWriteModule;
        }
        return TRUE;
    case ThreadCallback:
    case ThreadExCallback:
    case IncludeThreadCallback:
    case IncludeModuleCallback:
        return TRUE;
    default:
        return FALSE;
    }
}
