#pragma once
// The usage-time record of UpdateNote.ini [UseTime]: the login time written at start (not
// between 13:31 and 14:59), posted with the end time when the program ends, and the records
// left waiting by earlier runs sent again at start. The clock and the request are replaceable,
// so the rules can be checked at any time of day.
//
// While the main window runs, its reports and resends go to the framework's task thread
// (CUseTimeTask), one at a time, and their answers are applied on the user-interface
// thread. A period is reported once: when a report or a resent record is accepted, the
// stored LoginTime moves to the end of the period it carried, so that neither the next
// report nor the end of the run sends that period again.
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <functional>
#include <memory>

struct UseTimeRequest;

class CUseTime
{
public:
    typedef void (*PFN_LOCALTIME)(SYSTEMTIME* pTime);
    typedef BOOL (*PFN_POST)(CStringW strLoginTime, CStringW strEndTime, CStringW strPending);
    // What became of a request, told on the user-interface thread.
    typedef std::function<void(BOOL bAccepted)> ReplyHandler;

    // construction
    CUseTime();
    ~CUseTime();
    CUseTime(const CUseTime&) = delete;
    CUseTime& operator=(const CUseTime&) = delete;

    // attributes
    void SetClock(PFN_LOCALTIME pfnLocalTime) { m_pfnLocalTime = pfnLocalTime; }
    void SetPoster(PFN_POST pfnPost) { m_pfnPost = pfnPost; }
    // "%Y-%m-%d %H:%M:%S" of the clock's time now.
    CStringW Now() const;
    // "%Y-%m-%d %H:%M:%S": the form every stored time has, so texts compare as times.
    static CStringW FormatTime(const SYSTEMTIME& time);
    // A stored time in that form; the crash path's "%Y-%m-%d-%H:%M:%S" is brought to it.
    static CStringW NormalTime(const CStringW& strTime);
    // The clock's local time now.
    SYSTEMTIME LocalNow() const;
    // Posts through the poster: TRUE on success (a failed body waits among the records).
    BOOL Post(const CStringW& strLoginTime, const CStringW& strEndTime, const CStringW& strPending) const;
    // No login time is recorded from 13:31 to 14:59.
    static BOOL IsQuietTime(const SYSTEMTIME& time);
    // A request is on the task thread or its answer not applied yet.
    BOOL IsRequestUnderWay() const { return m_spRequest != nullptr; }

    // operations
    void StartUseTime();
    void EndUseTime();
    // On the task thread, one request at a time: FALSE, nothing queued, while one is
    // under way. Reports the period strLogin..strEnd.
    BOOL ReportInBackground(const CStringW& strLogin, const CStringW& strEnd, ReplyHandler fnReply);
    // Sends the stored record again.
    BOOL ResendInBackground(const CStringW& strPending, ReplyHandler fnReply);
    // Waits up to the time-out for the request under way and applies its answer here.
    // FALSE when it is still under way.
    BOOL FinishRequest(DWORD dwTimeout);
    // The answer of a request, on the user-interface thread (CUseTimeTask); once only. A
    // request dropped unsent is only forgotten.
    void ApplyReply(const std::shared_ptr<UseTimeRequest>& spRequest);

private:
    BOOL Queue(std::shared_ptr<UseTimeRequest> spRequest);
    void MoveLoginTimeTo(const CStringW& strEnd);

    // state
    PFN_LOCALTIME m_pfnLocalTime { nullptr };
    PFN_POST m_pfnPost { nullptr };
    std::shared_ptr<UseTimeRequest> m_spRequest;   // the request under way
};
