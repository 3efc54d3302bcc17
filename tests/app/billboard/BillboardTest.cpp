// The billboard: its lines with their time, its close after the end, its bound when the
// module stays silent, and who frees the module's texts.
#include "BillboardTestKit.h"
#include "app/CZeloMainDlg.h"
#include "app/handlers/CDuiHandlerBillborad.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <new>
#include <vector>

using namespace BillboardTestKit;

void* g_pWatched = nullptr;
int g_nWatchedFrees = 0;

void operator delete(void* p) noexcept
{
    if (p && p == g_pWatched)
        ++g_nWatchedFrees;
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

// Posts one line the way the main window hands it on, and frees it as the main window does.
void Report(const CStringW* pText)
{
    DuiSystem::Instance()->CallDuiHandler(0, L"AddPatchNode", 0, reinterpret_cast<WPARAM>(pText), 0);
    delete pText;
}

CStringW Text(int n)
{
    CStringW str;
    str.Format(L"line %d", n);
    return str;
}

// "yyyy/mm/dd hh:mm:ss " followed by the text.
bool HasTimeAndText(const CStringW& strLine, const CStringW& strText)
{
    if (strLine.GetLength() != 20 + strText.GetLength() || strLine.Mid(20) != strText)
        return false;
    const wchar_t* p = strLine.GetString();
    return p[4] == L'/' && p[7] == L'/' && p[10] == L' ' && p[13] == L':' && p[16] == L':' && p[19] == L' ';
}

class BillboardTest : public ::testing::Test
{
protected:
    void SetUp() override { StartFramework(); }
    void TearDown() override { StopFramework(); }
};

TEST_F(BillboardTest, ShowsTheLastSevenLinesWithTheirTimeOldestFirst)
{
    struct Case
    {
        int nReports;
        bool bWithEmptyReport;
    };
    const Case cases[] = { { 1, false }, { 7, false }, { 8, false }, { 12, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nReports);
        auto* pHandler = new CDuiHandlerBillborad;
        std::vector<CStringW> lines;
        std::vector<CString> shown;
        const int nResult = RunDialog(L"dlg_billborad", pHandler, [&](CDlgBase* pDialog) {
            for (int i = 1; i <= c.nReports; ++i) {
                Report(new CStringW(Text(i)));
                if (c.bWithEmptyReport)
                    Report(nullptr);
            }
            lines = pHandler->GetLines();
            for (int i = 1; i <= 7; ++i) {
                CString strName;
                strName.Format(L"PatchNote.Line%d", i);
                auto* pLine = dynamic_cast<CControlBaseFont*>(pDialog->GetControl(strName));
                shown.push_back(pLine ? pLine->GetTitle() : CString(L"(none)"));
            }
            pDialog->PostMessage(WM_USER + 5, 1, 0);
        });
        EXPECT_EQ(1, nResult);
        const int nShown = c.nReports < 7 ? c.nReports : 7;
        ASSERT_EQ(static_cast<size_t>(nShown), lines.size());
        for (int i = 0; i < nShown; ++i) {
            const CStringW strText = Text(c.nReports - nShown + 1 + i);
            EXPECT_TRUE(HasTimeAndText(lines[i], strText)) << CW2A(lines[i]).m_psz;
            // The fixture has no line 4: that line alone is skipped.
            EXPECT_EQ(i == 3 ? CString(L"(none)") : CString(lines[i]), shown[i]);
        }
    }
}

TEST_F(BillboardTest, ClosesOneSecondAfterTheEndWithTheEndLineShown)
{
    auto* pHandler = new CDuiHandlerBillborad;
    DWORD dwEnd = 0;
    CString strLast;
    const int nResult = RunDialog(L"dlg_billborad", pHandler, [&](CDlgBase* pDialog) {
        Report(new CStringW(L"下載商品"));
        dwEnd = ::GetTickCount();
        DuiSystem::Instance()->CallDuiHandler(0, L"EndPatchNode", 0, 0, 0);
        // A second end keeps the first close.
        DuiSystem::Instance()->CallDuiHandler(0, L"EndPatchNode", 0, 0, 0);
        if (auto* pLine = dynamic_cast<CControlBaseFont*>(pDialog->GetControl(L"PatchNote.Line2")))
            strLast = pLine->GetTitle();
    });
    const DWORD dwOpen = ::GetTickCount() - dwEnd;
    EXPECT_EQ(1, nResult);
    EXPECT_GE(dwOpen, 900u);
    EXPECT_TRUE(HasTimeAndText(CStringW(strLast), L"結束"));
}

// A module that reports its first line as the billboard opens, before the billboard's wait
// for the end has begun: the line is on the board whatever the machine's load, while the
// bound is short.
class CEarlyReportBillboard : public CDuiHandlerBillborad
{
public:
    void OnInit() override
    {
        Report(new CStringW(L"連線中"));
        CDuiHandlerBillborad::OnInit();
    }
};

TEST_F(BillboardTest, ClosesAfterTheBoundWhenTheModuleNeverReportsTheEnd)
{
    auto* pHandler = new CEarlyReportBillboard;
    pHandler->SetWaitBound(200);
    std::vector<CStringW> lines;
    const DWORD dwStart = ::GetTickCount();
    const int nResult = RunDialog(L"dlg_billborad", pHandler, nullptr, [&](CDlgBase*) { lines = pHandler->GetLines(); });
    const DWORD dwOpen = ::GetTickCount() - dwStart;
    EXPECT_EQ(1, nResult) << "the billboard closed by itself";
    EXPECT_GE(dwOpen, 200u) << "it closed before the bound";
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(HasTimeAndText(lines[0], L"連線中"));
}

TEST_F(BillboardTest, TheMainWindowFreesEachPostedTextOnceWithOrWithoutABillboard)
{
    // The main window's frees of one watched text are counted by the operator delete above.
    auto* pMain = new CZeloMainDlg;
    ASSERT_TRUE(pMain->CreateMainWindow());
    for (const bool bBillboard : { true, false }) {
        SCOPED_TRACE(bBillboard);
        auto* pHandler = bBillboard ? new CDuiHandlerBillborad : nullptr;
        if (pHandler)
            DuiSystem::RegisterDuiHandler(pMain, pHandler, CString(), FALSE);
        auto* pText = new CStringW(L"報價連線");
        g_pWatched = pText;
        g_nWatchedFrees = 0;
        pMain->SendMessage(0x4A3, reinterpret_cast<WPARAM>(pText), 0);
        EXPECT_EQ(1, g_nWatchedFrees);
        g_pWatched = nullptr;
        if (pHandler) {
            ASSERT_EQ(1u, pHandler->GetLines().size());
            EXPECT_TRUE(HasTimeAndText(pHandler->GetLines()[0], L"報價連線"));
            DuiSystem::Instance()->RemoveDuiHandler(pHandler);
        }
    }
    DuiSystem::Instance()->RemoveDuiDialog(pMain);
}

} // namespace
