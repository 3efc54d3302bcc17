// The module host's offers of window messages: each entry point of each module hears a
// message at most once, whichever way it comes (the main window's table, the dialogs'
// default), and pointer-sized values, the order record among them, reach the modules whole.
#include "MainWndTestKit.h"
#include "app/CMessageLedger.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "modules/common/ZeloOrderRecord.h"
#include <new>

using namespace MainWndTestKit;

namespace {

class ModuleHostOffers : public MainWindowTest
{
protected:
    // Counts and values of every entry point ('Q' quote window procedure, 'T' trade window
    // procedure, 'C' quote dialog hook) against what each should have heard.
    void ExpectOffers(UINT nMessage, const int (&expected)[3], WPARAM wParam, LPARAM lParam)
    {
        const wchar_t entries[] = { L'Q', L'T', L'C' };
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(static_cast<char>(entries[i]));
            EXPECT_EQ(expected[i], OfferCount(entries[i], nMessage));
            if (expected[i] == 0)
                continue;
            WPARAM wGot = 0;
            LPARAM lGot = 0;
            LastOffer(entries[i], nMessage, wGot, lGot);
            EXPECT_EQ(wParam, wGot) << "wParam reached the module cut";
            EXPECT_EQ(lParam, lGot) << "lParam reached the module cut";
        }
    }
};

} // namespace

TEST_F(ModuleHostOffers, EachEntryPointHearsAMessageAtMostOnceAndWhole)
{
    LoadTradeModule();
    ASSERT_NE(nullptr, OpenMainWindow());
    CDlgBase* pOther = OpenHolder();
    ASSERT_NE(nullptr, pOther);
    // Values that need all 64 bits in the x64 build (cut to their low half in the 32-bit one).
    const WPARAM wWide = static_cast<WPARAM>(0x123456789ABCDEF0ull);
    const LPARAM lWide = static_cast<LPARAM>(0xFEDCBA9876543210ull);
    struct Case
    {
        const char* pszWhat;
        bool bMainWindow;
        UINT nMessage;
        int expected[3];   // quote window procedure, trade window procedure, quote dialog hook
    };
    const Case cases[] = {
        { "main window, a message nobody takes", true, 0x602, { 1, 1, 1 } },
        { "main window, a message of its table", true, 0x4B3, { 1, 1, 0 } },
        { "main window, a value both modules hear", true, 0x489, { 1, 1, 0 } },
        { "another dialog of the program", false, 0x602, { 0, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ResetModules();
        CMessageLedger::Send(c.bMainWindow ? MainHwnd() : pOther->GetSafeHwnd(), c.nMessage, wWide, lWide);
        ExpectOffers(c.nMessage, c.expected, wWide, lWide);
    }
}

TEST_F(ModuleHostOffers, OrderRecordAboveFourGigabytesReachesEachModuleOnceAndWhole)
{
    LoadTradeModule();
    ASSERT_NE(nullptr, OpenMainWindow());
    void* pMemory = HighMemory(sizeof(ZeloOrderRecord));
#ifdef _WIN64
    ASSERT_NE(nullptr, pMemory) << "no memory to be had above 4 GB";
    ASSERT_GT(reinterpret_cast<ULONG_PTR>(pMemory), 0xFFFFFFFFull);
#endif
    auto* pRecord = pMemory ? new (pMemory) ZeloOrderRecord : new ZeloOrderRecord;
    WatchDeletes(pRecord);
    // Both window procedures are offered the request with the record, which is theirs from
    // then on: the window opens the order bar and posts the record no more.
    m_pMain->AdoptOrderRecord(pRecord);
    EXPECT_EQ(1, Send(0x4CF, reinterpret_cast<WPARAM>(pRecord), 0));
    PumpQueued();
    EXPECT_EQ(0, WatchedDeletes()) << "the shell freed a record the modules may keep";
    const int once[3] = { 1, 1, 0 };
    ExpectOffers(0x4CF, once, reinterpret_cast<WPARAM>(pRecord), 0);
    const int none[3] = { 0, 0, 0 };
    ExpectOffers(0x4D1, none, 0, 0);
    DuiSystem::Instance()->KillMainTimerByName(L"SHOW_ORDER_LAYOUT");
    DuiSystem::Instance()->KillMainTimerByName(L"CHANGE_FULL_LAYOUT");
    delete pRecord;   // the modules' to free; this test stands in for them
}
