#pragma once
// What the main handler's tests share: the application object with the tests' own quote
// module loaded, the framework on a small fixture skin that holds the main window's
// control names, a main window whose messages to itself are recorded instead of served,
// real input, and answers to the boxes that open inside modal loops.
#include "app/CZeloMainDlg.h"
#include "dialogs/DialogTestKit.h"
#include "platform/CRect.h"
#include <functional>
#include <string>
#include <vector>

class CControlBase;
class CDlgBase;
class CUseTime;
class CZeloApp;

namespace MainHandlerTestKit
{
// The account the tests sign in as.
extern const wchar_t kUid[];

// The test program's folder (the program folder of the code under test), with a
// trailing backslash.
std::wstring ProgramFolder();
// "<program>\USER\SCR\" and the files of the account there.
std::wstring ScreenFolder();

// Creates the application object with the fixture quote module and the framework on the
// fixture skin; removes what earlier runs left in USER and SYS unless told to keep them
// (a restart).
void StartProgram(bool bKeepFiles = false);
void StopProgram();
CZeloApp* App();
// The calls the fixture quote module received since the last clear.
std::wstring ModuleCalls();
void ClearModuleCalls();

// The main window: its messages to itself that the shell's own work sends (the order
// record, the order bar and layout messages) are recorded here and go no further.
class TestMainDlg : public CZeloMainDlg
{
public:
    struct Posted
    {
        UINT uMessage;
        WPARAM wParam;
        LPARAM lParam;
        std::vector<std::string> texts;   // the order record's texts, for 0x4CF
    };
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    std::vector<Posted> m_posted;
    CZeloMainHandler* m_pTestHandler { nullptr };   // owned by the framework
};

// Builds the main window from "dlg_main" (or another template) as the first dialog, with
// its handler registered as the main window registers it, and shows it.
TestMainDlg* OpenMainWindow(CUseTime* pUseTime, const wchar_t* pszTemplate = L"dlg_main");
CControlBase* Control(CDlgBase* pDialog, const wchar_t* pszName);

// Real input. Click waits for the double-click time first and pumps afterwards; Press
// only sends (for use inside a modal loop).
void Click(CDlgBase* pDialog, CControlBase* pControl);
void Press(CPoint ptScreen);
CPoint ScreenCenter(CDlgBase* pDialog, CControlBase* pControl);
// The dialogs' pump, which passes each message through their pre-translation.
using DialogTestKit::Pump;
using DialogTestKit::PumpUntil;

// Runs fnStep every 50 ms from a thread timer, inside whatever modal loop runs, until it
// answers true; a step that does not come within the time ends every open framework
// dialog and system box, so that the test goes on and reports.
class Responder
{
public:
    explicit Responder(std::function<bool()> fnStep, DWORD dwTimeout = 15000);
    ~Responder();
    bool Done() const { return m_bDone; }
    bool TimedOut() const { return m_bTimedOut; }

private:
    static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD);
    std::function<bool()> m_fnStep;
    DWORD m_dwStart;
    DWORD m_dwTimeout;
    UINT_PTR m_uTimer { 0 };
    bool m_bDone { false };
    bool m_bTimedOut { false };
    bool m_bInStep { false };
};

// The system message box of this thread (AfxMessageBox, MessageBox), or null; its text;
// a real click on its button.
HWND FindSystemBox();
std::wstring SystemBoxText(HWND hBox);
void PressSystemBoxButton(HWND hBox, int nID);
// Every system message box of this thread now, and every window of it that shows.
std::vector<HWND> SystemBoxes();
std::vector<HWND> VisibleThreadWindows();
// The framework's message box ("dlg_msgbox"), or null; its text; a real click on its
// visible button "button.ok" or "button.cancel".
CDlgBase* FindFrameworkBox();
std::wstring FrameworkBoxText(CDlgBase* pBox);
void PressFrameworkBoxButton(CDlgBase* pBox, const wchar_t* pszButton);

// The log from nothing (the writer opens the file for each line, and may move a long one
// aside), the log's text, and how often a part is in a text.
void EmptyLog();
std::string LogText();
size_t CountOf(const std::string& strText, const std::string& strPart);

// Saves the window as it shows on the screen under tests-bin\screens.
bool SaveScreenshot(HWND hWnd, const std::wstring& strName);
}
