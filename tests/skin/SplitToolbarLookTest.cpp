// The split toolbar of the main skin shows which arrangement is in use: the selected
// arrangement button wears its checked face (an accent outline), the others their normal
// face, and a press still shows the pressed face.
#include "DialogTestKit.h"
#include "SkinTestKit.h"
#include "framework/controls/CDuiButton.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDC.h"
#include "platform/CDialogTemplate.h"
#include <gtest/gtest.h>
#include <string>

using namespace SkinTestKit;
using DialogTestKit::Canvas;
using DialogTestKit::Describe;
using DialogTestKit::Near;

namespace {

const COLORREF kAccent = RGB(0x0C, 0x8B, 0xCF);

class SplitToolbarLookTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_FALSE(StageFolder().empty()) << "ZELO_STAGE is not set";
        CopyStagedPackages();
        CDialogTemplate::Register(kTemplateId, CDialogTemplate());
    }
    void SetUp() override { LoadPackage(L"Zelo.ui"); }
    void TearDown() override { DuiSystem::Release(); }

    static CDuiButton* Button(CDlgBase* pMain, const wchar_t* pszName)
    {
        return dynamic_cast<CDuiButton*>(pMain->GetControl(CString(pszName)));
    }
    // The middle of the button's left edge, where the checked face draws its outline.
    static COLORREF EdgePixel(const Canvas& canvas, CDuiButton* pButton)
    {
        const CRect rc = pButton->GetRect();
        return canvas.Pixel(rc.left, rc.CenterPoint().y);
    }
};

} // namespace

TEST_F(SplitToolbarLookTest, TheArrangementInUseShowsItsCheckedFace)
{
    CDlgBase* pMain = Build(L"dlg_main");
    ASSERT_NE(pMain, nullptr);
    CDuiButton* pChosen = Button(pMain, L"toolbar.split.05");
    CDuiButton* pOther = Button(pMain, L"toolbar.split.04");
    ASSERT_TRUE(pChosen && pOther);
    for (int n = 1; n <= 10; ++n) {
        const std::wstring strName = (n < 10 ? L"toolbar.split.0" : L"toolbar.split.") + std::to_wstring(n);
        CDuiButton* pButton = Button(pMain, strName.c_str());
        ASSERT_NE(pButton, nullptr) << n;
        EXPECT_TRUE(pButton->HasCheckedFace()) << "arrangement " << n << " has no checked face";
    }
    pChosen->SetSelected(TRUE);

    CRect rcClient;
    pMain->GetClientRect(&rcClient);
    Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
    pMain->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
    EXPECT_TRUE(Near(EdgePixel(canvas, pChosen), kAccent, 24)) << Describe(EdgePixel(canvas, pChosen));
    EXPECT_FALSE(Near(EdgePixel(canvas, pOther), kAccent, 60)) << Describe(EdgePixel(canvas, pOther));
    Screenshot(pMain, L"split_toolbar_checked.png");

    // Pressed, the chosen button shows the pressed face (no outline), as any button does.
    pChosen->OnLButtonDown(0, pChosen->GetRect().CenterPoint());
    Canvas pressed(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
    pMain->PaintUpdateRect(*CDC::FromHandle(pressed.GetDC()), rcClient);
    EXPECT_FALSE(Near(EdgePixel(pressed, pChosen), kAccent, 24)) << Describe(EdgePixel(pressed, pChosen));
    DuiSystem::Instance()->RemoveDuiDialog(pMain);
}
