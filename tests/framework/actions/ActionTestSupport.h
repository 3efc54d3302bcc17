#pragma once
#include "MessagePump.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

// The application's dialog as these tests see it: it records every end request (WM_USER+5)
// before the dialog handles it, and run modally it can ask for its own answer as soon as
// its window is up.
class ActionDialogBuilder;

class ActionDialog : public CDlgBase
{
public:
    struct Value
    {
        CString strName;
        CString strAttribute;
        CString strValue;
    };

    ActionDialog(UINT nIDTemplate, CDlgBase* pParentDialog, int* pDeleted);
    ~ActionDialog() override;

    std::vector<Value> GetValues() const;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    CDlgBase* m_pParentDialog { nullptr };
    std::vector<WPARAM> m_endCodes;
    int m_nAnswer { 0 };                    // a modal run asks to end with it at once
    int* m_pDeleted { nullptr };
    ActionDialogBuilder* m_pBuilder { nullptr };   // told what the window came up with
};

class ActionDialogBuilder : public IDuiDialogBuilder
{
public:
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override;

    // Each dialog made, with the parent it was made under. The dialog may be deleted since
    // (a modal one is, once it has ended): compare the pointer, do not touch it.
    struct Made
    {
        ActionDialog* pDialog;
        CDlgBase* pParentDialog;
    };
    std::vector<Made> m_created;
    int m_nAnswer { 0 };
    int m_nDeleted { 0 };
    // The last dialog whose window came up: its template and its pending values then.
    CString m_strXmlFileAtInit;
    std::vector<ActionDialog::Value> m_valuesAtInit;
};

// Records what reaches it, and on which thread.
class RecordingHandler : public CDuiHandler
{
public:
    struct Call
    {
        UINT uID;
        CString strName;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
        DWORD dwThreadId;
    };

    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Dialogs tell the handlers of their own events as well; a test looks at its sender's.
    std::vector<Call> CallsFrom(const CString& strName) const;

    std::vector<Call> m_calls;
};

// A skin package of its own under the program folder, the program's DuiSystem on it and
// the dialog builder above; the shell stays the system's unless a test replaces it.
class ActionTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A registered modeless dialog with its window; the first one is the main dialog.
    ActionDialog* CreateDialogWindow(const CString& strName);
    int DialogCount();
    // Runs the action as the task thread would hand it over.
    void Execute(const CString& strAction, UINT uMsg = 2, CDuiObject* pParent = nullptr, UINT uControlID = 5000);

    std::wstring m_strFolder;   // with a trailing backslash
    DuiSystem* m_pSystem { nullptr };
    ActionDialogBuilder m_builder;
};
