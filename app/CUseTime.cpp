#include "app/CUseTime.h"
#include "app/CUseTimeTask.h"
#include "framework/runtime/DuiSystem.h"
#include "service/QRNLogin.h"
#include "service/UpdateNote.h"
#include <algorithm>
#include <vector>

namespace {

const wchar_t kLoginTime[] = L"LoginTime";
const wchar_t kEndTime[] = L"EndTime";
const wchar_t kPostJson[] = L"PostJson";
// Longer than a request's own bounds (connect and transfer): the end of the run waits
// this long for the answer of a request under way before it reports the rest.
const DWORD kFinishWait = 30000;

void LocalTimeNow(SYSTEMTIME* pTime)
{
    ::GetLocalTime(pTime);
}

} // namespace

CUseTime::CUseTime() : m_pfnLocalTime(LocalTimeNow), m_pfnPost(PostUseTimeLog)
{
}

CUseTime::~CUseTime()
{
    // A request may still be on the task thread: its answer finds no one to apply it.
    if (m_spRequest)
        m_spRequest->pOwner = nullptr;
}

CStringW CUseTime::Now() const
{
    return FormatTime(LocalNow());
}

CStringW CUseTime::FormatTime(const SYSTEMTIME& st)
{
    CStringW strTime;
    strTime.Format(L"%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
        st.wSecond);
    return strTime;
}

CStringW CUseTime::NormalTime(const CStringW& strTime)
{
    CStringW strNormal = strTime;
    if (strNormal.GetLength() == 19 && strNormal[10] == L'-')
        strNormal.SetAt(10, L' ');
    return strNormal;
}

SYSTEMTIME CUseTime::LocalNow() const
{
    SYSTEMTIME st {};
    m_pfnLocalTime(&st);
    return st;
}

BOOL CUseTime::Post(const CStringW& strLoginTime, const CStringW& strEndTime, const CStringW& strPending) const
{
    return m_pfnPost(strLoginTime, strEndTime, strPending);
}

BOOL CUseTime::IsQuietTime(const SYSTEMTIME& time)
{
    return time.wHour == 14 || (time.wHour == 13 && time.wMinute > 30);
}

void CUseTime::StartUseTime()
{
    // The records left waiting go first, oldest first; each one taken moves the stored
    // period's start after it.
    const std::vector<CStringW> waiting = UpdateNote::GetWaitingUseTimeRecords();
    std::vector<CStringW> stillWaiting;
    for (const CStringW& strPending : waiting) {
        if (m_pfnPost(CStringW(), CStringW(), strPending))
            MoveLoginTimeTo(UseTimeRecordEnd(strPending));
        else
            stillWaiting.push_back(strPending);
    }
    // Then the period the last run left unreported: a run that crashed (its end kept by the
    // crash-report run) or whose last report failed. When a record still waiting is that
    // very period it is not sent twice.
    const CStringW strLogin = UpdateNote::GetUseTimeValue(kLoginTime);
    const CStringW strEnd = UpdateNote::GetUseTimeValue(kEndTime);
    const bool bPeriodWaits = std::any_of(stillWaiting.begin(), stillWaiting.end(),
        [&strEnd](const CStringW& strPending) { return NormalTime(UseTimeRecordEnd(strPending)) == NormalTime(strEnd); });
    const bool bPeriodLeft = !strLogin.IsEmpty() && !strEnd.IsEmpty()
        && NormalTime(strLogin).Compare(NormalTime(strEnd)) < 0 && !bPeriodWaits;
    if (bPeriodLeft)
        m_pfnPost(strLogin, strEnd, CStringW());
    if (!waiting.empty() || (!strLogin.IsEmpty() && !strEnd.IsEmpty())) {
        UpdateNote::SetUseTimeValue(kLoginTime, L"");
        UpdateNote::SetUseTimeValue(kEndTime, L"");
    }
    SYSTEMTIME st {};
    m_pfnLocalTime(&st);
    if (IsQuietTime(st))
        return;
    UpdateNote::SetUseTimeValue(kLoginTime, Now());
}

void CUseTime::EndUseTime()
{
    // A report still under way could carry part of this period: its answer comes first.
    if (!FinishRequest(kFinishWait)) {
        UpdateNote::SetUseTimeValue(kEndTime, Now());
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CUseTime: a usage-time request is still under way; the end time waits");
        return;
    }
    const CStringW strNow = Now();
    const CStringW strLogin = UpdateNote::GetUseTimeValue(kLoginTime);
    if (strLogin.IsEmpty())
        return;
    if (m_pfnPost(strLogin, strNow, CStringW())) {
        UpdateNote::SetUseTimeValue(kLoginTime, L"");
        UpdateNote::SetUseTimeValue(kEndTime, L"");
    } else {
        UpdateNote::SetUseTimeValue(kEndTime, strNow);
    }
}

BOOL CUseTime::ReportInBackground(const CStringW& strLogin, const CStringW& strEnd, ReplyHandler fnReply)
{
    auto spRequest = std::make_shared<UseTimeRequest>();
    spRequest->strLogin = strLogin;
    spRequest->strEnd = strEnd;
    spRequest->strReportedEnd = strEnd;
    spRequest->fnReply = std::move(fnReply);
    return Queue(std::move(spRequest));
}

BOOL CUseTime::ResendInBackground(const CStringW& strPending, ReplyHandler fnReply)
{
    auto spRequest = std::make_shared<UseTimeRequest>();
    spRequest->strPending = strPending;
    spRequest->strReportedEnd = UseTimeRecordEnd(strPending);
    spRequest->fnReply = std::move(fnReply);
    return Queue(std::move(spRequest));
}

BOOL CUseTime::Queue(std::shared_ptr<UseTimeRequest> spRequest)
{
    if (m_spRequest || !spRequest->hDone)
        return FALSE;
    spRequest->pfnPost = m_pfnPost;
    spRequest->pOwner = this;
    m_spRequest = spRequest;
    if (DuiSystem::Instance()->GetTaskRunner().AddTask(new CUseTimeTask(spRequest, CUseTimeTask::PostStep)) == 0) {
        m_spRequest.reset();
        return FALSE;
    }
    return TRUE;
}

BOOL CUseTime::FinishRequest(DWORD dwTimeout)
{
    if (!m_spRequest)
        return TRUE;
    const std::shared_ptr<UseTimeRequest> spRequest = m_spRequest;
    if (::WaitForSingleObject(spRequest->hDone, dwTimeout) != WAIT_OBJECT_0)
        return FALSE;
    ApplyReply(spRequest);
    return TRUE;
}

void CUseTime::ApplyReply(const std::shared_ptr<UseTimeRequest>& spRequest)
{
    UseTimeRequest& request = *spRequest;
    if (request.bApplied)
        return;
    request.bApplied = true;
    if (m_spRequest == spRequest)
        m_spRequest.reset();
    // A request dropped before it was sent has no answer: nothing changes.
    if (request.nAccepted < 0)
        return;
    const BOOL bAccepted = request.nAccepted > 0;
    if (bAccepted)
        MoveLoginTimeTo(request.strReportedEnd);
    if (request.fnReply)
        request.fnReply(bAccepted);
}

// The period up to strEnd has been reported: the stored one starts there now, unless it
// starts later already (a record of an earlier run) or none is stored.
void CUseTime::MoveLoginTimeTo(const CStringW& strEnd)
{
    const CStringW strReportedEnd = NormalTime(strEnd);
    const CStringW strLogin = NormalTime(UpdateNote::GetUseTimeValue(kLoginTime));
    if (strReportedEnd.IsEmpty() || strLogin.IsEmpty() || strLogin.Compare(strReportedEnd) >= 0)
        return;
    UpdateNote::SetUseTimeValue(kLoginTime, strReportedEnd);
}
