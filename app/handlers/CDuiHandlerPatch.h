#pragma once
#include "framework/runtime/CDuiHandler.h"
#include <vector>

class CDlgBase;

// The update dialog "dlg_patch": asks the service for its information, replaces the
// program when the service demands it (once per service version), brings the changed
// program files and product-tree files up to date one per tick, and keeps a running log
// of seven note lines. Ends the dialog with OK, or with code 7 after a failure.
// Every step runs on the user-interface thread, where the framework delivers main-timer
// ticks; a tick that arrives while a step still runs (inside a message box) does nothing.
class CDuiHandlerPatch : public CDuiHandler
{
public:
    // construction
    CDuiHandlerPatch() = default;
    ~CDuiHandlerPatch() override;

    // attributes
    int GetStep() const { return m_nStep; }
    int GetErrorType() const { return m_nErrorType; }
    const std::vector<CStringW>& GetNotes() const { return m_vecNotes; }

    // operations
    BOOL EndPatch();
    void AddPatchNoteLine(const CStringW& strText);
    // The last "/" splits the path; without one the folder is left as it is. The folder
    // then uses "\" throughout.
    static void SplitPath(const CStringW& strPath, CStringW& strFolder, CStringW& strFileName);

    // overridables
    void OnInit() override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, CString strTimerName) override;
    LPCTSTR GetClassName() override { return L"class CDuiHandlerPatch"; }

private:
    void RunStep();
    void StepServiceInfo();
    void StepProgramFile();
    void StepFileList();
    void StepFile();
    void StepTree();
    void StepTreeFile();
    void StepRestart();
    void StepFinish();
    void OnEndTick();

    void Fail(int nErrorType);
    int ShowBox(const CStringW& strText, UINT uStyle, int nWidth = 0);
    // The first "cdn" entry; FALSE (logged) when the service sent none.
    BOOL GetDownloadBase(CStringW& strBase) const;
    BOOL Download(const CStringW& strUrl, const CStringW& strFolder, const CStringW& strFileName) const;
    CStringW ProgramFileName() const;
    CDlgBase* GetDialog() const;
    void PostEnd(WPARAM wCode);

    // state
    UINT m_nStepTimer { 0 };
    UINT m_nEndTimer { 0 };
    int m_nStep { 0 };
    int m_nErrorType { 0 };
    INT_PTR m_nIndex { 0 };
    std::vector<CStringW> m_vecNotes;
    bool m_bBusy { false };
};
