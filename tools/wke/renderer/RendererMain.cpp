// wkerender.exe: the web view's renderer process (CRendererApp). A fault of any kind ends it at
// once with its code, for the host to see: no dialog, no debugger.
#include "CRendererApp.h"

#include <windows.h>

namespace {

LONG WINAPI EndAtOnce(EXCEPTION_POINTERS* exception)
{
    ::TerminateProcess(::GetCurrentProcess(), exception && exception->ExceptionRecord
        ? exception->ExceptionRecord->ExceptionCode : 1);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A stack overflow leaves little stack for the unhandled-exception filter: it is ended first thing.
LONG WINAPI EndOnStackOverflow(EXCEPTION_POINTERS* exception)
{
    if (exception && exception->ExceptionRecord && exception->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW)
        ::TerminateProcess(::GetCurrentProcess(), EXCEPTION_STACK_OVERFLOW);
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::AddVectoredExceptionHandler(1, EndOnStackOverflow);
    ::SetUnhandledExceptionFilter(EndAtOnce);
    // Ended where it stands: the page's threads may hold what a tidy end would wait for.
    CRendererApp* app = new CRendererApp;
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(app->Run(commandLine)));
    return 0;
}
