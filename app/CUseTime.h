#pragma once
// The usage-time record of UpdateNote.ini [UseTime]: the login time written at start (not
// between 13:31 and 14:59), posted with the end time when the program ends, and a record
// left from the last run sent again at start. The clock and the request are replaceable,
// so the rules can be checked at any time of day.
#include "platform/Win32.h"
#include "platform/CStringT.h"

class CUseTime
{
public:
    typedef void (*PFN_LOCALTIME)(SYSTEMTIME* pTime);
    typedef BOOL (*PFN_POST)(CStringW strLoginTime, CStringW strEndTime, CStringW strPending);

    // construction
    CUseTime();

    // attributes
    void SetClock(PFN_LOCALTIME pfnLocalTime) { m_pfnLocalTime = pfnLocalTime; }
    void SetPoster(PFN_POST pfnPost) { m_pfnPost = pfnPost; }
    // "%Y-%m-%d %H:%M:%S" of the clock's time now.
    CStringW Now() const;
    // "%Y-%m-%d %H:%M:%S": the form every stored time has, so texts compare as times.
    static CStringW FormatTime(const SYSTEMTIME& time);
    // The clock's local time now.
    SYSTEMTIME LocalNow() const;
    // Posts through the poster: TRUE on success (a failed body waits as PostJson).
    BOOL Post(const CStringW& strLoginTime, const CStringW& strEndTime, const CStringW& strPending) const;
    // No login time is recorded from 13:31 to 14:59.
    static BOOL IsQuietTime(const SYSTEMTIME& time);

    // operations
    void StartUseTime();
    void EndUseTime();

private:
    // state
    PFN_LOCALTIME m_pfnLocalTime { nullptr };
    PFN_POST m_pfnPost { nullptr };
};
