#pragma once
// A dialog window made by the Windows dialog manager from a template (see
// CDialogTemplate) and routed through its object's message map like any CWnd.
// Create makes a modeless dialog; DoModal runs the dialog's own modal loop: the owner is
// disabled, every message passes PreTranslateMessage (the dialog's turns Enter and Esc
// into IDOK and IDCANCEL), and the loop ends with the code given to EndDialog; the owner
// is then enabled and activated again.
#include "platform/CWnd.h"

class PLATFORM_API CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)

public:
    // construction
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    using CWnd::Create;
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // The template DoModal uses instead of the template id.
    void InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);

    // attributes
    UINT GetTemplateId() const { return m_nIDTemplate; }
    int GetModalResult() const { return m_nModalResult; }

    // operations
    // The code given to EndDialog, or -1 when the dialog could not be created.
    virtual INT_PTR DoModal();
    // Ends the modal loop (DoModal's or RunModalLoop's) with the code; a modeless dialog
    // is hidden, as the dialog manager does.
    void EndDialog(int nResult);

    // overridables
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // message handlers
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    // state
    UINT m_nIDTemplate { 0 };
    CWnd* m_pParentWnd { nullptr };
    LPCDLGTEMPLATE m_lpDialogTemplate { nullptr };
    int m_nModalResult { -1 };
    bool m_bInDoModal { false };
    // EndDialog came before the modal loop started (from OnInitDialog).
    bool m_bEndedBeforeLoop { false };

    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateFromTemplate(LPCDLGTEMPLATE lpDialogTemplate, HWND hWndOwner);
    HWND ModalOwner() const;
};
