/*
 * Checks that a dialog built from XML gets a shadow from its shadow attributes, and that dialog
 * and shadow start and end together. Each test builds a dialog description with DialogXml and
 * opens it with OpenDialog. It finds the shadow through CWndShadow::FromParent on the dialog's
 * window and reads its pixels with ReadPicture. TearDown removes whatever dialog m_pDialog still
 * holds, so a test that deletes its dialog itself must clear m_pDialog first. Before any test
 * runs, the suite starts the framework once and writes shadow30.png for the image tests.
 */
#include "ShadowTestKit.h"
#include "DialogTestKit.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/CDuiHandler.h"
#include <gtest/gtest.h>

using namespace DialogTestKit;
using ShadowTestKit::ClassNameOf;
using ShadowTestKit::ReadPicture;
using ShadowTestKit::ShadowPicture;
using ShadowTestKit::WindowRect;

namespace {

// Puts the given shadow attributes on a 200 x 150 dialog whose one image fills it, less 10 on each
// side. An empty string gives a dialog with no shadow attributes at all.
CString DialogXml(LPCWSTR lpszShadowAttributes)
{
    CString strXml;
    strXml.Format(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                  L"<dlg width=\"200\" height=\"150\" crbk=\"102030\" appwin=\"0\" %s>"
                  L" <body><img name=\"pic\" pos=\"10,10,-10,-10\" image=\"skin:IDB_RED\"/></body>"
                  L"</dlg>",
        lpszShadowAttributes);
    return strXml;
}

class DialogShadowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        // A 30 x 30 shadow image: a half-transparent red border 10 wide, clear inside.
        WritePng(L"shadow30.png", 30, 30, [](int x, int y) {
            return (x < 10 || y < 10 || x >= 20 || y >= 20) ? 0x80FF0000u : 0x00000000u;
        });
    }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override
    {
        // A test that removes its dialog itself sets m_pDialog to null first, so nothing is
        // removed twice.
        if (m_pDialog)
            RemoveDialog(m_pDialog);
    }

    CDlgBase* OpenDialog(LPCWSTR lpszShadowAttributes)
    {
        const CString strXml = DialogXml(lpszShadowAttributes);
        // m_pDialog is set before Create, so a dialog whose Create fails is still removed in
        // TearDown.
        m_pDialog = DuiSystem::CreateDuiDialog(strXml, nullptr, CString(), TRUE, 102, TRUE);
        if (!m_pDialog || !m_pDialog->Create(102, nullptr))
            return nullptr;
        EXPECT_TRUE(PumpUntilPainted(m_pDialog->GetSafeHwnd())) << "the dialog did not show";
        return m_pDialog;
    }

    CDlgBase* m_pDialog { nullptr };
};

} // namespace

TEST_F(DialogShadowTest, ShadowSizeGivesTheDialogACentredShadow)
{
    // With shadow-size 6 and no offset, the shadow is the dialog's 200 x 150 rectangle grown by 6
    // on every side: 212 x 162, with the same centre.
    CDlgBase* pDialog = OpenDialog(L"shadow-size=\"6\"");
    ASSERT_NE(pDialog, nullptr);
    HWND hDialog = pDialog->GetSafeHwnd();
    CWndShadow* pShadow = CWndShadow::FromParent(hDialog);
    ASSERT_NE(pShadow, nullptr);
    HWND hShadow = pShadow->GetShadowWnd();
    ASSERT_NE(hShadow, nullptr);
    EXPECT_EQ(ClassNameOf(hShadow), L"UmbraShadowWnd");
    EXPECT_EQ(::GetWindow(hShadow, GW_OWNER), hDialog);
    EXPECT_TRUE(::IsWindowVisible(hShadow));
    CRect rcExpected = WindowRect(hDialog);
    EXPECT_EQ(rcExpected.Size(), CSize(200, 150));
    rcExpected.InflateRect(6, 6);
    EXPECT_EQ(WindowRect(hShadow), rcExpected) << "6 wider on every side, not moved";

    const ShadowPicture picture = ReadPicture(*pShadow, hDialog);
    ASSERT_TRUE(picture.bBuilt);
    ASSERT_EQ(picture.size, CSize(212, 162));
    // Row 81 and column 106 run through the middle of the 212 x 162 picture, and 211 - i and 161 -
    // i mirror i. So each of the six band pixels must match the one on the opposite side.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i << " from the edge");
        EXPECT_GT(picture.Alpha(i, 81), 0);
        EXPECT_EQ(picture.Alpha(i, 81), picture.Alpha(211 - i, 81));
        EXPECT_EQ(picture.Alpha(106, i), picture.Alpha(106, 161 - i));
    }
    EXPECT_EQ(picture.At(106, 81), 0u) << "clear under the dialog";
    // The dialog starts 6 pixels into the picture, so (6, 6) lies under the dialog's top-left
    // pixel.
    EXPECT_EQ(picture.At(6, 6), 0u) << "clear under the dialog's corner";
}

TEST_F(DialogShadowTest, DialogKeepsItsOwnMessageHandlingBehindTheShadow)
{
    CDlgBase* pDialog = OpenDialog(L"shadow-size=\"4\"");
    ASSERT_NE(pDialog, nullptr);
    HWND hDialog = pDialog->GetSafeHwnd();
    CWndShadow* pShadow = CWndShadow::FromParent(hDialog);
    ASSERT_NE(pShadow, nullptr);
    HWND hShadow = pShadow->GetShadowWnd();

    // The resize goes through the shadow's subclass. The image at pos 10,10,-10,-10 then matching
    // the new client size shows that the dialog's own handling still got the size change.
    pDialog->SetWindowPos(nullptr, 0, 0, 260, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect rcClient;
    pDialog->GetClientRect(&rcClient);
    ASSERT_NE(pDialog->GetControl(L"pic"), nullptr);
    EXPECT_EQ(pDialog->GetControl(L"pic")->GetRect(), CRect(10, 10, rcClient.right - 10, rcClient.bottom - 10))
        << "the dialog placed its controls for the new size";
    CRect rcExpected = WindowRect(hDialog);
    rcExpected.InflateRect(4, 4);
    // The shadow has to grow, so it waits for the dialog's next paint; PumpUntil gives it up to
    // 2000 ms.
    EXPECT_TRUE(PumpUntil([&] { return WindowRect(hShadow) == rcExpected; }, 2000)) << "after the dialog's paint";

    // Hiding hides the shadow at once, but after showing again, visibility is only checked once
    // messages have been pumped.
    pDialog->ShowWindow(SW_HIDE);
    EXPECT_FALSE(::IsWindowVisible(hShadow));
    pDialog->ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(hShadow) != FALSE; }, 2000));
    EXPECT_EQ(WindowRect(hShadow), rcExpected);
}

TEST_F(DialogShadowTest, ShadowImageIsDrawnAroundTheDialog)
{
    // The image's 10-pixel margins set the shadow's extent and win over shadow-size 3. The dialog
    // grown by 10 on each side is 220 x 170.
    CDlgBase* pDialog = OpenDialog(L"img-shadow=\"dlgtest_pkg\\shadow30.png\" shadow-wlt=\"10\" shadow-hlt=\"10\""
                                   L" shadow-wrb=\"10\" shadow-hrb=\"10\" shadow-size=\"3\"");
    ASSERT_NE(pDialog, nullptr);
    HWND hDialog = pDialog->GetSafeHwnd();
    CWndShadow* pShadow = CWndShadow::FromParent(hDialog);
    ASSERT_NE(pShadow, nullptr);
    CRect rcExpected = WindowRect(hDialog);
    rcExpected.InflateRect(10, 10);
    EXPECT_EQ(WindowRect(pShadow->GetShadowWnd()), rcExpected) << "the image's margins around the dialog";
    EXPECT_EQ(pShadow->GetSize(), 0) << "the image wins over the size";

    const ShadowPicture picture = ReadPicture(*pShadow, hDialog);
    ASSERT_TRUE(picture.bBuilt);
    ASSERT_EQ(picture.size, CSize(220, 170));
    // (4, 85) lies in the left margin at mid-height, and (216, 85) lies in the right margin, x
    // 210..219. The image's red at alpha 0x80, premultiplied, gives about 0x80 in both the alpha
    // byte and the red byte.
    const DWORD dwBorder = picture.At(4, 85);
    EXPECT_NEAR(static_cast<int>(dwBorder >> 24), 0x80, 2);
    EXPECT_NEAR(static_cast<int>((dwBorder >> 16) & 0xFF), 0x80, 2) << "premultiplied red";
    EXPECT_EQ(picture.At(216, 85), dwBorder);
    EXPECT_EQ(picture.At(110, 85), 0u) << "the image's clear middle lies over the dialog";
}

TEST_F(DialogShadowTest, ReplacingTheShadowImageLeavesTheShadowNoDeletedImage)
{
    CDlgBase* pDialog = OpenDialog(L"img-shadow=\"dlgtest_pkg\\shadow30.png\" shadow-wlt=\"10\" shadow-hlt=\"10\""
                                   L" shadow-wrb=\"10\" shadow-hrb=\"10\"");
    ASSERT_NE(pDialog, nullptr);
    CWndShadow* pShadow = CWndShadow::FromParent(pDialog->GetSafeHwnd());
    ASSERT_NE(pShadow, nullptr);
    ASSERT_NE(pShadow->GetShadowImage(), nullptr);
    // Setting img-shadow to another picture returns 0 here. The shadow must then hold no image
    // pointer, rather than the one the dialog deleted.
    EXPECT_EQ(pDialog->SetAttribute(L"img-shadow", L"skin:IDB_FRAME", FALSE), 0);
    EXPECT_EQ(pShadow->GetShadowImage(), nullptr) << "the image the dialog deleted is not drawn again";
    // A resize and a pump make the shadow rebuild after the swap, and its window must still exist
    // afterwards.
    pDialog->SetWindowPos(nullptr, 0, 0, 240, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpQueued();
    EXPECT_TRUE(::IsWindow(pShadow->GetShadowWnd()));
}

TEST_F(DialogShadowTest, DialogWithoutShadowAttributesHasNoShadow)
{
    CDlgBase* pDialog = OpenDialog(L"");
    ASSERT_NE(pDialog, nullptr);
    // An empty attribute string leaves the dialog unfollowed: there is no shadow object and no
    // shadow window owned by the dialog.
    EXPECT_EQ(CWndShadow::FromParent(pDialog->GetSafeHwnd()), nullptr);
    EXPECT_EQ(ShadowTestKit::CountShadowWindows(pDialog->GetSafeHwnd()), 0);
}

TEST_F(DialogShadowTest, DeletingTheDialogDestroysItsShadowAndForgetsTheWindow)
{
    CDlgBase* pDialog = OpenDialog(L"shadow-size=\"5\"");
    ASSERT_NE(pDialog, nullptr);
    HWND hDialog = pDialog->GetSafeHwnd();
    ASSERT_NE(CWndShadow::FromParent(hDialog), nullptr);
    HWND hShadow = CWndShadow::FromParent(hDialog)->GetShadowWnd();
    // Cleared before the removal so that TearDown does not remove the dialog a second time.
    m_pDialog = nullptr;
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    // Removing the dialog destroys both windows and drops the look-up entry, so FromParent answers
    // null even for the stale handle.
    EXPECT_FALSE(::IsWindow(hDialog));
    EXPECT_FALSE(::IsWindow(hShadow));
    EXPECT_EQ(CWndShadow::FromParent(hDialog), nullptr);
}

namespace {

// Notes whether its dialog has a shown shadow once built, then ends the dialog with Cancel.
class ShadowCheckingHandler : public CDuiHandler
{
public:
    // Runs once the dialog is built, so the shadow is looked up while the dialog is shown. The
    // message is posted rather than sent, so it is handled only after OnInit returns. Its wParam 2
    // equals IDCANCEL, the result the test expects from DoModal.
    void OnInit() override
    {
        m_hDialog = static_cast<CDlgBase*>(GetDuiObject())->GetSafeHwnd();
        if (CWndShadow* pShadow = CWndShadow::FromParent(m_hDialog)) {
            m_hShadow = pShadow->GetShadowWnd();
            m_bShown = ::IsWindowVisible(m_hShadow) != FALSE;
        }
        ::PostMessageW(m_hDialog, WM_USER + 5, 2, 0);
    }
    // Kept on the handler so the test can check them after DoModal has returned and the windows
    // are gone.
    HWND m_hDialog { nullptr };
    HWND m_hShadow { nullptr };
    bool m_bShown { false };
};

} // namespace

TEST_F(DialogShadowTest, ModalDialogWithAShadowEndsAsAskedAndTakesItsShadowAlong)
{
    // There is no Create call here: DoModal shows the dialog, and the handler checks the shadow
    // from inside it.
    m_pDialog = DuiSystem::CreateDuiDialog(DialogXml(L"shadow-size=\"5\""), nullptr, CString(), TRUE, 102, TRUE);
    ASSERT_NE(m_pDialog, nullptr);
    ShadowCheckingHandler* pHandler = new ShadowCheckingHandler;
    DuiSystem::RegisterDuiHandler(m_pDialog, pHandler, CString(), FALSE);
    EXPECT_EQ(m_pDialog->DoModal(), IDCANCEL);
    EXPECT_NE(pHandler->m_hShadow, nullptr);
    EXPECT_TRUE(pHandler->m_bShown);
    // Once DoModal has returned, the shadow window is destroyed and the dialog's old handle has no
    // shadow entry left.
    EXPECT_FALSE(::IsWindow(pHandler->m_hShadow));
    EXPECT_EQ(CWndShadow::FromParent(pHandler->m_hDialog), nullptr);
    // The dialog object outlives DoModal and is removed here. m_pDialog is then cleared so
    // TearDown does nothing, and the handler is removed last.
    DuiSystem::Instance()->RemoveDuiDialog(m_pDialog);
    m_pDialog = nullptr;
    DuiSystem::Instance()->RemoveDuiHandler(pHandler);
}
