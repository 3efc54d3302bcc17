#pragma once
// The usage-time record of UpdateNote.ini [UseTime]: one ordered, non-overlapping record of
// use. The open period runs from LoginTime (written at start, not between 13:31 and 14:59);
// closing it (the 15:00 report, the end of the run, a period an earlier run left open) makes
// it a waiting record (UseTimeRecords) and moves LoginTime to its end in the same step, so a
// span of time is in at most one record, sent or waiting. The waiting records are then sent,
// oldest first, one at a time, each on a thread of its own (CUseTimeTask), never on the
// user-interface thread nor on the framework's task thread; their answers are applied back
// on the user-interface thread. The clock and the sending are replaceable, so the rules can
// be checked at any time of day.
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "framework/runtime/CHandOverWnd.h"
#include "service/UseTimeRecords.h"
#include <functional>
#include <memory>
#include <vector>

struct UseTimeRequest;
struct UseTimeRecordGate;

class CUseTime
{
public:
    typedef void (*PFN_LOCALTIME)(SYSTEMTIME* pTime);
    typedef UseTimeOutcome (*PFN_SEND)(const CStringW& strBody);
    // The record of a period and the account member that used it.
    typedef CStringW (*PFN_MAKE_RECORD)(const CStringW& strStart, const CStringW& strEnd, const CStringW& strMember);
    // The end of a sending pass, told on the user-interface thread: TRUE when no record
    // waits any more.
    typedef std::function<void(BOOL bAllTaken)> PassHandler;

    // construction
    CUseTime();
    ~CUseTime();
    CUseTime(const CUseTime&) = delete;
    CUseTime& operator=(const CUseTime&) = delete;

    // attributes
    void SetClock(PFN_LOCALTIME pfnLocalTime) { m_pfnLocalTime = pfnLocalTime; }
    void SetSender(PFN_SEND pfnSend) { m_pfnSend = pfnSend; }
    void SetRecordMaker(PFN_MAKE_RECORD pfnMakeRecord) { m_pfnMakeRecord = pfnMakeRecord; }
    // How long the end of the run waits for the records it sends.
    void SetEndWait(DWORD dwEndWait) { m_dwEndWait = dwEndWait; }
    // "%Y-%m-%d %H:%M:%S" of the clock's time now.
    CStringW Now() const;
    // "%Y-%m-%d %H:%M:%S": the form every stored time has, so texts compare as times.
    static CStringW FormatTime(const SYSTEMTIME& time);
    // A stored time in that form; the crash path's "%Y-%m-%d-%H:%M:%S" is brought to it.
    static CStringW NormalTime(const CStringW& strTime);
    // The clock's local time now.
    SYSTEMTIME LocalNow() const;
    // No login time is recorded from 13:31 to 14:59.
    static BOOL IsQuietTime(const SYSTEMTIME& time);
    // A sending pass runs: a request is on its way or its answer not applied yet.
    BOOL IsSending() const { return m_bPassRunning; }

    // operations
    // Closes the period an earlier run left open, records the login time and sends the
    // waiting records in the background.
    void StartUseTime();
    // Closes this run's period and sends the waiting records, waiting a bounded time for
    // them; what is not taken by then waits for the next run. A pass still running then is
    // let go of: nothing of it comes back here (DetachPass).
    void EndUseTime();
    // Opens a period at strStart for the signed-in account: LoginTime, and the account
    // member beside it, whose period it is also when another account signs in next; its
    // end so far is its start.
    void OpenPeriod(const CStringW& strStart);
    // The program was in use up to strEnd: a run ended without its end (killed, crashed)
    // leaves its open period ending there (EndTime).
    void KeepEndTime(const CStringW& strEnd);
    // The very end of the run: an answer that comes after this no longer touches the file
    // (it may wait for one being written now, never for a request).
    void CloseRecords();
    // Closes the open period at strEnd: its record waits and LoginTime becomes strEnd.
    // Nothing happens without an open period or when it would not end after its start.
    void ClosePeriod(const CStringW& strEnd);
    // The session ends (logoff, shutdown), and the process may be ended at any moment after:
    // asked (bEnds FALSE), the end time is kept; told (bEnds TRUE), the period is closed to
    // the file. Nothing is sent and nothing waits.
    void SessionEnding(BOOL bEnds);
    // Sends the waiting records, oldest first, one at a time, each once a pass; a record
    // that is not delivered holds none behind it, but a record for which no connection to
    // the service could be made (or no address was known) ends the pass. Asked while a pass
    // runs, another pass follows it.
    void SendWaitingRecords(PassHandler fnDone);
    // Waits up to the time-out for the request under way and applies its answer here.
    // FALSE when it is still under way.
    BOOL FinishRequest(DWORD dwTimeout);
    // The answer of a request, on the user-interface thread; once only. A request that
    // could not be sent, or found no connection, ends the pass.
    void ApplyReply(const std::shared_ptr<UseTimeRequest>& spRequest);

private:
    void CloseLeftPeriod();
    void StartPass();
    void SendNextRecord();
    void EndPass();
    void DetachPass();
    static void OnReplyDue(void* pTarget, WPARAM wParam, LPARAM lParam);

    // state
    PFN_LOCALTIME m_pfnLocalTime { nullptr };
    PFN_SEND m_pfnSend { nullptr };
    PFN_MAKE_RECORD m_pfnMakeRecord { nullptr };
    DWORD m_dwEndWait { 30000 };
    std::shared_ptr<UseTimeRequest> m_spRequest;   // the request under way
    bool m_bPassRunning { false };
    std::vector<CStringW> m_vecPass;               // the records this pass sends, in order
    size_t m_nPassNext { 0 };
    std::vector<PassHandler> m_vecPassDone;        // told when this pass ends
    bool m_bPassAgain { false };                   // another pass was asked for meanwhile
    std::vector<PassHandler> m_vecAgainDone;
    std::shared_ptr<UseTimeRecordGate> m_spGate;
    CHandOverWnd m_wndReply;                       // the requests' threads post here
};
