// The quote-detail handler: where the dialog opens, the handler's name and the shown id.
#include "BillboardTestKit.h"
#include "app/handlers/CDialogPrice.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>

using namespace BillboardTestKit;

namespace {

// Each test gets a freshly started framework on the fixture skin, released again afterwards.
class PriceDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { StartFramework(); }
    void TearDown() override { StopFramework(); }

    // The dialog's screen rectangle once shown, with the given handler.
    static CRect ShownRect(LPCWSTR lpszTemplate, CDuiHandler* pHandler, int* pnResult = nullptr)
    {
        CRect rcShown;
        const int nResult = RunDialog(lpszTemplate, pHandler, [&rcShown](CDlgBase* pDialog) {
            pDialog->GetWindowRect(&rcShown);
            // Ends the dialog with code 1, the code the callers check.
            pDialog->PostMessage(WM_USER + 5, 1, 0);
        });
        if (pnResult)
            *pnResult = nResult;
        return rcShown;
    }
};

TEST_F(PriceDialogTest, OpensAtTheGivenRectangleOrWhereTheXmlPutsIt)
{
    // A plain CDuiHandler sets no rectangle, so this is where the XML alone places the dialog; it
    // becomes the expected rectangle for both empty cases.
    const CRect rcXml = ShownRect(L"dlg_quotesdetail", new CDuiHandler);
    ASSERT_FALSE(rcXml.IsRectEmpty());
    struct Case
    {
        const char* pszWhat;
        CRect rcGiven;
        CRect rcExpected;
    };
    // A rectangle with zero width counts as empty even when it has a position (40,40 to 40,90), so
    // it also leaves the XML placement; only the non-empty one moves the dialog.
    const Case cases[] = {
        { "empty rectangle", CRect(), rcXml },
        { "empty but placed rectangle", CRect(40, 40, 40, 90), rcXml },
        { "given rectangle", CRect(50, 60, 410, 300), CRect(50, 60, 410, 300) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // A new handler for each case, because RunDialog removes the handler when the dialog ends.
        auto* pHandler = new CDialogPrice;
        pHandler->SetWindowRect(c.rcGiven);
        int nResult = 0;
        const CRect rcShown = ShownRect(L"dlg_quotesdetail", pHandler, &nResult);
        EXPECT_EQ(1, nResult);
        EXPECT_EQ(c.rcExpected, rcShown);
    }
}

TEST_F(PriceDialogTest, TakesTheStockIdAsItsNameAndShowsItWhereTheDialogHasThePlace)
{
    struct Case
    {
        LPCWSTR lpszTemplate;
        bool bShown;
    };
    // dlg_fo_quotesdetail has no view_adstkref_stkID text, so there strShown must stay empty while
    // the name is still taken.
    const Case cases[] = { { L"dlg_quotesdetail", true }, { L"dlg_fo_quotesdetail", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(CW2A(c.lpszTemplate).m_psz);
        auto* pHandler = new CDialogPrice;
        CString strName, strShown, strOther;
        const int nResult = RunDialog(c.lpszTemplate, pHandler, [&](CDlgBase* pDialog) {
            // Set while the window is showing, inside the modal loop, so the shown text reflects a
            // live dialog.
            pHandler->SetStockID(L"2330");
            strName = pHandler->GetName();
            if (auto* pId = dynamic_cast<CControlBaseFont*>(pDialog->GetControl(L"view_adstkref_stkID")))
                strShown = pId->GetTitle();
            if (auto* pOther = dynamic_cast<CControlBaseFont*>(pDialog->GetControl(L"detail.other")))
                strOther = pOther->GetTitle();
            pDialog->PostMessage(WM_USER + 5, 1, 0);
        });
        EXPECT_EQ(1, nResult);
        EXPECT_EQ(CString(L"2330"), strName);
        EXPECT_EQ(c.bShown ? CString(L"2330") : CString(), strShown);
        // detail.other must stay empty in both dialogs: the id goes nowhere but its own text.
        EXPECT_TRUE(strOther.IsEmpty());
    }
}

} // namespace
