#include "framework/runtime/CTimer.h"
#include <algorithm>

namespace {

// The finest resolution the system offers, asked once per process; 0 when the device
// capabilities cannot be read, in which case the resolution is never raised.
UINT DeviceResolution()
{
    static const UINT uResolution = [] {
        TIMECAPS caps {};
        if (::timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR)
            return 0u;
        UINT uPeriod = std::max<UINT>(caps.wPeriodMin, 1);
        if (caps.wPeriodMax >= 1)
            uPeriod = std::min<UINT>(uPeriod, caps.wPeriodMax);
        return uPeriod;
    }();
    return uResolution;
}

UINT EventResolution()
{
    const UINT uResolution = DeviceResolution();
    return uResolution != 0 ? uResolution : 1;
}

} // namespace

// construction

CTimer::~CTimer()
{
    KillAllTimers();
    m_wndHandOver.Destroy();
    for (DispatchFrame* pFrame = m_pDispatchFrame; pFrame; pFrame = pFrame->pOuter)
        pFrame->bDestroyed = true;
    if (m_bRaisedResolution)
        ::timeEndPeriod(DeviceResolution());
}

// attributes

CString CTimer::GetTimerName(UINT uTimerID) const
{
    const TimerRecord* pRecord = FindRecord(uTimerID);
    return pRecord ? pRecord->strName : CString();
}

UINT CTimer::GetTimerFlag(UINT uTimerID) const
{
    const TimerRecord* pRecord = FindRecord(uTimerID);
    return pRecord ? pRecord->uFlag : 0;
}

// operations

UINT CTimer::SetTimer(UINT uDelay, CString strTimerName, UINT uTimerFlag)
{
    RaiseResolution();

    TimerRecord record;
    record.strName = strTimerName;
    record.uFlag = uTimerFlag;
    record.pSlot = std::make_unique<TickSlot>();
    // Ticks go to the thread that set the first timer; without that window there is no
    // safe way to deliver them, so no timer is started.
    if (m_wndHandOver.GetSafeHwnd() || m_wndHandOver.Create(&CTimer::OnTickDue, this)) {
        record.pSlot->hHandOver = m_wndHandOver.GetSafeHwnd();
        record.pSlot->uSerial = ++m_uLastSerial;
        record.uTimerID = ::timeSetEvent(uDelay, EventResolution(), &CTimer::TimerCallback,
            reinterpret_cast<DWORD_PTR>(record.pSlot.get()), TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    }
    const UINT uTimerID = record.uTimerID;
    m_vecTimer.push_back(std::move(record));
    return uTimerID;
}

int CTimer::KillTimer(UINT uTimerID)
{
    auto it = std::find_if(m_vecTimer.begin(), m_vecTimer.end(),
        [uTimerID](const TimerRecord& record) { return record.uTimerID == uTimerID; });
    if (it != m_vecTimer.end()) {
        StopTimer(*it);
        m_vecTimer.erase(it);
    }
    return static_cast<int>(m_vecTimer.size());
}

int CTimer::KillTimerByName(CString strTimerName)
{
    auto it = std::find_if(m_vecTimer.begin(), m_vecTimer.end(),
        [&strTimerName](const TimerRecord& record) { return record.strName == strTimerName; });
    if (it != m_vecTimer.end()) {
        StopTimer(*it);
        m_vecTimer.erase(it);
    }
    return static_cast<int>(m_vecTimer.size());
}

void CTimer::KillAllTimers()
{
    for (TimerRecord& record : m_vecTimer)
        StopTimer(record);
    m_vecTimer.clear();
}

// tick hand-over

void CALLBACK CTimer::TimerCallback(UINT uTimerID, UINT /*uMsg*/, DWORD_PTR dwUser, DWORD_PTR /*dw1*/, DWORD_PTR /*dw2*/)
{
    // The multimedia-timer thread: only the slot is read here, never the object.
    TickSlot* pSlot = reinterpret_cast<TickSlot*>(dwUser);
    if (!pSlot)
        return;
    if (::InterlockedExchange(&pSlot->nPending, 1) != 0)
        return;  // the previous tick is still waiting: this one merges into it
    if (!CHandOverWnd::Post(pSlot->hHandOver, uTimerID, pSlot->uSerial))
        ::InterlockedExchange(&pSlot->nPending, 0);  // lost; the next tick tries again
}

void CTimer::OnTickDue(void* pTarget, WPARAM wParam, LPARAM lParam)
{
    static_cast<CTimer*>(pTarget)->DispatchTick(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
}

void CTimer::DispatchTick(UINT uTimerID, UINT uSerial)
{
    if (!FindSlot(uTimerID, uSerial))
        return;  // killed after the tick was posted

    DispatchFrame frame;
    frame.pOuter = m_pDispatchFrame;
    m_pDispatchFrame = &frame;

    OnTimer(uTimerID);
    if (frame.bDestroyed)
        return;
    // The handler may have killed this timer or others; look the record up again.
    if (FindSlot(uTimerID, uSerial)) {
        const TimerRecord* pRecord = FindRecord(uTimerID);
        if (pRecord->uFlag != 0) {
            const CString strName = pRecord->strName;
            OnNamedTimer(uTimerID, strName);
            if (frame.bDestroyed)
                return;
        }
    }
    m_pDispatchFrame = frame.pOuter;

    // Ticks that came while the handlers ran merged into this one. Only now may the next
    // one be posted: a handler slower than its period then still leaves the thread time
    // for input and painting before the next tick, and never runs inside itself.
    if (TickSlot* pSlot = FindSlot(uTimerID, uSerial))
        ::InterlockedExchange(&pSlot->nPending, 0);
}

// helpers

const CTimer::TimerRecord* CTimer::FindRecord(UINT uTimerID) const
{
    for (const TimerRecord& record : m_vecTimer) {
        if (record.uTimerID == uTimerID)
            return &record;
    }
    return nullptr;
}

CTimer::TickSlot* CTimer::FindSlot(UINT uTimerID, UINT uSerial) const
{
    for (const TimerRecord& record : m_vecTimer) {
        if (record.uTimerID == uTimerID && record.uTimerID != 0 && record.pSlot->uSerial == uSerial)
            return record.pSlot.get();
    }
    return nullptr;
}

void CTimer::RaiseResolution()
{
    // Raised once for each object that runs timers and lowered once by its destructor, so
    // the system resolution returns to normal when the last such object is gone.
    if (m_bRaisedResolution || DeviceResolution() == 0)
        return;
    m_bRaisedResolution = (::timeBeginPeriod(DeviceResolution()) == TIMERR_NOERROR);
}

void CTimer::StopTimer(TimerRecord& record)
{
    // Synchronous kill: returns only when no callback of this timer runs or will run.
    if (record.uTimerID != 0)
        ::timeKillEvent(record.uTimerID);
    record.uTimerID = 0;
}
