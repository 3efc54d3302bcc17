#pragma once
#include "framework/runtime/CDuiHandler.h"

// The agreement note "dlg_license": shows the service's disclaimer and enables the accept
// button once the note has been scrolled to its end, or at once when it fits. Acceptance
// records licenseCheck and its time and ends the dialog with OK.
class CDuiHandlerLicense : public CDuiHandler
{
public:
    // construction
    CDuiHandlerLicense() = default;
    ~CDuiHandlerLicense() override;

    // overridables
    void OnInit() override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, CString strTimerName) override;
    LPCTSTR GetClassName() override { return L"class CDuiHandlerLicense"; }

private:
    void OnAccept();

    // state
    UINT m_nCheckTimer { 0 };
};
