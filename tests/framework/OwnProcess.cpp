/*
 * Runs this same executable again as a child process with other arguments, its stdout and stderr
 * both redirected to one file, and an environment built from this process's own. ChildEnvironment
 * takes this process's variables, removes the googletest shard variables and any name the caller
 * gives a value, adds the given values, and sorts the block by name ignoring case. m_process holds
 * the child's handles from Start until End; End caches the exit code in m_dwExitCode before
 * closing them, so GetExitCode and HasEnded still answer afterwards. Start and the destructor both
 * call End, so at most one child is tracked and none is left running.
 */
#include "OwnProcess.h"
#include <algorithm>
#include <cwctype>
#include <fstream>
#include <iterator>

namespace {

// A child that inherited these would run only its share of the filter, which can be no test at
// all.
const wchar_t* const kShardVariables[] = { L"GTEST_TOTAL_SHARDS", L"GTEST_SHARD_INDEX" };

// Case is folded one character at a time with towupper, so names differing only in case compare
// equal.
std::wstring UpperCase(std::wstring strText)
{
    std::transform(strText.begin(), strText.end(), strText.begin(), [](wchar_t ch) { return std::towupper(ch); });
    return strText;
}

// The name of a NAME=value entry, upper-cased: the environment's names are case-blind.
std::wstring EntryName(const std::wstring& strEntry)
{
    // An entry may begin with '=' (the per-drive folders): its name runs to the next one.
    return UpperCase(strEntry.substr(0, strEntry.find(L'=', 1)));
}

} // namespace

OwnProcess::~OwnProcess()
{
    End();
}

std::wstring OwnProcess::TestArguments(const std::wstring& strTest)
{
    // For example "A.B" gives "--gtest_filter=A.B --gtest_also_run_disabled_tests
    // --gtest_color=no"; the disabled flag lets a DISABLED_ test run, and no colour keeps the
    // output file plain text to search.
    return L"--gtest_filter=" + strTest + L" --gtest_also_run_disabled_tests --gtest_color=no";
}

// While the handle is held the system's live code is asked, which is STILL_ACTIVE while the child
// runs; after End the cached code is returned.
DWORD OwnProcess::GetExitCode() const
{
    DWORD dwExitCode = m_dwExitCode;
    if (m_process.hProcess)
        ::GetExitCodeProcess(m_process.hProcess, &dwExitCode);
    return dwExitCode;
}

std::string OwnProcess::ReadOutput() const
{
    // Reads the whole file as bytes; a missing or unreadable file gives an empty string.
    std::ifstream file(m_strOutputPath.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool OwnProcess::Start(const std::wstring& strArguments, const std::wstring& strOutputPath,
    const Variables& variables)
{
    // Any earlier child is ended and its handles released before the fields are reused.
    End();
    m_strOutputPath = strOutputPath;
    // The output handle is made inheritable, and CreateProcessW below passes TRUE for inheritance,
    // so the child can write to it.
    SECURITY_ATTRIBUTES inherit { sizeof(inherit), nullptr, TRUE };
    const HANDLE hOutput = ::CreateFileW(strOutputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hOutput == INVALID_HANDLE_VALUE)
        return false;
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    // The path is quoted so a folder with spaces stays one argument.
    std::wstring strCommand = L"\"" + std::wstring(szSelf) + L"\" " + strArguments;
    std::vector<wchar_t> environment = ChildEnvironment(variables);
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = hOutput;
    startup.hStdError = hOutput;
    // The command is passed as a writable buffer because CreateProcessW may change it;
    // CREATE_UNICODE_ENVIRONMENT matches the wchar_t block.
    const BOOL bStarted = ::CreateProcessW(szSelf, &strCommand[0], nullptr, nullptr, TRUE,
        CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &m_process);
    ::CloseHandle(hOutput);
    // The parent's copy of the output handle is already closed; on failure the fields are cleared
    // so no later call uses them.
    if (!bStarted) {
        m_process = PROCESS_INFORMATION {};
        return false;
    }
    m_dwExitCode = STILL_ACTIVE;
    return true;
}

bool OwnProcess::HasEnded(DWORD dwWaitMs) const
{
    // With no handle this is false for a child never started (STILL_ACTIVE is the initial code)
    // and true once End has stored a real exit code.
    if (!m_process.hProcess)
        return m_dwExitCode != STILL_ACTIVE;
    return ::WaitForSingleObject(m_process.hProcess, dwWaitMs) == WAIT_OBJECT_0;
}

void OwnProcess::End(DWORD dwWaitMs)
{
    if (!m_process.hProcess)
        return;
    // HasEnded polls with a zero wait; a child still running is terminated with exit code 4, then
    // waited for up to dwWaitMs.
    if (!HasEnded())
        ::TerminateProcess(m_process.hProcess, 4);
    ::WaitForSingleObject(m_process.hProcess, dwWaitMs);
    // The code is read while the process handle is still open, then kept after the handles are
    // closed.
    m_dwExitCode = GetExitCode();
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
    m_process = PROCESS_INFORMATION {};
}

std::vector<wchar_t> OwnProcess::ChildEnvironment(const Variables& variables)
{
    // Names are upper-cased like EntryName's, so a given "Path" also removes the inherited "PATH".
    std::vector<std::wstring> dropped(std::begin(kShardVariables), std::end(kShardVariables));
    for (const auto& variable : variables)
        dropped.push_back(UpperCase(variable.first));
    std::vector<std::wstring> entries;
    if (wchar_t* pszStrings = ::GetEnvironmentStringsW()) {
        // The block is a run of NUL-terminated strings ended by an empty one, which stops the
        // loop.
        for (const wchar_t* pszEntry = pszStrings; *pszEntry; pszEntry += wcslen(pszEntry) + 1) {
            std::wstring strEntry(pszEntry);
            if (std::find(dropped.begin(), dropped.end(), EntryName(strEntry)) == dropped.end())
                entries.push_back(std::move(strEntry));
        }
        ::FreeEnvironmentStringsW(pszStrings);
    }
    // The given values are added after filtering, so each replaces the inherited one of that name.
    for (const auto& variable : variables)
        entries.push_back(variable.first + L"=" + variable.second);
    // The system keeps a block sorted by name, without regard to case.
    std::stable_sort(entries.begin(), entries.end(),
        [](const std::wstring& strA, const std::wstring& strB) { return EntryName(strA) < EntryName(strB); });
    // stable_sort above keeps entries with equal names in their original order.
    std::vector<wchar_t> block;
    for (const std::wstring& strEntry : entries)
        block.insert(block.end(), strEntry.c_str(), strEntry.c_str() + strEntry.size() + 1);
    block.push_back(L'\0');
    // An empty environment would be a single NUL; a second one gives the two-NUL empty block.
    if (block.size() == 1)
        block.push_back(L'\0');
    return block;
}
