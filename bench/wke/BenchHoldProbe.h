#pragma once
// How long the user-interface thread stays away from its message loop. The thread always has
// one message of the probe's own waiting in its queue, stamped with the time it was posted;
// each time the loop takes it, the next is posted behind whatever came meanwhile, so the
// longest wait of such a message is the longest the thread was held, however the hold began
// (a call of the library, a message the loop dispatched). A watchdog thread ends a figure
// that may never end: when the thread has been held past the give-up time, or the process has
// grown past what the shipped 32-bit client could ever hold, it says so and ends the process,
// so that the bench itself always ends and never starves the machine.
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
    double Elapsed() const;
    bool GaveUp() const { return Elapsed() > m_dGiveUp; }
    // The longest hold so far, counting the one that runs until now.
    double LongestHold() const;
    // The most the process's private memory has grown since the start, in bytes (sampled by
    // the watchdog, and now).
    SIZE_T LargestGrowth();

    // operations
    // The pump hands over every message it takes; true when it was the probe's own.
    bool Take(const MSG& msg);

private:
    void Post();
    void Watch();
    void GiveUp(const char* pszReason);
    void NoteGrowth();
    long Now() const;  // microseconds from the start, within a long for half an hour

    // state
    static const UINT kTurn = WM_APP + 0x3A0;
    const char* m_pszFigure;
    const double m_dGiveUp;
    const double m_dStart;
    const DWORD m_dwThread;
    const SIZE_T m_nStartWorkingSet;
    const SIZE_T m_nStartPrivate;
    std::atomic<SIZE_T> m_nLargestGrowth { 0 };
    std::atomic<long> m_nLongest { 0 };  // microseconds, like the stamps
    std::atomic<long> m_nPosted { 0 };  // when the message waiting now was posted
    std::atomic<bool> m_bStop { false };
    std::thread m_watchdog;
};
