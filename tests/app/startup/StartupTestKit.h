#pragma once
// What the start-up dialog tests share: the program folder (this test program's own
// folder, which the handlers take as the program folder), the fixture skin copied beside
// it, the framework on it, a dialog run the way the application runs its start-up
// dialogs, and a script that plays real input into the modal loops while they run.
#include "TestInput.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CRect.h"
#include <functional>
#include <string>
#include <vector>

class CControlBase;
class CDlgBase;
class CDuiHandler;

namespace StartupTestKit
{
// The test program's folder, with a trailing backslash.
std::wstring ProgramFolder();
// Removes what earlier runs left in the program folder (USER, SYS, DAT, downloads) and
// points the service at the stand-in with these prefix segments.
void ResetProgramFolder(const std::string& strPrefix);
// Empties the service information block and the update lists.
void ResetServiceState();

DuiSystem* StartFramework();
void StopFramework();

// Creates the dialog from its template, registers the handler for it without an
// immediate OnInit, runs it modally, calls fnEnded (while both still live), then removes
// both. Returns the dialog's end code; -1 when it could not be created.
int RunDialog(LPCWSTR lpszTemplate, CDuiHandler* pHandler,
    const std::function<void(CDlgBase*, CDuiHandler*)>& fnEnded = nullptr);

// The open framework message box, or null.
CDlgBase* FindMessageBox();
CString MessageBoxText(CDlgBase* pBox);
// The visible button of that reserved name in the box.
CControlBase* MessageBoxButton(CDlgBase* pBox, LPCWSTR lpszButton);

// Real input at a control of a dialog: the pointer moves there and presses.
void ClickControl(CDlgBase* pDialog, CControlBase* pControl);
void PressAt(CDlgBase* pDialog, CPoint ptClient, bool bDown);
void WheelAt(CDlgBase* pDialog, CControlBase* pControl, int nDelta);
using TestInput::TypeText;
using TestInput::PressKey;

// Saves the dialog's screen area as tests-bin\screens\<name>.png.
bool SaveScreenshot(CDlgBase* pDialog, const std::wstring& strName);
// A step's readiness for a screenshot: the picture of the dialog that fnDialog finds has
// reached the screen and settled there (layered windows reach it after their paint).
std::function<bool()> PictureSettled(std::function<CDlgBase*()> fnDialog);

// Steps played one after another from a thread timer, inside whatever modal loop runs:
// each step waits until its condition holds, then acts once. A step that never comes
// true within its time ends the open dialogs so the test can report it.
class Script
{
public:
    struct Step
    {
        std::string strWhat;
        std::function<bool()> fnReady;
        std::function<void()> fnAct;
        DWORD dwTimeout { 20000 };
    };

    Script();
    ~Script();
    Script& Then(const std::string& strWhat, std::function<bool()> fnReady, std::function<void()> fnAct,
        DWORD dwTimeout = 20000);
    // When the message box holding the text is up, its button is clicked.
    Script& AnswerBox(const std::wstring& strText, LPCWSTR lpszButton);
    void Start();
    bool Finished() const { return m_nNext >= m_steps.size(); }
    const std::string& Failure() const { return m_strFailure; }
    // Every box seen, in order, by its text.
    const std::vector<CString>& Boxes() const { return m_boxes; }

private:
    static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD);
    void Tick();

    std::vector<Step> m_steps;
    size_t m_nNext { 0 };
    DWORD m_dwStepStart { 0 };
    UINT_PTR m_uTimer { 0 };
    bool m_bInTick { false };
    std::string m_strFailure;
    std::vector<CString> m_boxes;
    HWND m_hLastBox { nullptr };
};
}
