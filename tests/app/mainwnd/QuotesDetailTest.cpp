// Quote-detail popups: opened under or over their anchor by the quarter of the screen the
// anchor lies in, with the stock id, closed by a new title, and gone with their handler.
#include "MainWndTestKit.h"
#include "app/handlers/CDialogPrice.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"

using namespace MainWndTestKit;

namespace {

// Holds what OpenAndRead reads from the popup while it is open, because the popup is closed again
// before the opening Send returns.
struct Popup
{
    bool bShown { false };
    CRect rcWindow;
    CString strStockId;
    CString strShownId;     // what the popup's own stock-id field shows
    CString strTemplate;
};

class QuotesDetail : public MainWindowTest
{
protected:
    // Opens the popup by the module's message, reads it while it shows, and closes it as
    // the modules do (a new title).
    Popup OpenAndRead(UINT nMessage, CControlBase* pAnchor, const wchar_t* pszStockId)
    {
        Popup popup;
        // The wait is armed before the message is sent, because the popup is read and closed from
        // inside this callback. The Send is only checked after that. bReady reports whether the
        // popup was found visible, and it becomes bShown.
        RunWhen([] { return DetailDialog() && ::IsWindowVisible(DetailDialog()->GetSafeHwnd()); },
            [this, &popup](bool bReady) {
                CDlgBase* pDetail = DetailDialog();
                if (!pDetail)
                    return;
                popup.bShown = bReady;
                pDetail->GetWindowRect(&popup.rcWindow);
                popup.strTemplate = pDetail->GetXmlFile();
                if (auto* pHandler = dynamic_cast<CDialogPrice*>(pDetail->GetDuiHandler()))
                    popup.strStockId = pHandler->GetStockID();
                if (auto* pShown = dynamic_cast<CControlBaseFont*>(pDetail->GetControl(L"view_adstkref_stkID")))
                    popup.strShownId = pShown->GetTitle();
                // The handler hears what every handler hears while the popup is open.
                DuiSystem::Instance()->CallDuiHandler(0, L"while.open", 3, 0, 0);
                // Stock popups are closed the way the modules close them, with a title message
                // carrying another stock id. The futures template is ended directly with a cancel.
                if (popup.strTemplate.Find(L"dlg_quotesdetail") >= 0)
                    Send(0x4BA, reinterpret_cast<WPARAM>(L"2317"), 0);
                else
                    pDetail->PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndCancel, 0);
            });
        EXPECT_EQ(1, Send(nMessage, reinterpret_cast<WPARAM>(pAnchor), reinterpret_cast<LPARAM>(pszStockId)));
        return popup;
    }

    static CDlgBase* DetailDialog()
    {
        // Looked up by its XML name both to wait for the popup to appear and, after it closes, to
        // check that it is no longer registered.
        return DuiSystem::Instance()->FindDuiDialogByXml(L"quotesdetail");
    }

    // The anchor's rectangle on the screen.
    static CRect ScreenRect(CControlBase* pAnchor)
    {
        // GetRect is in client coordinates, so both corners go through ClientToScreen before they
        // are compared with the popup's window rectangle.
        CRect rc = pAnchor->GetRect();
        CPoint ptTopLeft(rc.left, rc.top);
        CPoint ptBottomRight(rc.right, rc.bottom);
        pAnchor->ClientToScreen(&ptTopLeft);
        pAnchor->ClientToScreen(&ptBottomRight);
        return CRect(ptTopLeft.x, ptTopLeft.y, ptBottomRight.x, ptBottomRight.y);
    }
};

} // namespace

TEST_F(QuotesDetail, OpensAtItsPlaceForTheAnchorsQuarterWithTheStockId)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
    const int cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
    struct Case
    {
        const char* pszWhat;
        const wchar_t* pszAnchor;
        bool bLowerRight;       // where the main window is put
        UINT nMessage;
        int nWidth;
        const wchar_t* pszStockId;
    };
    const Case cases[] = {
        { "stock, upper left", L"anchor", false, 0x601, 800, L"2330" },
        { "stock, lower right", L"anchor.corner", true, 0x601, 800, L"2454" },
        { "futures, upper left", L"anchor", false, 0x606, 404, L"TXFA4" },
        { "futures, lower right", L"anchor.corner", true, 0x606, 404, L"MXFA4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CRect rcMain;
        m_pMain->GetWindowRect(&rcMain);
        // The main window is put at the screen's top-left, or 4 pixels in from its bottom-right,
        // so that the anchor lands in the wanted quarter.
        const int x = c.bLowerRight ? cxScreen - rcMain.Width() - 4 : 0;
        const int y = c.bLowerRight ? cyScreen - rcMain.Height() - 4 : 0;
        m_pMain->MoveWindow(x, y, rcMain.Width(), rcMain.Height(), TRUE);
        // Queued messages are pumped so the move is finished before the anchor's position is read.
        PumpQueued();
        CControlBase* pAnchor = m_pMain->GetControl(c.pszAnchor);
        ASSERT_NE(nullptr, pAnchor);
        const CRect rcAnchor = ScreenRect(pAnchor);
        // These guard the setup itself. The quarter is judged against half of the full-screen
        // client area, and a lower-right case must have its anchor past both halves.
        ASSERT_EQ(c.bLowerRight, rcAnchor.left >= ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
        ASSERT_EQ(c.bLowerRight, rcAnchor.top >= ::GetSystemMetrics(SM_CYFULLSCREEN) / 2);

        const Popup popup = OpenAndRead(c.nMessage, pAnchor, c.pszStockId);
        EXPECT_TRUE(popup.bShown);
        EXPECT_EQ(CString(c.pszStockId), popup.strStockId);
        EXPECT_EQ(CString(c.pszStockId), popup.strShownId) << "the id is set before the popup's controls exist";
        // Popups are 420 high and 800 or 404 wide. In the upper-left quarter the popup hangs below
        // the anchor from its left edge: an anchor at (100,50,180,70) gives (100,70,900,490) for a
        // stock. In the lower-right quarter the popup ends at the anchor's bottom-right corner and
        // extends up and left.
        const CRect rcExpected = c.bLowerRight
            ? CRect(rcAnchor.right - c.nWidth, rcAnchor.bottom - 420, rcAnchor.right, rcAnchor.bottom)
            : CRect(rcAnchor.left, rcAnchor.bottom, rcAnchor.left + c.nWidth, rcAnchor.bottom + 420);
        EXPECT_EQ(rcExpected, popup.rcWindow);
        // Futures popups use their own template, and stock popups must not use it.
        EXPECT_EQ(c.nMessage == 0x606, popup.strTemplate.Find(L"dlg_fo_quotesdetail") >= 0);
        EXPECT_EQ(nullptr, DetailDialog()) << "the popup stayed registered";
    }
}

TEST_F(QuotesDetail, PopupHandlerGoesWithThePopup)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    const Popup popup = OpenAndRead(0x601, m_pMain->GetControl(L"anchor"), L"2330");
    ASSERT_TRUE(popup.bShown);
    // Sent after the popup has closed, so its handler must not hear it, whereas it must have heard
    // the while.open call that OpenAndRead made.
    DuiSystem::Instance()->CallDuiHandler(0, L"after.close", 3, 0, 0);
    const std::string strLog = LogText();
    EXPECT_NE(std::string::npos, strLog.find("CDialogPrice::OnDuiMessage:uID=0, name=while.open"))
        << "the popup's handler did not hear the handlers' call while open";
    EXPECT_EQ(std::string::npos, strLog.find("CDialogPrice::OnDuiMessage:uID=0, name=after.close"))
        << "the popup's handler is still registered after the popup closed";
}
