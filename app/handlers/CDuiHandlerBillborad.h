#pragma once
#include "framework/runtime/CDuiHandler.h"
#include <vector>

class CDlgBase;

// The billboard "dlg_billborad" over the first main window: shows the quote module's last
// seven progress lines with their local time and closes one second after the module
// reports the end. The module's texts stay the main window's: it frees them once every
// handler has read them. A module that never reports the end does not keep the billboard
// up: it closes after the wait bound, and the log says so.
class CDuiHandlerBillborad : public CDuiHandler
{
public:
    static const UINT kDefaultWaitBound = 60000;
    static const size_t kMaxLines = 7;

    // construction
    explicit CDuiHandlerBillborad(CDlgBase* pDialog = nullptr);
    ~CDuiHandlerBillborad() override;

    // attributes
    const std::vector<CStringW>& GetLines() const { return m_vecLines; }
    // How long the billboard waits for the end, in milliseconds; set before the dialog opens.
    void SetWaitBound(UINT uMilliseconds) { m_uWaitBound = uMilliseconds; }

    // operations
    void AddLine(const CStringW& strText);

    // overridables
    void OnInit() override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, CString strTimerName) override;
    LPCTSTR GetClassName() override { return L"class CDuiHandlerBillborad"; }

private:
    CDlgBase* GetDialog() const;
    void ShowLines();
    void KillTimers();
    void Close();

    // state
    CDlgBase* m_pDialog { nullptr };
    UINT m_nEndTimer { 0 };
    UINT m_nBoundTimer { 0 };
    UINT m_uWaitBound { kDefaultWaitBound };
    std::vector<CStringW> m_vecLines;
};
