// The billboard on the skin package as the program stages it: the newest seven lines fill
// its seven text lines in order, and a picture of it with lines.
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "app/handlers/CDuiHandlerBillborad.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDC.h"
#include "platform/CDialogTemplate.h"
#include "platform/CW2A.h"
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

// The dialog painted over a plain desk with a margin, saved under "screens" beside the
// test programs.
void SavePicture(CDlgBase* pDialog, const std::wstring& strFile)
{
    CRect rcClient;
    pDialog->GetClientRect(&rcClient);
    DialogTestKit::Canvas canvas(rcClient.Width() + 2 * kScreenMargin, rcClient.Height() + 2 * kScreenMargin, kDesk);
    POINT ptOld {};
    ::SetViewportOrgEx(canvas.GetDC(), kScreenMargin, kScreenMargin, &ptOld);
    pDialog->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
    ::SetViewportOrgEx(canvas.GetDC(), ptOld.x, ptOld.y, nullptr);
    const std::wstring strFolder = TestFiles::ProgramFolder() + L"..\\screens";
    ::CreateDirectoryW(strFolder.c_str(), nullptr);
    EXPECT_TRUE(DialogTestKit::SaveBitmapPng(canvas.GetBitmap(), strFolder + L"\\" + strFile));
}

class BillboardSkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DuiSystem::Release();
        const std::wstring strSkin = StagedMainSkin();
        ASSERT_FALSE(strSkin.empty()) << "ZELO_STAGE is not set";
        const std::wstring strFolder = TestFiles::MakeScratchFolder(L"billboard_stage");
        ASSERT_TRUE(::CopyFileW(strSkin.c_str(), (strFolder + L"Zelo.ui").c_str(), FALSE))
            << CW2A(strSkin.c_str()).m_psz;
        CDialogTemplate::Register(kTemplateId, CDialogTemplate());
        new DuiSystem(nullptr, nullptr, 1028, L"billboard_stage\\Zelo.ui", 1116, kTemplateId, CString());
    }

    void TearDown() override { DuiSystem::Release(); }
};

TEST_F(BillboardSkinTest, TheSkinsBillboardShowsTheNewestSevenLinesInOrder)
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(L"dlg_billborad", nullptr, CString(), TRUE, kTemplateId, TRUE);
    ASSERT_NE(nullptr, pDialog);
    auto* pHandler = new CDuiHandlerBillborad(pDialog);
    DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), FALSE);
    ASSERT_TRUE(pDialog->Create(kTemplateId, nullptr));
    const wchar_t* const reports[] = { L"連線報價主機", L"下載上市商品", L"下載上櫃商品", L"下載期貨商品",
        L"下載選擇權商品", L"下載自選股", L"下載最新消息", L"整理商品資料", L"開啟報價" };
    for (const wchar_t* pszReport : reports) {
        // Posted as the main window posts it, freed as the main window frees it.
        auto* pText = new CStringW(pszReport);
        DuiSystem::Instance()->CallDuiHandler(0, L"AddPatchNode", 0, reinterpret_cast<WPARAM>(pText), 0);
        delete pText;
    }
    DialogTestKit::Pump(150);
    const auto& lines = pHandler->GetLines();
    ASSERT_EQ(7u, lines.size());
    for (int i = 1; i <= 7; ++i) {
        CString strName;
        strName.Format(L"PatchNote.Line%d", i);
        SCOPED_TRACE(CW2A(strName).m_psz);
        auto* pLine = dynamic_cast<CControlBaseFont*>(pDialog->GetControl(strName));
        ASSERT_NE(nullptr, pLine);
        EXPECT_EQ(CString(lines[i - 1]), pLine->GetTitle());
        EXPECT_EQ(CStringW(reports[i + 1]), lines[i - 1].Mid(20));
    }
    SavePicture(pDialog, L"billboard_lines.png");
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    DuiSystem::Instance()->RemoveDuiHandler(pHandler);
}

} // namespace
