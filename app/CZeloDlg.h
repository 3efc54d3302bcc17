#pragma once
// The class of every dialog of the program once the main skin package is loaded (the
// application's dialog builder makes them). Beside the framework's dialog it offers each
// window message to the modules first, asks the modules for the handlers of panels, shows
// a large picture of the function being dragged as the cursor, and opens a function that
// was clicked rather than dragged as an outside window, within the quote module's limit.
#include "framework/windows/CDlgBase.h"

class CZeloModuleHost;

class CZeloDlg : public CDlgBase
{
public:
    // construction
    CZeloDlg(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~CZeloDlg() override;

    // attributes
    // The drag cursor of a function title (compared whole, case-sensitively), or null.
    // The application object owns the cursors; without one there is none.
    HCURSOR GetDragCursor(const CString& strTitle) const;
    // The cursor resource of a function title, 0 when the title has none.
    static UINT DragCursorResource(const CString& strTitle);
    HICON GetDialogIcon() const { return m_hIcon; }

    // MFC overrides
    BOOL OnInitDialog() override;
    LRESULT DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // CDlgBase overrides
    void EndControlDrag() override;
    void CreatePanelHandler(CControlBase* pPanel, CString strName) override;

protected:
    // The modules of the running program; null when there is no application object.
    static CZeloModuleHost* Modules();
    // The default window procedure: the modules' hooks, then the system's. A caller that
    // has offered the message to the trade module already says so, so that no module sees
    // a message twice.
    LRESULT DefaultProcessing(UINT nMessage, WPARAM wParam, LPARAM lParam, BOOL bTradeAsked);
    void SetDialogIcon();
    // A click on a function (no drop, no movement): its dialog opens outside the main window.
    void OpenOutsideWindow(const CString& strXmlTemplate, const CString& strPanel);

    // message handlers
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

    // state
    HICON m_hIcon { nullptr };                     // shared resource icon
};
