// The custom-view dialogs of the skin package as the program stages it: the controls the
// quote module's handlers use are there, and pictures of both dialogs.
#include "SkinTestKit.h"
#include "framework/controls/CDuiRadioButton.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <string>

namespace {

class CustomViewSkinTest : public SkinTestKit::SkinTest
{
protected:
    void SetUp() override { SkinTestKit::LoadPackage(L"Zelo.ui"); }
};

} // namespace

TEST_F(CustomViewSkinTest, TheSaveDialogOffersFiveSlotsWithTheFirstChosen)
{
    CDlgBase* pDialog = SkinTestKit::Build(L"dlg_saveCustomView");
    ASSERT_NE(pDialog, nullptr);
    for (int n = 1; n <= 5; ++n) {
        CString strName;
        strName.Format(L"customview.slot.%d", n);
        auto* pSlot = dynamic_cast<CDuiRadioButton*>(pDialog->GetControl(strName));
        ASSERT_NE(pSlot, nullptr) << n;
        EXPECT_EQ(pSlot->GetCheck(), n == 1 ? TRUE : FALSE) << n;
    }
    EXPECT_NE(pDialog->GetControl(CString(L"customview.save")), nullptr);
    EXPECT_NE(pDialog->GetControl(CString(L"customview.status")), nullptr);
    SkinTestKit::Screenshot(pDialog, L"dlg_saveCustomView.png");
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
}

TEST_F(CustomViewSkinTest, TheLoadDialogHasAButtonPerSlotForItsHandlerToShow)
{
    CDlgBase* pDialog = SkinTestKit::Build(L"dlg_loadCustomView");
    ASSERT_NE(pDialog, nullptr);
    for (int n = 1; n <= 5; ++n) {
        CString strName;
        strName.Format(L"customview.load.%d", n);
        CControlBase* pButton = pDialog->GetControl(strName);
        ASSERT_NE(pButton, nullptr) << n;
        EXPECT_FALSE(pButton->GetVisible()) << "hidden until the handler finds the view";
        // As the handler shows them for an account with views in slots 1 and 3.
        pButton->SetVisible(n == 1 || n == 3);
    }
    SkinTestKit::Screenshot(pDialog, L"dlg_loadCustomView.png");
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
}
