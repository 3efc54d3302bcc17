// The program's entry: the one application object and the hand-over to the platform,
// which runs CZeloApp::InitInstance.
#include "app/CZeloApp.h"

CZeloApp theApp;

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
