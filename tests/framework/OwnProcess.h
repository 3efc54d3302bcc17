#pragma once
#include "platform/Win32.h"
#include <string>
#include <utility>
#include <vector>

// This program started again as a process of its own, with other arguments and both its
// output streams in a file: a test or a bench line whose memory, windows and hang are its
// own, which the caller can wait for and end. The process gets this one's environment with
// the given variables added, and without googletest's shard variables, so that it runs the
// test it is named whatever share of the tests this process was given. A process still
// running when the object goes is ended.
class OwnProcess
{
public:
    using Variables = std::vector<std::pair<std::wstring, std::wstring>>;

    // construction
    OwnProcess() = default;
    ~OwnProcess();
    OwnProcess(const OwnProcess&) = delete;
    OwnProcess& operator=(const OwnProcess&) = delete;

    // The arguments that run the one googletest test named (a disabled one too).
    static std::wstring TestArguments(const std::wstring& strTest);

    // attributes
    HANDLE GetHandle() const { return m_process.hProcess; }
    DWORD GetExitCode() const;
    const std::wstring& GetOutputPath() const { return m_strOutputPath; }
    // What it has written so far.
    std::string ReadOutput() const;

    // operations
    // Starts it; false when its output file or the process cannot be made.
    bool Start(const std::wstring& strArguments, const std::wstring& strOutputPath, const Variables& variables = {});
    // Whether it has ended by itself, now or within the time.
    bool HasEnded(DWORD dwWaitMs = 0) const;
    // Ends it when it still runs, waits for it within the time and lets go of it.
    void End(DWORD dwWaitMs = 10000);

private:
    // This process's environment with the variables in place of its own of those names and
    // without the shard variables.
    static std::vector<wchar_t> ChildEnvironment(const Variables& variables);

    // state
    PROCESS_INFORMATION m_process {};
    DWORD m_dwExitCode { STILL_ACTIVE };
    std::wstring m_strOutputPath;
};
