// The billboard on the skin package as the program stages it: the newest seven lines fill
// its seven text lines in order, and a picture of it with lines.
#include "DialogTestKit.h"
#include "SkinTestKit.h"
#include "app/handlers/CDuiHandlerBillborad.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <string>

namespace {

class BillboardSkinTest : public SkinTestKit::SkinTest
{
protected:
    void SetUp() override { SkinTestKit::LoadPackage(L"Zelo.ui"); }
};

TEST_F(BillboardSkinTest, TheSkinsBillboardShowsTheNewestSevenLinesInOrder)
{
    CDuiHandlerBillborad* pHandler = nullptr;
    CDlgBase* pDialog = SkinTestKit::Build(L"dlg_billborad", [&pHandler](CDlgBase* pNew) {
        pHandler = new CDuiHandlerBillborad(pNew);
        DuiSystem::RegisterDuiHandler(pNew, pHandler, CString(), FALSE);
    });
    ASSERT_NE(nullptr, pDialog);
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
    SkinTestKit::Screenshot(pDialog, L"billboard_lines.png");
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    DuiSystem::Instance()->RemoveDuiHandler(pHandler);
}

} // namespace
