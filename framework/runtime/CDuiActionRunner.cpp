/*
 * Interprets action strings for the user interface. Run walks a fixed table of prefixes, cuts the
 * matching prefix off and hands the rest to that word's procedure, which opens a dialog, a menu, a
 * link or a program, or closes or raises a named dialog. "run:" text goes through RunCommand,
 * which strips its markers, resolves string names and the root path, splits the program from its
 * parameters and starts it, optionally waiting while this thread's messages keep flowing. "link:"
 * text goes through OpenLink, which hands only http and https addresses to the shell. The two
 * shell functions are file-level pointers that SetShellExecute replaces for every later call.
 */
#include "framework/runtime/CDuiActionRunner.h"
#include "framework/DuiDefines.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/controls/CDuiMenu.h"
#include "framework/objects/CControlBase.h"
#include "platform/CHandle.h"
#include <vector>

namespace {

// Null: the system's own.
CDuiActionRunner::PFN_SHELLEXECUTE g_pfnShellExecute = nullptr;
CDuiActionRunner::PFN_SHELLEXECUTEEX g_pfnShellExecuteEx = nullptr;

// Action prefixes are matched as written.
bool StartsWith(const CString& strText, LPCWSTR lpszPrefix, CString& strRest)
{
    // Compared case-sensitively over exactly the prefix's length; on a match strRest is everything
    // after it, e.g. "dlg:about" with "dlg:" gives "about".
    const size_t nLength = wcslen(lpszPrefix);
    if (wcsncmp(strText.GetString(), lpszPrefix, nLength) != 0)
        return false;
    strRest = strText.Mid(static_cast<int>(nLength));
    return true;
}

bool HasPrefixNoCase(const CString& strText, LPCWSTR lpszPrefix)
{
    const int nLength = static_cast<int>(wcslen(lpszPrefix));
    return strText.GetLength() >= nLength && strText.Left(nLength).CompareNoCase(lpszPrefix) == 0;
}

bool ContainsNoCase(CString strText, CString strPart)
{
    // Both parameters are copies, so lowering them leaves the caller's strings as they were.
    return strText.MakeLower().Find(strPart.MakeLower()) >= 0;
}

BOOL StartProcess(const CString& strProgram, const CString& strParameters, CHandle& process)
{
    // The program's own name comes first, as every program reads its command line.
    CString strCommandLine = L"\"" + strProgram + L"\"";
    if (!strParameters.IsEmpty())
        strCommandLine += L" " + strParameters;
    // CreateProcessW may write into its command line, so it gets a writable copy; the + 1 takes
    // the terminating zero along.
    std::vector<WCHAR> commandLine(strCommandLine.GetString(), strCommandLine.GetString() + strCommandLine.GetLength() + 1);
    STARTUPINFOW startupInfo {};
    startupInfo.cb = sizeof(startupInfo);
    PROCESS_INFORMATION processInfo {};
    // With the application name given, the program is taken from strProgram as written rather than
    // from the first token of the command line.
    if (!::CreateProcessW(strProgram, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startupInfo,
            &processInfo))
        return FALSE;
    // The thread handle goes into a local CHandle whose lifetime ends with this function; only the
    // process handle reaches the caller.
    CHandle thread(processInfo.hThread);
    process.Attach(processInfo.hProcess);
    return TRUE;
}

BOOL StartElevated(const CString& strProgram, const CString& strParameters, CHandle& process)
{
    SHELLEXECUTEINFOW executeInfo {};
    executeInfo.cbSize = sizeof(executeInfo);
    // SEE_MASK_NOCLOSEPROCESS makes the shell return the new process's handle in hProcess, which a
    // wait needs.
    executeInfo.fMask = SEE_MASK_NOCLOSEPROCESS;
    executeInfo.lpVerb = L"runas";
    executeInfo.lpFile = strProgram;
    executeInfo.lpParameters = strParameters;
    executeInfo.nShow = SW_SHOWNORMAL;
    DuiSystem::EnsureComInitialised();   // the shell's extensions are COM objects
    // A replacement installed through SetShellExecute is used in place of the system's function.
    CDuiActionRunner::PFN_SHELLEXECUTEEX pfnShellExecuteEx = g_pfnShellExecuteEx ? g_pfnShellExecuteEx : ::ShellExecuteExW;
    if (!pfnShellExecuteEx(&executeInfo))
        return FALSE;
    // hProcess may still be null after a successful call; RunProcess checks the handle before
    // waiting.
    process.Attach(executeInfo.hProcess);
    return TRUE;
}

// Waits for the process while the messages of this thread keep flowing, so that its windows
// still paint and answer however long the program runs. A WM_QUIT ends the wait and is put
// back for the loop that owns it.
void WaitPumpingMessages(HANDLE hProcess)
{
    for (;;) {
        // Wakes when the process ends (WAIT_OBJECT_0) or when input arrives (WAIT_OBJECT_0 + 1);
        // MWMO_INPUTAVAILABLE also wakes for messages already queued. Any other result, the
        // process's end or a failure, ends the wait.
        const DWORD dwResult = ::MsgWaitForMultipleObjectsEx(1, &hProcess, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (dwResult != WAIT_OBJECT_0 + 1)
            return;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            // Pre-translation comes first, as in an MFC message loop, so accelerators and dialog
            // keys keep working; a message it handled is not dispatched.
            if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    }
}

CDlgBase* LiveDialogNamed(const CString& strName)
{
    if (strName.IsEmpty())
        return nullptr;
    CDlgBase* pDialog = DuiSystem::Instance()->GetDuiDialogByName(strName);
    // A dialog found by name whose window is already gone counts as none.
    return (pDialog && ::IsWindow(pDialog->GetSafeHwnd())) ? pDialog : nullptr;
}

void BringDialogForward(CDlgBase* pDialog)
{
    pDialog->SetForegroundWindow();
    pDialog->ShowWindow(SW_SHOWNORMAL);
    pDialog->ShowWindow(SW_SHOW);
    pDialog->UpdateWindow();
    pDialog->BringWindowToTop();
}

// What one word of the vocabulary does with the text after its prefix. A dialog's modal
// loop may run inside: nothing may be touched after the call.
struct ActionContext
{
    CDuiObject* pParentObject;
    CControlBase* pSender;
};
typedef void (*ActionProc)(const CString& strArg, const ActionContext& context);

void ShowModal(const CString& strTemplate, const ActionContext& context)
{
    // An empty template opens nothing; with TRUE the dialog runs modal, so this returns only once
    // it has closed.
    if (!strTemplate.IsEmpty())
        DuiSystem::ShowDuiDialog(strTemplate, context.pParentObject, CString(), TRUE);
}

void ShowModeless(const CString& strTemplate, const ActionContext& context)
{
    if (!strTemplate.IsEmpty())
        DuiSystem::ShowDuiDialog(strTemplate, context.pParentObject, CString(), FALSE);
}

// "popup:" is claimed as an action but does nothing, so the event is not routed any further.
void Swallow(const CString& /*strArg*/, const ActionContext& /*context*/)
{
}

void OpenMenuOfSender(const CString& strMenu, const ActionContext& context)
{
    // Without a sender there is no control to open the menu under.
    if (context.pSender)
        CDuiActionRunner::OpenMenu(context.pSender, strMenu);
}

void OpenLinkAction(const CString& strUrl, const ActionContext& /*context*/)
{
    CDuiActionRunner::OpenLink(strUrl);
}

void RunCommandAction(const CString& strCommand, const ActionContext& /*context*/)
{
    CDuiActionRunner::RunCommand(strCommand);
}

void CloseWindow(const CString& strName, const ActionContext& /*context*/)
{
    if (CDlgBase* pDialog = LiveDialogNamed(strName))
        pDialog->PostEndDialogCancel();
}

void ShowWindowAction(const CString& strName, const ActionContext& /*context*/)
{
    if (CDlgBase* pDialog = LiveDialogNamed(strName))
        BringDialogForward(pDialog);
}

// Searched in this order and the first matching prefix wins; every word is click-only except
// "popup:", which does nothing anyway.
const struct ActionWord
{
    LPCWSTR lpszPrefix;
    // True: the word runs only for the click notification, though any other code still counts as
    // handled.
    bool bClickOnly;
    ActionProc pfnRun;
} kActionWords[] = {
    { L"dlg:", true, ShowModal },
    { L"win:", true, ShowModeless },
    { L"popup:", false, Swallow },
    { L"menu:", true, OpenMenuOfSender },
    { L"link:", true, OpenLinkAction },
    { L"run:", true, RunCommandAction },
    { L"close-window:", true, CloseWindow },
    { L"show-window:", true, ShowWindowAction },
};

} // namespace

// operations

BOOL CDuiActionRunner::Run(const CString& strAction, UINT uMsg, CDuiObject* pParentObject, CControlBase* pSender)
{
    // E.g. "menu:file" with a click calls OpenMenuOfSender with "file"; with any other code
    // nothing runs, yet TRUE is returned so the event is not routed on.
    for (const ActionWord& word : kActionWords) {
        CString strArg;
        if (!StartsWith(strAction, word.lpszPrefix, strArg))
            continue;
        if (!word.bClickOnly || uMsg == DuiKit::kNotifyClick)
            word.pfnRun(strArg, ActionContext { pParentObject, pSender });
        return TRUE;
    }
    // No prefix matched, which includes the empty text.
    return FALSE;
}

BOOL CDuiActionRunner::RunCommand(CString strCommand)
{
    // The markers are recognised in any case, as they always were; the program and its
    // parameters keep the case they were written in.
    if (strCommand.IsEmpty())
        return FALSE;
    BOOL bAdmin = FALSE;
    if (HasPrefixNoCase(strCommand, L"admin@")) {
        bAdmin = TRUE;
        // "admin@" is six characters long, hence Mid(6).
        strCommand = strCommand.Mid(6);
    }
    BOOL bWait = FALSE;
    const int nAmpersand = strCommand.Find(L'&');
    // A wait is marked only when the first ampersand is also the last character: "tool.exe|a&"
    // waits, "a&b&" does not, because Find returns position 1 rather than 3.
    if (nAmpersand >= 0 && nAmpersand == strCommand.GetLength() - 1) {
        bWait = TRUE;
        strCommand.Truncate(nAmpersand);
    }
    // Text with no ".exe" anywhere, in any case, is treated as a string name and replaced by the
    // value stored under its lowered form, e.g. "Updater" is looked up as "updater".
    if (!ContainsNoCase(strCommand, L".exe")) {
        // A string name; string names were always looked up in lower case.
        CString strName = strCommand;
        strCommand = DuiSystem::Instance()->GetString(strName.MakeLower());
    }
    // "{platpath}" is ten characters long: "{platpath}bin\tool.exe" becomes the root path followed
    // by "bin\tool.exe".
    if (HasPrefixNoCase(strCommand, L"{platpath}"))
        strCommand = DuiSystem::Instance()->GetRootPath() + strCommand.Mid(10);

    CString strProgram = strCommand;
    CString strParameters;
    // Only the first bar splits the text: "a.exe|x|y" runs a.exe with the parameters "x|y".
    const int nBar = strCommand.Find(L'|');
    if (nBar >= 0) {
        strProgram = strCommand.Left(nBar);
        strParameters = strCommand.Mid(nBar + 1);
    }
    if (strProgram.IsEmpty())
        return FALSE;
    // When canonicalising fails, the path keeps its text and the process is started with it.
    GetCanonicalPath(strProgram);
    return RunProcess(strProgram, strParameters, bAdmin, bWait);
}

BOOL CDuiActionRunner::IsWebLinkAction(const CString& strAction)
{
    static const WCHAR kLinkPrefix[] = L"link:";
    return strAction.Find(kLinkPrefix) == 0
        && IsAddressOf(strAction.Mid(static_cast<int>(wcslen(kLinkPrefix))), { L"http://", L"https://" });
}

BOOL CDuiActionRunner::IsAddressOf(const CString& strUrl, std::initializer_list<LPCWSTR> schemes)
{
    int nScheme = 0;
    // The first scheme that matches decides how many characters count as the scheme.
    for (LPCWSTR lpszScheme : schemes) {
        if (HasPrefixNoCase(strUrl, lpszScheme)) {
            nScheme = static_cast<int>(wcslen(lpszScheme));
            break;
        }
    }
    if (nScheme == 0 || strUrl.GetLength() == nScheme)
        return FALSE;
    // The scan covers the whole text, scheme included; any blank, control character, quote or DEL
    // refuses it.
    for (int i = 0; i < strUrl.GetLength(); ++i) {
        const WCHAR ch = strUrl[i];
        if (ch <= L' ' || ch == L'"' || ch == 0x7F)
            return FALSE;
    }
    return TRUE;
}

BOOL CDuiActionRunner::OpenLink(CString strUrl)
{
    if (!IsAddressOf(strUrl, { L"http://", L"https://" })) {
        // An empty link is refused without a log entry; any other refused text is logged.
        if (!strUrl.IsEmpty())
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Link refused, not a web address: %s", strUrl.GetString());
        return FALSE;
    }
    DuiSystem::EnsureComInitialised();   // the shell's extensions are COM objects
    PFN_SHELLEXECUTE pfnShellExecute = g_pfnShellExecute ? g_pfnShellExecute : ::ShellExecuteW;
    const HINSTANCE hResult = pfnShellExecute(nullptr, L"open", strUrl, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success with a value above 32; anything at or below 32 is an error
    // code.
    return reinterpret_cast<INT_PTR>(hResult) > 32;
}

BOOL CDuiActionRunner::RunProcess(CString strProgram, CString strParameters, BOOL bAdmin, BOOL bWait)
{
    if (strProgram.IsEmpty())
        return FALSE;
    CHandle process;
    const BOOL bStarted = bAdmin ? StartElevated(strProgram, strParameters, process)
                                 : StartProcess(strProgram, strParameters, process);
    // The wait only happens when the process started and its handle is valid.
    if (bStarted && bWait && process.IsValid())
        WaitPumpingMessages(process);
    return bStarted;
}

BOOL CDuiActionRunner::GetCanonicalPath(CString& strPath)
{
    // PathCanonicalizeW writes into a MAX_PATH buffer, so a longer path is refused before the call
    // and left untouched.
    if (strPath.GetLength() >= MAX_PATH)
        return FALSE;
    WCHAR szCanonical[MAX_PATH] = {};
    if (!::PathCanonicalizeW(szCanonical, strPath))
        return FALSE;
    strPath = szCanonical;
    return TRUE;
}

void CDuiActionRunner::SetShellExecute(PFN_SHELLEXECUTE pfnShellExecute, PFN_SHELLEXECUTEEX pfnShellExecuteEx)
{
    // A null for either pointer puts the system function back, because StartElevated and OpenLink
    // test for null on every call.
    g_pfnShellExecute = pfnShellExecute;
    g_pfnShellExecuteEx = pfnShellExecuteEx;
}

void CDuiActionRunner::OpenMenu(CControlBase* pSender, const CString& strMenu)
{
    // pSender is dereferenced here, so it must not be null; OpenMenuOfSender checks this before
    // calling.
    CDuiMenu::OpenForControl(pSender, strMenu, pSender->GetMenuPosition());
}
