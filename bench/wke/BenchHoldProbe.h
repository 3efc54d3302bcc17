#pragma once
// How long the user-interface thread stays away from its message loop. A ticker thread posts
// the thread a message whenever the last one has been taken, stamped with the time it was
// posted; the longest wait of such a message is the longest the thread was held. The ticker
// is also the watchdog of a figure that may never end: when the thread has been held past the
// give-up time, it says so and ends the process, so that the bench itself always ends.
#include "platform/Win32.h"
#include <atomic>
#include <thread>

class BenchHoldProbe {
public:
    // construction
    // pszFigure names the figure in the watchdog's line; dGiveUp is in seconds from now.
    BenchHoldProbe(const char* pszFigure, double dGiveUp);
    ~BenchHoldProbe();
    BenchHoldProbe(const BenchHoldProbe&) = delete;
    BenchHoldProbe& operator=(const BenchHoldProbe&) = delete;

    // attributes
    double LongestHold() const { return m_dLongest; }
    double Elapsed() const;
    bool GaveUp() const { return Elapsed() > m_dGiveUp; }

    // operations
    // The pump hands over every message it takes; true when it was the probe's tick.
    bool Take(const MSG& msg);

private:
    void Tick();

    // state
    static const UINT kTick = WM_APP + 0x3A0;
    const char* m_pszFigure;
    const double m_dGiveUp;
    const double m_dStart;
    const DWORD m_dwThread;
    double m_dLongest { 0 };
    std::atomic<bool> m_bOutstanding { false };
    std::atomic<bool> m_bStop { false };
    std::thread m_ticker;
};
