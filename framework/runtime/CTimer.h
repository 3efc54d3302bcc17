#pragma once
#include "framework/DuiKitApi.h"
#include "framework/runtime/CHandOverWnd.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <memory>
#include <vector>

// Periodic timers with an optional name, built on the multimedia timers: the timer base of
// every dialog and popup. A tick is never handled on the multimedia-timer thread: it is
// handed to the thread that set the object's first timer (the user-interface thread),
// which calls OnTimer and then, for a named timer, OnNamedTimer. While one tick of a timer
// waits or is being handled, further ticks of that timer merge into it, so a slow handler
// never faces a pile of ticks and is never entered again by its own timer. Once a timer is killed (the destructor kills all of them) no tick
// of it reaches the object, not even one that was already waiting.
class DUIKIT_API CTimer
{
public:
    // construction
    CTimer() = default;
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // attributes
    CString GetTimerName(UINT uTimerID) const;
    UINT GetTimerFlag(UINT uTimerID) const;

    // operations
    // A non-zero flag makes the timer a named timer whose ticks also reach OnNamedTimer.
    // Returns the timer id, 0 when the system refused the timer (its record is kept).
    UINT SetTimer(UINT uDelay, CString strTimerName, UINT uTimerFlag);
    // Both return the number of timers left.
    int KillTimer(UINT uTimerID);
    int KillTimerByName(CString strTimerName);
    void KillAllTimers();

    // overridables
    virtual void OnNamedTimer(UINT uTimerID, CString strTimerName) {}
    virtual void OnTimer(UINT uTimerID) = 0;

protected:
    // Not virtual: the object is never deleted through this base.
    ~CTimer();

private:
    // What the multimedia-timer thread sees of a timer. It lives until its timer has been
    // stopped for good (the kill waits for a running callback), so the callback never
    // reads freed memory.
    struct TickSlot
    {
        volatile LONG nPending { 0 };   // 1 from a tick's post until its handlers returned
        HWND hHandOver { nullptr };
        UINT uSerial { 0 };             // tells a new timer from a killed one with the same id
    };

    struct TimerRecord
    {
        UINT uTimerID { 0 };
        CString strName;
        UINT uFlag { 0 };
        std::unique_ptr<TickSlot> pSlot;
    };

    // One per tick being handled; the destructor marks them so that an object deleted by
    // its own tick handler is not touched afterwards.
    struct DispatchFrame
    {
        bool bDestroyed { false };
        DispatchFrame* pOuter { nullptr };
    };

    static void CALLBACK TimerCallback(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);
    static void OnTickDue(void* pTarget, WPARAM wParam, LPARAM lParam);
    void DispatchTick(UINT uTimerID, UINT uSerial);
    const TimerRecord* FindRecord(UINT uTimerID) const;
    TickSlot* FindSlot(UINT uTimerID, UINT uSerial) const;
    void RaiseResolution();
    static void StopTimer(TimerRecord& record);

    // state
    std::vector<TimerRecord> m_vecTimer;
    CHandOverWnd m_wndHandOver;
    UINT m_uLastSerial { 0 };
    bool m_bRaisedResolution { false };
    DispatchFrame* m_pDispatchFrame { nullptr };
};
