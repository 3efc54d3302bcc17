// The custom-view dialogs of the skin package as the program stages it: the controls the
// quote module's handlers use are there, and pictures of both dialogs.
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/controls/CDuiRadioButton.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDC.h"
#include "platform/CDialogTemplate.h"
#include <gtest/gtest.h>
#include <string>

namespace {

const UINT kTemplateId = 102;
const int kScreenMargin = 16;
const COLORREF kDesk = RGB(200, 206, 214);

// The staged "SYS\SET\Zelo.ui"; empty when the harness gave no stage.
std::wstring StagedMainSkin()
{
    const std::wstring strStage = TestFiles::StageFolder();
    return strStage.empty() ? strStage : strStage + L"\\SYS\\SET\\Zelo.ui";
}

void SavePicture(CDlgBase* pDialog, const std::wstring& strFile)
{
    CRect rcClient;
    pDialog->GetClientRect(&rcClient);
    DialogTestKit::Canvas canvas(rcClient.Width() + 2 * kScreenMargin, rcClient.Height() + 2 * kScreenMargin, kDesk);
    POINT ptOld {};
    ::SetViewportOrgEx(canvas.GetDC(), kScreenMargin, kScreenMargin, &ptOld);
    pDialog->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
    ::SetViewportOrgEx(canvas.GetDC(), ptOld.x, ptOld.y, nullptr);
    const std::wstring strFolder = TestFiles::ProgramFolder() + L"screens";
    ::CreateDirectoryW(strFolder.c_str(), nullptr);
    EXPECT_TRUE(DialogTestKit::SaveBitmapPng(canvas.GetBitmap(), strFolder + L"\\" + strFile));
}

class CustomViewSkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DuiSystem::Release();
        const std::wstring strSkin = StagedMainSkin();
        ASSERT_FALSE(strSkin.empty()) << "ZELO_STAGE is not set";
        const std::wstring strFolder = TestFiles::MakeScratchFolder(L"custom_view_stage");
        ASSERT_TRUE(::CopyFileW(strSkin.c_str(), (strFolder + L"Zelo.ui").c_str(), FALSE));
        CDialogTemplate::Register(kTemplateId, CDialogTemplate());
        new DuiSystem(nullptr, nullptr, 1028, L"custom_view_stage\\Zelo.ui", 1116, kTemplateId, CString());
    }
    void TearDown() override { DuiSystem::Release(); }

    CDlgBase* Open(const wchar_t* pszTemplate)
    {
        CDlgBase* pDialog = DuiSystem::CreateDuiDialog(pszTemplate, nullptr, CString(), TRUE, kTemplateId, TRUE);
        if (pDialog && !pDialog->Create(kTemplateId, nullptr))
            return nullptr;
        return pDialog;
    }
};

} // namespace

TEST_F(CustomViewSkinTest, TheSaveDialogOffersFiveSlotsWithTheFirstChosen)
{
    CDlgBase* pDialog = Open(L"dlg_saveCustomView");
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
    SavePicture(pDialog, L"dlg_saveCustomView.png");
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
}

TEST_F(CustomViewSkinTest, TheLoadDialogHasAButtonPerSlotForItsHandlerToShow)
{
    CDlgBase* pDialog = Open(L"dlg_loadCustomView");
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
    SavePicture(pDialog, L"dlg_loadCustomView.png");
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
}
