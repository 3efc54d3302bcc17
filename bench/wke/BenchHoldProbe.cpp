#include "BenchHoldProbe.h"
#include "BenchClock.h"
#include <algorithm>
#include <cstdio>

namespace {

const DWORD kTickMs = 5;
// The thread is counted as held, not merely busy with a last message, once a tick has
// waited this long past the give-up time.
const double kHeldPastGiveUp = 1.0;

} // namespace

BenchHoldProbe::BenchHoldProbe(const char* pszFigure, double dGiveUp)
    : m_pszFigure(pszFigure), m_dGiveUp(dGiveUp), m_dStart(BenchSeconds()), m_dwThread(::GetCurrentThreadId())
{
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before the first post
    m_ticker = std::thread([this] { Tick(); });
}

BenchHoldProbe::~BenchHoldProbe()
{
    m_bStop = true;
    m_ticker.join();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, kTick, kTick, PM_REMOVE)) {
    }
}

double BenchHoldProbe::Elapsed() const
{
    return BenchSeconds() - m_dStart;
}

bool BenchHoldProbe::Take(const MSG& msg)
{
    if (msg.hwnd != nullptr || msg.message != kTick)
        return false;
    const double dPosted = m_dStart + static_cast<double>(msg.lParam) * 1e-6;
    m_dLongest = std::max(m_dLongest, BenchSeconds() - dPosted);
    m_bOutstanding = false;
    return true;
}

void BenchHoldProbe::Tick()
{
    double dPosted = 0;
    while (!m_bStop) {
        const double dNow = BenchSeconds();
        if (!m_bOutstanding) {
            m_bOutstanding = true;
            dPosted = dNow;
            // Microseconds from the start: within the 32 bits of the 32-bit build for half an hour.
            const LPARAM lStamp = static_cast<LPARAM>((dNow - m_dStart) * 1e6);
            if (!::PostThreadMessageW(m_dwThread, kTick, 0, lStamp))
                m_bOutstanding = false;
        } else if (dNow - m_dStart > m_dGiveUp && dNow - dPosted > kHeldPastGiveUp) {
            std::printf("%s: did not finish in %.0f s (the user-interface thread is still held); the figures after it"
                " were not measured\n", m_pszFigure, m_dGiveUp);
            std::fflush(stdout);
            ::TerminateProcess(::GetCurrentProcess(), 3);
        }
        ::Sleep(kTickMs);
    }
}
