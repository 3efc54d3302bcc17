// "run:" and "link:": programs started with their own name first and their parameters as
// written, waits that keep the user-interface thread alive, and links that open only web
// addresses. The shell calls are recorded, so that nothing really opens or asks to elevate.
#include "ActionTestSupport.h"
#include "TestFiles.h"
#include "TestProcesses.h"
#include "platform/CW2A.h"
#include <chrono>
#include <set>

namespace {

// What the shell was asked last.
struct ShellCall
{
    // Counts every call through either hook since the last reset.
    int nCalls { 0 };
    CString strVerb;
    CString strFile;
    CString strParameters;
    // Kept apart from strParameters so a null is told apart from an empty string.
    bool bParametersNull { false };
    bool bFolderNull { false };
    int nShow { 0 };
    ULONG fMask { 0 };
    DWORD cbSize { 0 };
};
// Global because the hooks are plain function pointers with no context.
ShellCall g_shellCall;

HINSTANCE WINAPI RecordShellExecute(HWND, LPCWSTR lpszVerb, LPCWSTR lpszFile, LPCWSTR lpszParameters,
    LPCWSTR lpszFolder, INT nShow)
{
    ++g_shellCall.nCalls;
    g_shellCall.strVerb = lpszVerb;
    g_shellCall.strFile = lpszFile;
    g_shellCall.strParameters = lpszParameters;
    g_shellCall.bParametersNull = lpszParameters == nullptr;
    g_shellCall.bFolderNull = lpszFolder == nullptr;
    g_shellCall.nShow = nShow;
    // Any value above 32 means success to ShellExecute callers.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

BOOL WINAPI RecordShellExecuteEx(SHELLEXECUTEINFOW* pInfo)
{
    ++g_shellCall.nCalls;
    g_shellCall.strVerb = pInfo->lpVerb;
    g_shellCall.strFile = pInfo->lpFile;
    g_shellCall.strParameters = pInfo->lpParameters;
    g_shellCall.nShow = pInfo->nShow;
    g_shellCall.fMask = pInfo->fMask;
    g_shellCall.cbSize = pInfo->cbSize;
    // A null process handle leaves the caller nothing to wait on, even for a trailing '&'.
    pInfo->hProcess = nullptr;   // nothing to wait for
    return TRUE;
}

int g_nTicks = 0;

// The echo programs this process has started and that still run.
std::set<DWORD> RunningEchoPrograms()
{
    // Process ids of this process's running ArgsEcho children, as a set for comparison.
    const std::vector<DWORD> children = TestProcesses::RunningChildren(L"ArgsEcho.exe");
    return std::set<DWORD>(children.begin(), children.end());
}

void EndProgram(DWORD dwProcessId)
{
    // Waits up to 5 s for the ended program, so it no longer holds the echo file.
    if (HANDLE hProcess = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, dwProcessId)) {
        ::TerminateProcess(hProcess, 9);
        ::WaitForSingleObject(hProcess, 5000);
        ::CloseHandle(hProcess);
    }
}

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_nTicks;
}

class RunAction : public ActionTest
{
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // Only shell calls are recorded. A plain run: still starts the real program, which writes
        // here.
        m_strEcho = m_strFolder + L"echo.txt";
        ::SetEnvironmentVariableW(L"ARGS_ECHO_FILE", m_strEcho.c_str());
        ::SetEnvironmentVariableW(L"ARGS_ECHO_SLEEP_MS", nullptr);
        g_shellCall = ShellCall();
        DuiSystem::SetShellExecute(RecordShellExecute, RecordShellExecuteEx);
    }
    void TearDown() override
    {
        // A program started without waiting may still be writing: let it finish first.
        MessagePump::RunUntil([this] { return !::PathFileExistsW((m_strEcho + L".part").c_str()); }, 5000);
        ::SetEnvironmentVariableW(L"ARGS_ECHO_FILE", nullptr);
        ::SetEnvironmentVariableW(L"ARGS_ECHO_SLEEP_MS", nullptr);
        ActionTest::TearDown();
    }

    // The lines that the started program wrote: its command line, then each item of it.
    std::vector<CString> WaitForEcho()
    {
        std::vector<CString> lines;
        // Read until the read succeeds: the file may still be held by its rename a moment
        // after its name appears.
        std::string data;
        // Up to 10 s. An empty read counts as not yet written, so reading repeats until it
        // succeeds.
        if (!MessagePump::RunUntil([this, &data] { data = TestFiles::ReadFile(m_strEcho); return !data.empty(); }, 10000))
            return lines;
        // The bytes are read as UTF-16, and an odd trailing byte is dropped.
        const std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
        size_t nStart = 0;
        for (size_t nEnd = text.find(L'\n'); nEnd != std::wstring::npos; nEnd = text.find(L'\n', nStart)) {
            lines.push_back(CString(text.substr(nStart, nEnd - nStart).c_str()));
            nStart = nEnd + 1;
        }
        return lines;
    }

    // Deleted so the next WaitForEcho sees only the next program's output.
    void ForgetEcho() { ::DeleteFileW(m_strEcho.c_str()); }

    std::wstring m_strEcho;
};

} // namespace

TEST_F(RunAction, StartsTheProgramWithItsOwnNameFirstAndItsParametersAsWritten)
{
    // {platpath} matches in any case and becomes the program folder, while the file name keeps its
    // case. A '&' inside the parameters stays, "sub\..\" is removed, and string names are found in
    // any case.
    const CString strRoot = DuiSystem::GetExePath();
    struct Case
    {
        const wchar_t* pszAction;
        CString strProgram;                 // argv[0]
        std::vector<CString> parameters;    // argv[1...]
    } cases[] = {
        { L"run:{platpath}ArgsEcho.exe|Hello WORLD", strRoot + L"ArgsEcho.exe", { L"Hello", L"WORLD" } },
        { L"run:{PLATPATH}ARGSECHO.EXE|MiXeD", strRoot + L"ARGSECHO.EXE", { L"MiXeD" } },
        { L"run:{platpath}ArgsEcho.exe|a&b", strRoot + L"ArgsEcho.exe", { L"a&b" } },
        { L"run:{platpath}ArgsEcho.exe", strRoot + L"ArgsEcho.exe", {} },
        { L"run:{platpath}sub\\..\\ArgsEcho.exe|Canonical", strRoot + L"ArgsEcho.exe", { L"Canonical" } },
        { L"run:tool_cmd", strRoot + L"ArgsEcho.exe", { L"From", L"String" } },
        { L"run:TOOL_CMD", strRoot + L"ArgsEcho.exe", { L"From", L"String" } },
    };
    for (const Case& c : cases) {
        ForgetEcho();
        Execute(c.pszAction);
        const std::vector<CString> lines = WaitForEcho();
        ASSERT_GE(lines.size(), 2u) << CW2A(c.pszAction).m_psz << ": the program did not start";
        EXPECT_EQ(lines[1], c.strProgram) << CW2A(c.pszAction).m_psz;
        // Everything after argv[0] is a parameter.
        const std::vector<CString> parameters(lines.begin() + 2, lines.end());
        EXPECT_EQ(parameters, c.parameters) << CW2A(c.pszAction).m_psz;
    }
}

TEST_F(RunAction, StartsNothingWithoutAClickOrAProgram)
{
    // Empty input, a string name with capitals, an unknown string and a missing program all return
    // false.
    EXPECT_FALSE(m_pSystem->RunCommand(CString()));
    EXPECT_FALSE(m_pSystem->RunCommand(L"Tool_Upper")) << "string names are looked up in lower case";
    EXPECT_FALSE(m_pSystem->RunCommand(L"no_such_string"));
    EXPECT_FALSE(m_pSystem->RunCommand(L"{platpath}NoSuchProgram.exe|x"));

    // A program started here would sleep long enough to be seen running: the start itself is
    // done when the action returns.
    ::SetEnvironmentVariableW(L"ARGS_ECHO_SLEEP_MS", L"60000");
    const std::set<DWORD> before = RunningEchoPrograms();
    // Message 3 is not a click, and the second action's prefix is in capitals, so neither may
    // start anything.
    Execute(L"run:{platpath}ArgsEcho.exe|double", 3);
    Execute(L"RUN:{platpath}ArgsEcho.exe|capital prefix");
    int nStarted = 0;
    for (DWORD dwProcessId : RunningEchoPrograms()) {
        if (!before.count(dwProcessId)) {
            ++nStarted;
            // Ended so a stray start does not outlive the test.
            EndProgram(dwProcessId);
        }
    }
    EXPECT_EQ(nStarted, 0) << "a run action started without a click, or with another prefix";
    EXPECT_FALSE(TestFiles::Exists(m_strEcho));
}

TEST_F(RunAction, TrailingAmpersandWaitsWhileMessagesKeepFlowing)
{
    ::SetEnvironmentVariableW(L"ARGS_ECHO_SLEEP_MS", L"1500");
    g_nTicks = 0;
    const UINT_PTR uTimer = ::SetTimer(nullptr, 0, 50, CountTick);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_pSystem->RunCommand(L"{platpath}ArgsEcho.exe|waited&"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ::KillTimer(nullptr, uTimer);

    EXPECT_TRUE(TestFiles::Exists(m_strEcho)) << "returned before the program ended";
    // 1000 ms leaves margin under the 1.5 s sleep.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
    // A 50 ms timer over about 1.5 s would tick about 30 times. More than 5 shows messages kept
    // being dispatched.
    EXPECT_GT(g_nTicks, 5) << "the wait stopped this thread's messages";
    const std::vector<CString> lines = WaitForEcho();
    // Three lines: the command line, the program and the single parameter "waited".
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], L"waited") << "the '&' that asks for the wait is not a parameter";

    ForgetEcho();
    EXPECT_TRUE(m_pSystem->RunCommand(L"{platpath}ArgsEcho.exe|not waited"));
    // Still asleep for 1.5 s, the program has not written yet when the call returns without
    // waiting.
    EXPECT_FALSE(TestFiles::Exists(m_strEcho)) << "waited without a trailing '&'";
    EXPECT_GE(WaitForEcho().size(), 3u);
}

TEST_F(RunAction, AdminAsksTheShellToElevateTheProgram)
{
    const CString strRoot = DuiSystem::GetExePath();
    // "admin@" matches in any case, and a trailing '&' is not passed as a parameter.
    for (const wchar_t* pszAction : { L"run:admin@{platpath}ArgsEcho.exe|Elevated Args",
             L"run:ADMIN@{platpath}ArgsEcho.exe|Elevated Args&" }) {
        g_shellCall = ShellCall();
        Execute(pszAction);
        EXPECT_EQ(g_shellCall.nCalls, 1) << CW2A(pszAction).m_psz;
        EXPECT_EQ(g_shellCall.strVerb, L"runas");
        EXPECT_EQ(g_shellCall.strFile, strRoot + L"ArgsEcho.exe");
        EXPECT_EQ(g_shellCall.strParameters, L"Elevated Args");
        EXPECT_EQ(g_shellCall.nShow, SW_SHOWNORMAL);
        // Asks for the process handle, which RecordShellExecuteEx answers with null.
        EXPECT_EQ(g_shellCall.fMask, static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS));
        EXPECT_EQ(g_shellCall.cbSize, sizeof(SHELLEXECUTEINFOW));
    }
    // Nothing ran, because the elevated start only reached the recording hook.
    EXPECT_FALSE(TestFiles::Exists(m_strEcho)) << "an elevated start went past the shell";
}

TEST_F(RunAction, LinkOpensOnlyWebAddresses)
{
    // Only a lowercase "link:" prefix, message 2 and an http or https address with no space or
    // quote reach the shell.
    struct Case
    {
        const wchar_t* pszAction;
        UINT uMsg;
        const wchar_t* pszOpened;   // null: the shell is not asked
    } cases[] = {
        { L"link:http://example.com/Path?Q=Case", 2, L"http://example.com/Path?Q=Case" },
        { L"link:HTTPS://EXAMPLE.COM/", 2, L"HTTPS://EXAMPLE.COM/" },
        { L"link:http://example.com/", 3, nullptr },
        { L"LINK:http://example.com/", 2, nullptr },
        { L"link:", 2, nullptr },
        { L"link:http://", 2, nullptr },
        { L"link:file:///C:/windows/system32/cmd.exe", 2, nullptr },
        { L"link:C:\\windows\\system32\\cmd.exe", 2, nullptr },
        { L"link:cmd.exe", 2, nullptr },
        { L"link:mailto:someone@example.com", 2, nullptr },
        { L"link:javascript:alert(1)", 2, nullptr },
        { L"link:ftp://example.com/", 2, nullptr },
        { L"link:\\\\server\\share\\tool.exe", 2, nullptr },
        { L"link:http://example.com/ --new-window", 2, nullptr },
        { L"link:http://example.com/\" --flag", 2, nullptr },
    };
    for (const Case& c : cases) {
        g_shellCall = ShellCall();
        Execute(c.pszAction, c.uMsg);
        if (!c.pszOpened) {
            EXPECT_EQ(g_shellCall.nCalls, 0) << CW2A(c.pszAction).m_psz << " was handed to the shell";
            continue;
        }
        EXPECT_EQ(g_shellCall.nCalls, 1) << CW2A(c.pszAction).m_psz;
        EXPECT_EQ(g_shellCall.strVerb, L"open");
        EXPECT_EQ(g_shellCall.strFile, c.pszOpened);
        // The shell gets the address alone, with no parameters or folder.
        EXPECT_TRUE(g_shellCall.bParametersNull);
        EXPECT_TRUE(g_shellCall.bFolderNull);
        EXPECT_EQ(g_shellCall.nShow, SW_SHOWNORMAL);
    }
}
