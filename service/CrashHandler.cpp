#include "service/CrashHandler.h"

#include <mutex>

#include "service/ClientGlobals.h"
#include "service/CrashContext.h"

CStringW g_strNtdllModule;
const wchar_t kCrashReportSwitch[] = L"/crashreport";

namespace {

// A fault on another thread while the first is being handled waits at most this long
// for the dump before the process ends.
const DWORD kOtherThreadWaitMs = 60000;
const size_t kCommandChars = 8192;

volatile LONG g_nCrashHandled = 0;
volatile LONG g_nCrashDone = 0;
volatile DWORD g_nHandlingThread = 0;

// What the filter needs besides the time, made while the process is sound.
struct CrashPlan
{
    wchar_t szSysFolder[MAX_PATH];          // "<program folder>\SYS"
    wchar_t szDumpFolder[MAX_PATH];         // "<program folder>\SYS\DMP"
    wchar_t szProgram[MAX_PATH];            // the program file
    wchar_t szWorkFolder[MAX_PATH];         // the program folder, where the reporter starts
    wchar_t szCommandHead[kCommandChars];   // "\"<program>\" /crashreport "
    wchar_t szCommandTail[kCommandChars];   // " /crashcontext <text>"; empty without one
};

// Two plans: a new one is made in the slot the filter does not read, then published.
CrashPlan g_plans[2];
volatile LONG g_nPlan = -1;
// The filter's own buffers: only the one handling thread uses them.
CrashPlan g_fallbackPlan;
wchar_t g_szDumpPath[MAX_PATH];
wchar_t g_szCommandLine[kCommandChars];

// Guards the description, the account and the making of plans. Recursive: a fault inside
// SetCrashInfo must not hang the crash path on the same thread.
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

CStringW& ProcessCrashAccount()
{
    static CStringW account;
    return account;
}

// Text helpers on fixed buffers, for the filter: no allocation, no C runtime.

size_t TextLength(const wchar_t* pszText)
{
    size_t n = 0;
    while (pszText[n] != L'\0')
        ++n;
    return n;
}

// Appends the text when it fits whole, with its terminator; false, buffer unchanged, when not.
bool Append(wchar_t* pszBuffer, size_t nCapacity, const wchar_t* pszText)
{
    const size_t nLength = TextLength(pszBuffer);
    const size_t nAdd = TextLength(pszText);
    if (nLength + nAdd + 1 > nCapacity)
        return false;
    for (size_t i = 0; i <= nAdd; ++i)
        pszBuffer[nLength + i] = pszText[i];
    return true;
}

bool Copy(wchar_t* pszBuffer, size_t nCapacity, const wchar_t* pszText)
{
    pszBuffer[0] = L'\0';
    return Append(pszBuffer, nCapacity, pszText);
}

// The value in decimal, zero-padded to the width.
void AppendNumber(wchar_t* pszBuffer, size_t nCapacity, unsigned nValue, int nWidth)
{
    wchar_t szDigits[12] = {};
    for (int i = nWidth - 1; i >= 0; --i)
    {
        szDigits[i] = static_cast<wchar_t>(L'0' + nValue % 10);
        nValue /= 10;
    }
    Append(pszBuffer, nCapacity, szDigits);
}

bool Contains(const wchar_t* pszText, const wchar_t* pszPart)
{
    const size_t nPart = TextLength(pszPart);
    for (; *pszText != L'\0'; ++pszText)
    {
        size_t i = 0;
        while (i < nPart && pszText[i] == pszPart[i])
            ++i;
        if (i == nPart)
            return true;
    }
    return false;
}

// A progress line on the standard output, past the C runtime's buffers.
void WriteProgress(const wchar_t* pszText)
{
    const HANDLE hOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (hOut == nullptr || hOut == INVALID_HANDLE_VALUE)
        return;
    char szBytes[1024];
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, pszText, -1, szBytes, sizeof(szBytes), nullptr, nullptr);
    DWORD nWritten = 0;
    if (nBytes > 1)
        ::WriteFile(hOut, szBytes, static_cast<DWORD>(nBytes - 1), &nWritten, nullptr);
}

// Fills the plan; false when a path does not fit. No allocation, so the filter may use it.
bool FillPlan(CrashPlan& plan, const wchar_t* pszProgramFolder, const wchar_t* pszProgram, const wchar_t* pszContext)
{
    bool bOk = Copy(plan.szSysFolder, MAX_PATH, pszProgramFolder) && Append(plan.szSysFolder, MAX_PATH, L"\\SYS");
    bOk = bOk && Copy(plan.szDumpFolder, MAX_PATH, plan.szSysFolder) &&
          Append(plan.szDumpFolder, MAX_PATH, L"\\DMP");
    bOk = bOk && Copy(plan.szProgram, MAX_PATH, pszProgram) && Copy(plan.szWorkFolder, MAX_PATH, pszProgramFolder);
    bOk = bOk && Copy(plan.szCommandHead, kCommandChars, L"\"") &&
          Append(plan.szCommandHead, kCommandChars, pszProgram) && Append(plan.szCommandHead, kCommandChars, L"\" ") &&
          Append(plan.szCommandHead, kCommandChars, kCrashReportSwitch) &&
          Append(plan.szCommandHead, kCommandChars, L" ");
    // A context too long for the command line is left out: the dump is reported all the same.
    plan.szCommandTail[0] = L'\0';
    if (bOk && pszContext[0] != L'\0' && Append(plan.szCommandTail, kCommandChars, L" ") &&
        Append(plan.szCommandTail, kCommandChars, kCrashContextSwitch) &&
        Append(plan.szCommandTail, kCommandChars, L" "))
    {
        if (!Append(plan.szCommandTail, kCommandChars, pszContext))
            plan.szCommandTail[0] = L'\0';
    }
    return bOk;
}

// The program file and its folder, into the buffers; false when the name does not fit.
bool ReadProgramFile(wchar_t (&szProgram)[MAX_PATH], wchar_t (&szFolder)[MAX_PATH])
{
    const DWORD nLength = ::GetModuleFileNameW(nullptr, szProgram, MAX_PATH);
    if (nLength == 0 || nLength >= MAX_PATH)
        return false;
    Copy(szFolder, MAX_PATH, szProgram);
    size_t nSlash = 0;
    for (size_t i = 0; szFolder[i] != L'\0'; ++i)
        if (szFolder[i] == L'\\')
            nSlash = i;
    szFolder[nSlash] = L'\0';
    return true;
}

// Makes a plan from the description, the account and the program folder as they are now.
// The caller holds CrashInfoMutex.
void PublishPlan()
{
    wchar_t szProgram[MAX_PATH] = {};
    wchar_t szFolder[MAX_PATH] = {};
    if (!ReadProgramFile(szProgram, szFolder))
        return;
    CrashContext context;
    context.info = ProcessCrashInfo();
    context.account = ProcessCrashAccount();
    const CStringW programFolder = g_strProgramFolder.IsEmpty() ? CStringW(szFolder) : g_strProgramFolder;
    const LONG nSlot = g_nPlan == 0 ? 1 : 0;
    if (FillPlan(g_plans[nSlot], programFolder, szProgram, EncodeCrashContext(context)))
        ::InterlockedExchange(&g_nPlan, nSlot);
}

// The published plan, or one made now from the program file's folder.
const CrashPlan* CurrentPlan()
{
    const LONG nSlot = g_nPlan;
    if (nSlot >= 0)
        return &g_plans[nSlot];
    wchar_t szProgram[MAX_PATH] = {};
    wchar_t szFolder[MAX_PATH] = {};
    if (!ReadProgramFile(szProgram, szFolder) || !FillPlan(g_fallbackPlan, szFolder, szProgram, L""))
        return nullptr;
    return &g_fallbackPlan;
}

// "YYYYMMDD_HHMMSS.dmp" of the local time now, into the buffer (at least 20 characters).
void MakeDumpName(wchar_t* pszName, size_t nCapacity)
{
    SYSTEMTIME now {};
    ::GetLocalTime(&now);
    pszName[0] = L'\0';
    AppendNumber(pszName, nCapacity, now.wYear, 4);
    AppendNumber(pszName, nCapacity, now.wMonth, 2);
    AppendNumber(pszName, nCapacity, now.wDay, 2);
    Append(pszName, nCapacity, L"_");
    AppendNumber(pszName, nCapacity, now.wHour, 2);
    AppendNumber(pszName, nCapacity, now.wMinute, 2);
    AppendNumber(pszName, nCapacity, now.wSecond, 2);
    Append(pszName, nCapacity, L".dmp");
}

// Writes the minidump to the path; the file is created only when no file of that name exists.
bool WriteCrashDump(EXCEPTION_POINTERS* pExceptionInfo, const wchar_t* pszPath)
{
    WriteProgress(L"\nCrash callback function...\n");
    const HANDLE hFile = ::CreateFileW(pszPath, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW,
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
        ::DeleteFileW(pszPath);
    return bWritten != FALSE;
}

// The program itself, started as the crash-report run of the dump. A crash-report run
// that faults starts none, so that a report that always fails cannot start reports without
// end; its dump waits for the next start.
void StartCrashReporter(const CrashPlan& plan, const wchar_t* pszName)
{
    const wchar_t* pszOwnCommand = ::GetCommandLineW();
    if (pszOwnCommand && Contains(pszOwnCommand, kCrashReportSwitch))
        return;
    if (!Copy(g_szCommandLine, kCommandChars, plan.szCommandHead) || !Append(g_szCommandLine, kCommandChars, pszName) ||
        !Append(g_szCommandLine, kCommandChars, plan.szCommandTail))
        return;
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    if (::CreateProcessW(plan.szProgram, g_szCommandLine, nullptr, nullptr, FALSE, 0, nullptr,
                         plan.szWorkFolder[0] != L'\0' ? plan.szWorkFolder : nullptr, &startup, &process))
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

    static wchar_t szName[32];
    const CrashPlan* pPlan = CurrentPlan();
    if (pPlan)
    {
        ::CreateDirectoryW(pPlan->szSysFolder, nullptr);
        ::CreateDirectoryW(pPlan->szDumpFolder, nullptr);
        MakeDumpName(szName, 32);
        if (Copy(g_szDumpPath, MAX_PATH, pPlan->szDumpFolder) && Append(g_szDumpPath, MAX_PATH, L"\\") &&
            Append(g_szDumpPath, MAX_PATH, szName) && WriteCrashDump(pExceptionInfo, g_szDumpPath))
        {
            WriteProgress(g_szDumpPath);
            WriteProgress(L"\n");
            StartCrashReporter(*pPlan, szName);
        }
    }
    ::InterlockedExchange(&g_nCrashDone, 1);
    return EXCEPTION_EXECUTE_HANDLER;
}

void SetCrashInfo(const CrashInfo& info)
{
    std::lock_guard<std::recursive_mutex> lock(CrashInfoMutex());
    ProcessCrashInfo() = info;
    PublishPlan();
}

CrashInfo GetCrashInfo()
{
    std::lock_guard<std::recursive_mutex> lock(CrashInfoMutex());
    return ProcessCrashInfo();
}

void SetCrashAccount(const CStringW& account)
{
    std::lock_guard<std::recursive_mutex> lock(CrashInfoMutex());
    ProcessCrashAccount() = account;
    PublishPlan();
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
            WriteProgress(L"Excluding module: ");
            WriteProgress(pInput->Module.FullPath ? pInput->Module.FullPath : L"");
            WriteProgress(L" \n");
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
