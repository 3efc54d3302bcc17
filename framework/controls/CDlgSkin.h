#pragma once
#include "framework/DuiKitApi.h"
#include "framework/windows/CDlgPopup.h"

class CDlgBase;

// The skin chooser: the popup in which the user picks the background of a dialog, a
// colour or a picture. It only switches between its colour and picture pages and passes
// the choice on to the dialog that opened it, which applies it.
class DUIKIT_API CDlgSkin : public CDlgPopup
{
    DECLARE_DYNAMIC(CDlgSkin)

public:
    // construction
    CDlgSkin() = default;
    ~CDlgSkin() override = default;

    // attributes
    // 0 the colour page, 1 the picture page.
    int GetPage() const { return m_nPage; }

    // operations
    // Opens the chooser of the popup XML "dlg_skin" for the dialog, under its skin button
    // ("button.skin"); it answers with WM_USER+1. Null without a skin button or window.
    static CDlgSkin* Open(CDlgBase* pDialog);

    // CDlgPopup overrides
    void InitUI(CRect rcClient) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
    // The dialog that opened the chooser; null when it is no dialog.
    CDlgBase* GetOwnerDialog();
    void SendChoice(LPARAM lParam);
    void ShowPage(int nPage, int nMarkerShift, LPCTSTR lpszHide, LPCTSTR lpszShow);

    // state
    int m_nPage { 1 };
};
