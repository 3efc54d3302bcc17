// Multimedia timers: ticks, named timers, killing, and the hand-over of every tick to the
// thread that set the timer.
#include "framework/runtime/CTimer.h"
#include "MessagePump.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

// Objects alive right now: a tick that reaches anything else reached a destroyed object.
std::set<const void*> g_liveTimers;
int g_nTicksOnDeadObjects = 0;

struct TickEvent
{
    bool bNamed;
    UINT uTimerID;
    CString strName;
};

class RecordingTimer final : public CTimer
{
public:
    RecordingTimer() { g_liveTimers.insert(this); }
    ~RecordingTimer()
    {
        KillAllTimers();
        g_liveTimers.erase(this);
    }

    void OnTimer(UINT uTimerID) override
    {
        if (!g_liveTimers.count(this)) {
            ++g_nTicksOnDeadObjects;
            return;
        }
        m_vecEvent.push_back({ false, uTimerID, CString() });
        m_setThread.insert(::GetCurrentThreadId());
        if (m_fnOnTimer)
            m_fnOnTimer(uTimerID);
    }

    void OnNamedTimer(UINT uTimerID, CString strTimerName) override
    {
        if (!g_liveTimers.count(this)) {
            ++g_nTicksOnDeadObjects;
            return;
        }
        m_vecEvent.push_back({ true, uTimerID, strTimerName });
    }

    int TickCount(UINT uTimerID) const
    {
        int nCount = 0;
        for (const TickEvent& event : m_vecEvent)
            nCount += (!event.bNamed && event.uTimerID == uTimerID) ? 1 : 0;
        return nCount;
    }

    std::vector<TickEvent> m_vecEvent;
    std::set<DWORD> m_setThread;
    std::function<void(UINT)> m_fnOnTimer;
};

class MultimediaTimer : public ::testing::Test
{
protected:
    void SetUp() override { g_nTicksOnDeadObjects = 0; }
    void TearDown() override { EXPECT_EQ(0, g_nTicksOnDeadObjects) << "a tick reached a destroyed timer owner"; }
};

} // namespace

TEST_F(MultimediaTimer, TicksRunOnTheThreadThatSetTheTimer)
{
    RecordingTimer timer;
    const UINT uTimerID = timer.SetTimer(10, CString(), 0);
    ASSERT_NE(0u, uTimerID);

    ASSERT_TRUE(MessagePump::RunUntil([&] { return timer.TickCount(uTimerID) >= 3; }, 5000))
        << "the timer did not tick three times within 5 s";
    EXPECT_EQ(std::set<DWORD> { ::GetCurrentThreadId() }, timer.m_setThread)
        << "a tick ran on another thread than the one that set the timer";
}

TEST_F(MultimediaTimer, NamedFlagAddsOnNamedTimerAfterOnTimer)
{
    struct Case { UINT uFlag; bool bNamedCalls; };
    for (const Case& c : { Case { 0, false }, Case { 1, true }, Case { 7, true } }) {
        RecordingTimer timer;
        const UINT uTimerID = timer.SetTimer(10, L"Login.End", c.uFlag);
        ASSERT_NE(0u, uTimerID);
        ASSERT_TRUE(MessagePump::RunUntil([&] { return timer.TickCount(uTimerID) >= 3; }, 5000));
        timer.KillAllTimers();

        for (size_t i = 0; i < timer.m_vecEvent.size(); ++i) {
            const TickEvent& event = timer.m_vecEvent[i];
            EXPECT_EQ(uTimerID, event.uTimerID);
            if (!c.bNamedCalls) {
                EXPECT_FALSE(event.bNamed) << "flag " << c.uFlag << " reached OnNamedTimer";
                continue;
            }
            // Each tick: OnTimer, then OnNamedTimer with the timer's name.
            EXPECT_EQ(i % 2 == 1, event.bNamed) << "flag " << c.uFlag << ", call " << i << " out of order";
            if (event.bNamed) {
                EXPECT_STREQ(L"Login.End", event.strName.GetString());
            }
        }
    }
}

TEST_F(MultimediaTimer, RecordsKeepNameAndFlag)
{
    RecordingTimer timer;
    const UINT uSec = timer.SetTimer(1000, L"WM_TIMER_SEC", 1);
    const UINT uAnimation = timer.SetTimer(30, CString(), 0);
    ASSERT_NE(0u, uSec);
    ASSERT_NE(0u, uAnimation);
    EXPECT_NE(uSec, uAnimation);

    EXPECT_STREQ(L"WM_TIMER_SEC", timer.GetTimerName(uSec).GetString());
    EXPECT_EQ(1u, timer.GetTimerFlag(uSec));
    EXPECT_TRUE(timer.GetTimerName(uAnimation).IsEmpty());
    EXPECT_EQ(0u, timer.GetTimerFlag(uAnimation));
}

TEST_F(MultimediaTimer, UnknownTimersChangeNothing)
{
    RecordingTimer timer;
    const UINT uTimerID = timer.SetTimer(1000, L"Alpha", 1);
    ASSERT_NE(0u, uTimerID);
    const UINT uUnknown = uTimerID + 1000;

    EXPECT_TRUE(timer.GetTimerName(uUnknown).IsEmpty());
    EXPECT_EQ(0u, timer.GetTimerFlag(uUnknown));
    EXPECT_EQ(1, timer.KillTimer(uUnknown));
    EXPECT_EQ(1, timer.KillTimerByName(L"Beta"));
    EXPECT_EQ(1, timer.KillTimerByName(L"alpha")) << "names are compared with regard to case";
    EXPECT_EQ(0, timer.KillTimerByName(L"Alpha"));
}

TEST_F(MultimediaTimer, KillingOneByNameLeavesTheOtherRunning)
{
    RecordingTimer timer;
    const UINT uFirst = timer.SetTimer(10, L"CDuiHandlerLogin.End", 1);
    const UINT uSecond = timer.SetTimer(10, L"CDuiHandlerPatch.EndPatch", 1);
    ASSERT_NE(0u, uFirst);
    ASSERT_NE(0u, uSecond);

    EXPECT_EQ(1, timer.KillTimerByName(L"CDuiHandlerLogin.End"));
    timer.m_vecEvent.clear();
    ASSERT_TRUE(MessagePump::RunUntil([&] { return timer.TickCount(uSecond) >= 5; }, 5000))
        << "the timer left running stopped ticking";
    EXPECT_EQ(0, timer.TickCount(uFirst)) << "the killed timer still ticked";
}

TEST_F(MultimediaTimer, KilledTimerDeliversNoWaitingTick)
{
    RecordingTimer timer;
    const UINT uTimerID = timer.SetTimer(5, CString(), 0);
    ASSERT_NE(0u, uTimerID);
    ASSERT_TRUE(MessagePump::WaitForPosted(5000)) << "no tick came";   // and waits in the queue

    EXPECT_EQ(0, timer.KillTimer(uTimerID));
    ASSERT_TRUE(MessagePump::RunQueued());
    EXPECT_EQ(0, timer.TickCount(uTimerID));
}

TEST_F(MultimediaTimer, TicksDoNotPileUpWhileTheThreadIsBusy)
{
    RecordingTimer timer;
    const UINT uTimerID = timer.SetTimer(5, CString(), 0);
    ASSERT_NE(0u, uTimerID);
    // The busy thread is what this test is about: some sixty ticks while it pumps no message.
    ::Sleep(300);
    ASSERT_TRUE(MessagePump::WaitForPosted(5000)) << "no tick came";

    // Some sixty ticks fell due while the thread was busy; one waits for it. The pump itself
    // takes time, and a loaded machine may let a new tick fall due in it: those are allowed.
    const ULONGLONG ullStart = ::GetTickCount64();
    ASSERT_TRUE(MessagePump::RunQueued());
    const int nDuringPump = static_cast<int>((::GetTickCount64() - ullStart) / 5);
    EXPECT_GE(timer.TickCount(uTimerID), 1);
    EXPECT_LE(timer.TickCount(uTimerID), 2 + nDuringPump) << "ticks piled up while the thread was busy";
}

TEST_F(MultimediaTimer, SlowHandlerIsNotFloodedAfterwards)
{
    RecordingTimer timer;
    const UINT uTimerID = timer.SetTimer(5, CString(), 0);
    ASSERT_NE(0u, uTimerID);
    // A handler slower than the period is what this test is about.
    timer.m_fnOnTimer = [](UINT) { ::Sleep(50); };

    // Both pumps below are measuring windows: their length is the point.
    MessagePump::RunFor(600);
    timer.m_fnOnTimer = nullptr;
    const int nSlowTicks = timer.TickCount(uTimerID);
    EXPECT_GE(nSlowTicks, 2);
    // At most one tick waits behind a slow one: about one call per 50 ms, not 120 calls.
    EXPECT_LE(nSlowTicks, 16);

    // Once the handler is quick again, no backlog is worked off: the rate is the period's.
    const ULONGLONG ullStart = ::GetTickCount64();
    MessagePump::RunFor(100);
    const ULONGLONG ullElapsed = ::GetTickCount64() - ullStart;
    EXPECT_LE(timer.TickCount(uTimerID) - nSlowTicks, static_cast<int>(ullElapsed / 5) + 3);
}

TEST_F(MultimediaTimer, DestroyedOwnerGetsNoTick)
{
    RecordingTimer* pTimer = new RecordingTimer;
    ASSERT_NE(0u, pTimer->SetTimer(2, L"Named", 1));
    ASSERT_NE(0u, pTimer->SetTimer(3, CString(), 0));
    ASSERT_TRUE(MessagePump::WaitForPosted(5000)) << "no tick came";   // and waits in the queue

    delete pTimer;
    ASSERT_TRUE(MessagePump::RunQueued());
    // TearDown checks that nothing reached the destroyed object.
}

TEST_F(MultimediaTimer, OwnerDeletedByItsOwnTickIsLeftAlone)
{
    RecordingTimer* pTimer = new RecordingTimer;
    const UINT uTimerID = pTimer->SetTimer(5, L"Closing", 1);
    ASSERT_NE(0u, pTimer->SetTimer(5, CString(), 0));
    ASSERT_NE(0u, uTimerID);
    bool bDeleted = false;
    pTimer->m_fnOnTimer = [&](UINT uID) {
        if (uID == uTimerID && !bDeleted) {
            bDeleted = true;
            delete pTimer;  // the named call must not follow
        }
    };

    ASSERT_TRUE(MessagePump::RunUntil([&] { return bDeleted; }, 5000));
    ASSERT_TRUE(MessagePump::RunQueued());
}

TEST_F(MultimediaTimer, TimerKilledByOnTimerGetsNoNamedCall)
{
    RecordingTimer timer;
    const UINT uTimerID = timer.SetTimer(5, L"Once", 1);
    ASSERT_NE(0u, uTimerID);
    timer.m_fnOnTimer = [&](UINT uID) { timer.KillTimer(uID); };

    ASSERT_TRUE(MessagePump::RunUntil([&] { return timer.TickCount(uTimerID) >= 1; }, 5000));
    ASSERT_TRUE(MessagePump::RunQueued());
    ASSERT_EQ(1u, timer.m_vecEvent.size()) << "the killed timer ticked again or reached OnNamedTimer";
    EXPECT_FALSE(timer.m_vecEvent[0].bNamed);
}

TEST_F(MultimediaTimer, HandlerInAModalLoopIsNotEnteredAgainByItsOwnTimer)
{
    RecordingTimer timer;
    const UINT uModal = timer.SetTimer(5, L"Modal", 1);
    const UINT uAnimation = timer.SetTimer(5, CString(), 0);
    ASSERT_NE(0u, uModal);
    ASSERT_NE(0u, uAnimation);
    int nDepth = 0;
    int nMaxDepth = 0;
    int nAnimationTicksInLoop = 0;
    bool bLooped = false;
    timer.m_fnOnTimer = [&](UINT uID) {
        if (uID != uModal)
            return;
        nMaxDepth = std::max(nMaxDepth, ++nDepth);
        if (!bLooped) {
            bLooped = true;  // a handler that shows a modal window on its tick
            const int nBefore = timer.TickCount(uAnimation);
            MessagePump::RunUntil([&] { return timer.TickCount(uAnimation) - nBefore >= 3; }, 5000);
            nAnimationTicksInLoop = timer.TickCount(uAnimation) - nBefore;
        }
        --nDepth;
    };

    ASSERT_TRUE(MessagePump::RunUntil([&] { return bLooped && nDepth == 0; }, 5000));
    EXPECT_EQ(1, nMaxDepth) << "the timer ticked into its own running handler";
    EXPECT_GE(nAnimationTicksInLoop, 3) << "the object's other timer stopped during the loop";
}
