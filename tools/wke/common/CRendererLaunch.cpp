/*
 * Readies a renderer process before it talks to its host. Parse reads the command line's decimal
 * fields into the protocol version and three handle values. WatchHost ends the process once the
 * host handle is signalled, and EndOnFault turns any fault into an immediate exit.
 */
#include "CRendererLaunch.h"

#include "RendererProtocol.h"

#include <cstdint>
#include <cwchar>

namespace {

HANDLE HandleOf(uint64_t value)
{
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
}

DWORD WINAPI WaitForHost(void* host)
{
    ::WaitForSingleObject(static_cast<HANDLE>(host), INFINITE);
    ::TerminateProcess(::GetCurrentProcess(), 0);
    return 0;
}

LONG WINAPI EndAtOnce(EXCEPTION_POINTERS* exception)
{
    ::TerminateProcess(::GetCurrentProcess(), exception && exception->ExceptionRecord
        ? exception->ExceptionRecord->ExceptionCode : 1);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A stack overflow leaves little stack for the unhandled-exception filter: it is ended first thing.
LONG WINAPI EndOnStackOverflow(EXCEPTION_POINTERS* exception)
{
    // Vectored handlers run before any frame-based handler; every other exception goes on to the
    // normal search.
    if (exception && exception->ExceptionRecord && exception->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW)
        ::TerminateProcess(::GetCurrentProcess(), EXCEPTION_STACK_OVERFLOW);
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

bool CRendererLaunch::Parse(const wchar_t* commandLine)
{
    uint64_t fields[RendererProtocol::kCommandLineFields] {};
    const wchar_t* at = commandLine;
    for (uint64_t& field : fields) {
        wchar_t* end = nullptr;
        // wcstoull skips leading white space, so the fields can be separated by spaces; a field
        // with no digits fails the whole line.
        field = std::wcstoull(at, &end, 10);
        if (end == at)
            return false;
        at = end;
    }
    if (fields[0] != RendererProtocol::kVersion)
        return false;
    m_hCommands = HandleOf(fields[1]);
    m_hMessages = HandleOf(fields[2]);
    m_hHost = HandleOf(fields[3]);
    return true;
}

bool CRendererLaunch::WatchHost() const
{
    // Set only by the tests that prove the host's job ends the renderer without this watch.
    if (::GetEnvironmentVariableW(L"WKE_TEST_RENDERER_WITHOUT_HOST_WATCH", nullptr, 0) > 0)
        return true;
    // A thread that only waits needs little stack; its handle is closed at once because the thread
    // is never joined.
    HANDLE watcher = ::CreateThread(nullptr, 64 * 1024, WaitForHost, m_hHost, 0, nullptr);
    if (!watcher)
        return false;
    ::CloseHandle(watcher);
    return true;
}

void CRendererLaunch::EndOnFault()
{
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::AddVectoredExceptionHandler(1, EndOnStackOverflow);
    ::SetUnhandledExceptionFilter(EndAtOnce);
}
