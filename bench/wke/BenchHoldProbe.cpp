#include "BenchHoldProbe.h"
#include "BenchClock.h"
#include <psapi.h>
#include <algorithm>
#include <cstdio>

namespace {

// An idle loop turns about this often: fine enough for a hold of 100 ms, cheap in processor time.
const DWORD kIdleTurnMs = 1;
const DWORD kWatchMs = 100;
// A 32-bit process has at most 4 GB of addresses: a figure that needs more than this has
// failed in the shipped client already, and would only starve the machine here.
const SIZE_T kMaxGrowth = static_cast<SIZE_T>(3) << 30;

SIZE_T WorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)) ? counters.WorkingSetSize : 0;
}

// The memory the process has committed for itself.
SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PagefileUsage : 0;
}

} // namespace

BenchHoldProbe::BenchHoldProbe(const char* pszFigure, double dGiveUp)
    : m_pszFigure(pszFigure), m_dGiveUp(dGiveUp), m_dStart(BenchSeconds()), m_dwThread(::GetCurrentThreadId()),
      m_nStartWorkingSet(WorkingSet()), m_nStartPrivate(PrivateBytes())
{
    Post();
    m_watchdog = std::thread([this] { Watch(); });
}

BenchHoldProbe::~BenchHoldProbe()
{
    m_bStop = true;
    m_watchdog.join();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, kTurn, kTurn, PM_REMOVE)) {
    }
}

double BenchHoldProbe::Elapsed() const
{
    return BenchSeconds() - m_dStart;
}

long BenchHoldProbe::Now() const
{
    return static_cast<long>(Elapsed() * 1e6);
}

double BenchHoldProbe::LongestHold() const
{
    return std::max<long>(m_nLongest, Now() - m_nPosted) * 1e-6;
}

bool BenchHoldProbe::Take(const MSG& msg)
{
    if (msg.hwnd != nullptr || msg.message != kTurn)
        return false;
    m_nLongest = std::max<long>(m_nLongest, Now() - m_nPosted);
    // Without other work the loop would spin on its own messages: it waits a little for input.
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kIdleTurnMs, QS_ALLINPUT);
    Post();
    return true;
}

SIZE_T BenchHoldProbe::LargestGrowth()
{
    NoteGrowth();
    return m_nLargestGrowth;
}

void BenchHoldProbe::NoteGrowth()
{
    const SIZE_T nPrivate = PrivateBytes();
    const SIZE_T nGrowth = nPrivate > m_nStartPrivate ? nPrivate - m_nStartPrivate : 0;
    SIZE_T nSeen = m_nLargestGrowth;
    while (nGrowth > nSeen && !m_nLargestGrowth.compare_exchange_weak(nSeen, nGrowth)) {
    }
}

void BenchHoldProbe::Post()
{
    m_nPosted = Now();
    ::PostThreadMessageW(m_dwThread, kTurn, 0, 0);
}

void BenchHoldProbe::Watch()
{
    char szReason[96];
    while (!m_bStop) {
        const long nHeld = Now() - m_nPosted;
        if (Elapsed() > m_dGiveUp && nHeld > static_cast<long>(kWatchMs) * 1000 * 2) {
            std::snprintf(szReason, sizeof szReason, "did not end in %.0f s", m_dGiveUp);
            GiveUp(szReason);
        }
        const SIZE_T nWorkingSet = WorkingSet();
        if (nWorkingSet > m_nStartWorkingSet && nWorkingSet - m_nStartWorkingSet > kMaxGrowth) {
            std::snprintf(szReason, sizeof szReason, "given up after %.1f s, the process had grown by 3 GB", Elapsed());
            GiveUp(szReason);
        }
        NoteGrowth();
        ::Sleep(kWatchMs);
    }
}

void BenchHoldProbe::GiveUp(const char* pszReason)
{
    // One write: the user-interface thread may be printing too.
    char szLine[512];
    std::snprintf(szLine, sizeof szLine, "%s: %s; the user-interface thread held for %.1f s by then (longest hold);"
        " the figures after it were not measured\n", m_pszFigure, pszReason, LongestHold());
    std::fputs(szLine, stdout);
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), 3);
}
