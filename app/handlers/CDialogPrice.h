#pragma once
#include "framework/runtime/CDuiHandler.h"
#include "platform/CRect.h"

class CDlgBase;

// The quote-detail dialog of one stock: it opens at the place the main window computed,
// takes the stock id as its name and shows the id; the rest is the dialog XML's and the
// quote module's.
class CDialogPrice : public CDuiHandler
{
public:
    // construction
    explicit CDialogPrice(CDlgBase* pDlg = nullptr);
    ~CDialogPrice() override = default;

    // attributes
    const CStringW& GetStockID() const { return m_strStockID; }
    // Where the dialog appears, in screen coordinates; an empty rectangle leaves it where
    // its XML places it.
    void SetWindowRect(const CRect& rcWindow) { m_rcWindow = rcWindow; }

    // operations
    void SetStockID(const CStringW& strStockID);

    // overridables
    void OnInit() override;
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LPCTSTR GetClassName() override { return L"class CDialogPrice"; }

private:
    CDlgBase* GetDialog() const;
    void ShowStockID();

    // state
    CStringW m_strStockID;
    CDlgBase* m_pDlg { nullptr };
    CRect m_rcWindow;
};
