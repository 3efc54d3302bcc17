#pragma once
// The main window: the dialog of the signed-in user's view mode, created modeless and run
// in the application's modal loop. It hands the window to the modules when it is built
// (ZeloDlg_Init the first time, ZeloDlg_SetAppMainWnd after a rebuild) and tells them of a
// real exit when it goes; window messages reach the modules before the framework.
#include "app/CZeloDlg.h"

class CZeloMainDlg : public CZeloDlg
{
public:
    // The exit code of a real exit; 0, 1 and 2 rebuild the window in that view mode.
    enum { ExitProgram = 3 };

    // construction
    CZeloMainDlg();
    ~CZeloMainDlg() override;
    // Registers the window with the framework, makes the notification box and creates the
    // window modeless from the template name set before.
    BOOL CreateMainWindow();

    // attributes
    int GetExitCode() const { return m_nExitCode; }
    void SetExitCode(int nExitCode) { m_nExitCode = nExitCode; }
    BOOL IsRebuilt() const { return m_bRebuilt; }
    void SetRebuilt(BOOL bRebuilt) { m_bRebuilt = bRebuilt; }
    CString GetTemplateName() const { return m_strTemplate; }
    void SetTemplateName(const CString& strTemplate) { m_strTemplate = strTemplate; }

    // MFC overrides
    BOOL OnInitDialog() override;
    LRESULT DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    DECLARE_MESSAGE_MAP()

    // state
    int m_nExitCode { ExitProgram };
    BOOL m_bRebuilt { FALSE };
    CString m_strTemplate { L"dlg_main" };
};
