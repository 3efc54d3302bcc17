#pragma once
// The one application object of the program. The program defines a global object of a
// class derived from CWinApp and an entry point that hands over to the platform:
//
//   CZeloApp theApp;
//   int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrev, LPWSTR lpCmdLine, int nCmdShow)
//   {
//       return AfxWinMain(hInstance, hPrev, lpCmdLine, nCmdShow);
//   }
//
// AfxWinMain runs InitInstance; when it returns FALSE the result is ExitInstance's,
// otherwise Run's (the message loop, which ends with ExitInstance after WM_QUIT).
#include "platform/CWinThread.h"
#include "platform/CStringT.h"

class CCommandLineInfo;

class PLATFORM_API CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)

public:
    // construction
    // Becomes the object that AfxGetApp returns; the name defaults to the program file's.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // operations
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);

    // overridables
    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;

    // state
    HINSTANCE m_hInstance { nullptr };
    LPTSTR m_lpCmdLine { nullptr };
    int m_nCmdShow { SW_SHOWNORMAL };
    LPCTSTR m_pszAppName { nullptr };

protected:
    CString m_strAppName;
};

// The application object, or null when the program has none.
PLATFORM_API CWinApp* AfxGetApp();
// The main window of the calling thread, else the application's.
PLATFORM_API CWnd* AfxGetMainWnd();
PLATFORM_API HINSTANCE AfxGetInstanceHandle();
PLATFORM_API HINSTANCE AfxGetResourceHandle();
PLATFORM_API void AfxSetResourceHandle(HINSTANCE hInstResource);
// A message box over the active window (else the main window) with the application's
// name as its caption.
PLATFORM_API int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
PLATFORM_API int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
