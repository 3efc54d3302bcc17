// The main window's own message numbers posted by another program, with garbage and with
// addresses of the program's own heap in them.
#include "MainWndTestKit.h"
#include "ForgedMessages.h"
#include "app/handlers/CDuiHandlerBillborad.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/DuiSystem.h"
#include "modules/common/ZeloOrderRecord.h"
#include <algorithm>
#include <memory>

using namespace MainWndTestKit;

namespace {

class ForgedMainWindowMessages : public MainWindowTest
{
protected:
    static int DialogCount()
    {
        int nCount = 0;
        while (DuiSystem::Instance()->GetDuiDialog(nCount))
            ++nCount;
        return nCount;
    }
};

} // namespace

ZELO_FORGED_MESSAGES_CHILD()

// Another program posts every number of the framework's range and each of the main window's
// own numbers to it, with garbage and with the addresses of a text object, a text, an order
// record and a control of the program: nothing is shown, freed, opened or counted, and a text
// the quote module posts afterwards still shows on the billboard, freed once.
TEST_F(ForgedMainWindowMessages, AreIgnoredAndTheModulesTextStillShows)
{
    ASSERT_NE(nullptr, OpenMainWindow());
    auto* pBoard = new CDuiHandlerBillborad;
    DuiSystem::RegisterDuiHandler(m_pMain, pBoard, CString(), FALSE);
    const int nDialogs = DialogCount();

    auto* pText = new CStringW(L"偽造的文字");
    WatchDeletes(pText);
    static const wchar_t kForgedTitle[] = L"偽造的標題";
    const std::unique_ptr<ZeloOrderRecord> pRecord(new ZeloOrderRecord);
    CControlBase* pControl = m_pMain->GetControl(L"price");
    ASSERT_NE(nullptr, pControl);
    std::vector<UINT> messages = ForgedMessages::Range(WM_USER, WM_USER + 64, { WM_USER + 5 });
    for (UINT nMessage = WM_USER + 65; nMessage < 0x800; ++nMessage)
        if (CZeloMainDlg::IsPrivateMessage(nMessage))
            messages.push_back(nMessage);
    const std::vector<ForgedMessages::Target> targets = { { MainHwnd(), messages,
        ForgedMessages::Values({ reinterpret_cast<UINT_PTR>(pText), reinterpret_cast<UINT_PTR>(kForgedTitle),
            reinterpret_cast<UINT_PTR>(pRecord.get()), reinterpret_cast<UINT_PTR>(pControl) }) } };
    const size_t nLogBefore = LogText().size();
    std::string strOutput;
    ASSERT_TRUE(ForgedMessages::PostFromAnotherProcess(targets, strOutput)) << strOutput;

    EXPECT_EQ(0, WatchedDeletes()) << "a text object another program named was freed";
    EXPECT_TRUE(pBoard->GetLines().empty()) << "a text another program named was shown";
    EXPECT_EQ(nDialogs, DialogCount()) << "a dialog was opened";
    EXPECT_EQ(0, m_pMain->GetOrderBusyCount());
    EXPECT_EQ(0u, m_pMain->GetPendingOrderRecordCount());
    EXPECT_EQ(nullptr, CZeloMainDlg::GetTitleTargetA());
    EXPECT_EQ(nullptr, CZeloMainDlg::GetTitleTargetB());
    // Thousands of messages were passed over: a line for each would be a flood.
    const std::string strLogged = LogText().substr(std::min(nLogBefore, LogText().size()));
    EXPECT_LT(std::count(strLogged.begin(), strLogged.end(), '\n'), 10) << strLogged;
    WatchDeletes(nullptr);
    delete pText;

    // The quote module posts a progress line as it always does.
    typedef BOOL (*PFN_POST)(HWND, UINT, WPARAM, LPARAM);
    auto pfnPost = reinterpret_cast<PFN_POST>(
        ::GetProcAddress(m_pApp->GetModuleHost().GetQuoteModule(), "MainWndPost"));
    ASSERT_NE(nullptr, pfnPost);
    auto* pLine = new CStringW(L"載入商品資料");
    WatchDeletes(pLine);
    ASSERT_TRUE(pfnPost(MainHwnd(), CZeloMainDlg::MsgAddPatchNode, reinterpret_cast<WPARAM>(pLine), 0));
    EXPECT_TRUE(PumpUntil([pBoard] { return !pBoard->GetLines().empty(); }, 5000)) << "the module's text was not shown";
    EXPECT_EQ(1, WatchedDeletes());
    WatchDeletes(nullptr);
    DuiSystem::Instance()->RemoveDuiHandler(pBoard);
}
