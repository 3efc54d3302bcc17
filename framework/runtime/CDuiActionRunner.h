#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <initializer_list>

class CControlBase;
class CDuiObject;

// The one interpreter of action strings: "dlg:", "win:", "popup:", "menu:", "link:", "run:",
// "close-window:" and "show-window:", each matched as written at the start of the text.
// A control runs its own action through it, and so does an action task that the task
// thread hands back, so both roads give the same result for every word. With the process
// start behind "run:" and the shell call behind "link:". User-interface thread only.
class DUIKIT_API CDuiActionRunner
{
public:
    // The shell calls behind "link:" and an elevated "run:"; null puts the system's back.
    // Tests record the calls here instead of opening a browser or asking for elevation.
    typedef HINSTANCE(WINAPI* PFN_SHELLEXECUTE)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    typedef BOOL(WINAPI* PFN_SHELLEXECUTEEX)(SHELLEXECUTEINFOW*);

    // operations
    // Runs the action of an event with the notification code uMsg. A dialog it opens gets
    // pParentObject (the sender's dialog, or null) as its parent; a menu opens under
    // pSender (null when the sender is gone). FALSE when the text is no action (empty, or
    // an unknown prefix): the event is then the caller's to route. Every word acts on a click
    // only (a press before the click would open a second menu); other codes are swallowed.
    static BOOL Run(const CString& strAction, UINT uMsg, CDuiObject* pParentObject, CControlBase* pSender);
    // The text of a "run:" action after its prefix; FALSE when nothing was started.
    static BOOL RunCommand(CString strCommand);
    // The text of a "link:" action after its prefix. Only web addresses (http, https) are
    // handed to the shell; anything else could start a program or open a file, and is refused.
    static BOOL OpenLink(CString strUrl);
    // An address that a shell "open" can only take as a link: one of the schemes (matched
    // in any case) with something after it, and nothing that could end the address inside
    // a command line (blanks, control characters, quotes).
    static BOOL IsAddressOf(const CString& strUrl, std::initializer_list<LPCWSTR> schemes);
    // An action that came with data rather than from the skin may only open a web page:
    // "link:" followed by an http or https address.
    static BOOL IsWebLinkAction(const CString& strAction);
    // Starts the program with the parameter text; the program receives its own name as the
    // first item of its command line. A wait keeps the messages of this thread flowing.
    static BOOL RunProcess(CString strProgram, CString strParameters, BOOL bAdmin, BOOL bWait);
    static BOOL GetCanonicalPath(CString& strPath);
    static void SetShellExecute(PFN_SHELLEXECUTE pfnShellExecute, PFN_SHELLEXECUTEEX pfnShellExecuteEx);

    // The one place where a "menu:" action opens its menu (strMenu names it) under the
    // control that sent it.
    static void OpenMenu(CControlBase* pSender, const CString& strMenu);
};
