// wkerender.exe: the web view's renderer process (CRendererApp). A fault of any kind ends it at
// once with its code, for the host to see: no dialog, no debugger.
#include "CRendererApp.h"
#include "CRendererLaunch.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    CRendererLaunch::EndOnFault();
    // Ended where it stands: the page's threads may hold what a tidy end would wait for.
    CRendererApp* app = new CRendererApp;
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(app->Run(commandLine)));
    return 0;
}
