#include "app/CUseTime.h"
#include "app/CUseTimeTask.h"
#include "framework/runtime/DuiSystem.h"
#include "service/QRN.h"
#include "service/QRNLogin.h"
#include "service/UpdateNote.h"

namespace {

const wchar_t kLoginTime[] = L"LoginTime";
const wchar_t kEndTime[] = L"EndTime";
const wchar_t kLoginMember[] = L"LoginMem";

void LocalTimeNow(SYSTEMTIME* pTime)
{
    ::GetLocalTime(pTime);
}

} // namespace

CUseTime::CUseTime()
    : m_pfnLocalTime(LocalTimeNow)
    , m_pfnSend(SendUseTimeRecord)
    , m_pfnMakeRecord(MakeUseTimeRecord)
    , m_spGate(std::make_shared<UseTimeRecordGate>())
{
}

CUseTime::~CUseTime()
{
    // A request may still be on its thread: it posts to no one.
    if (m_spRequest)
        m_spRequest->bDetached = true;
    m_wndReply.Destroy();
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

BOOL CUseTime::IsQuietTime(const SYSTEMTIME& time)
{
    return time.wHour == 14 || (time.wHour == 13 && time.wMinute > 30);
}

void CUseTime::StartUseTime()
{
    BeginUseTimeRun();
    CloseLeftPeriod();
    UpdateNote::SetUseTimeValue(kLoginTime, L"");
    UpdateNote::SetUseTimeValue(kEndTime, L"");
    UpdateNote::SetUseTimeValue(kLoginMember, L"");
    if (!IsQuietTime(LocalNow()))
        OpenPeriod(Now());
    SendWaitingRecords(PassHandler());
}

// A run that crashed (its end kept by the crash-report run) or whose end could not be
// settled left its period open up to EndTime. A record that earlier builds kept of the
// same period, or of its first part, is not counted again: the period starts after the
// latest end of the waiting records.
void CUseTime::CloseLeftPeriod()
{
    const CStringW strEnd = NormalTime(UpdateNote::GetUseTimeValue(kEndTime));
    CStringW strStart = NormalTime(UpdateNote::GetUseTimeValue(kLoginTime));
    if (strStart.IsEmpty() || strEnd.IsEmpty())
        return;
    for (const UpdateNote::WaitingUseTimeRecord& record : UpdateNote::GetWaitingUseTimeRecords()) {
        const CStringW strRecordEnd = NormalTime(UseTimeRecordEnd(record.body));
        if (strRecordEnd.Compare(strStart) > 0)
            strStart = strRecordEnd;
    }
    UpdateNote::SetUseTimeValue(kLoginTime, strStart);
    ClosePeriod(strEnd);
}

void CUseTime::EndUseTime()
{
    const CStringW strNow = Now();
    ClosePeriod(strNow);
    UpdateNote::SetUseTimeValue(kLoginTime, L"");
    UpdateNote::SetUseTimeValue(kEndTime, L"");
    UpdateNote::SetUseTimeValue(kLoginMember, L"");
    SendWaitingRecords(PassHandler());
    // Bounded: each request has its own bounds, and the whole end waits no longer than this.
    const DWORD dwStart = ::GetTickCount();
    while (m_bPassRunning && m_spRequest) {
        const DWORD dwSpent = ::GetTickCount() - dwStart;
        if (dwSpent >= m_dwEndWait || !FinishRequest(m_dwEndWait - dwSpent))
            break;
    }
    if (m_bPassRunning) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CUseTime: the usage records still being sent wait for the next run");
        DetachPass();
    }
}

// The request under way keeps running on its thread, but nothing of the pass comes back:
// no answer is applied, no record follows, no one is told.
void CUseTime::DetachPass()
{
    if (m_spRequest)
        m_spRequest->bDetached = true;
    m_spRequest.reset();
    m_bPassRunning = false;
    m_bPassAgain = false;
    m_vecPass.clear();
    m_nPassNext = 0;
    m_vecPassDone.clear();
    m_vecAgainDone.clear();
}

void CUseTime::CloseRecords()
{
    std::lock_guard<std::mutex> lock(m_spGate->mutex);
    m_spGate->bClosed = true;
}

// The end is written with the start: a run killed before anything else kept its end leaves
// a period that the next start closes, not one without an end that it would have to drop.
void CUseTime::OpenPeriod(const CStringW& strStart)
{
    UpdateNote::SetUseTimeValue(kLoginMember, QRN::CopyInfo().mem);
    UpdateNote::SetUseTimeValue(kLoginTime, strStart);
    KeepEndTime(strStart);
}

void CUseTime::KeepEndTime(const CStringW& strEnd)
{
    UpdateNote::SetUseTimeValue(kEndTime, strEnd);
}

void CUseTime::SessionEnding(BOOL bEnds)
{
    const CStringW strNow = Now();
    if (bEnds)
        ClosePeriod(strNow);
    KeepEndTime(strNow);
}

void CUseTime::ClosePeriod(const CStringW& strEnd)
{
    const CStringW strStart = NormalTime(UpdateNote::GetUseTimeValue(kLoginTime));
    const CStringW strNormalEnd = NormalTime(strEnd);
    if (strStart.IsEmpty() || strNormalEnd.Compare(strStart) <= 0)
        return;
    // The record first, then the start moves: a run that ends in between has the period
    // twice at worst, and the next start counts it once (CloseLeftPeriod).
    AddWaitingUseTimeRecord(m_pfnMakeRecord(strStart, strNormalEnd, UpdateNote::GetUseTimeValue(kLoginMember)));
    UpdateNote::SetUseTimeValue(kLoginTime, strNormalEnd);
}

void CUseTime::SendWaitingRecords(PassHandler fnDone)
{
    if (m_bPassRunning) {
        m_bPassAgain = true;
        if (fnDone)
            m_vecAgainDone.push_back(std::move(fnDone));
        return;
    }
    if (fnDone)
        m_vecPassDone.push_back(std::move(fnDone));
    StartPass();
}

void CUseTime::StartPass()
{
    m_bPassRunning = true;
    m_vecPass = ReadableWaitingUseTimeRecords();
    m_nPassNext = 0;
    SendNextRecord();
}

void CUseTime::SendNextRecord()
{
    if (m_nPassNext >= m_vecPass.size()) {
        EndPass();
        return;
    }
    auto spRequest = std::make_shared<UseTimeRequest>();
    spRequest->strBody = m_vecPass[m_nPassNext++];
    spRequest->pfnSend = m_pfnSend;
    spRequest->spGate = m_spGate;
    if (!m_wndReply.GetSafeHwnd())
        m_wndReply.Create(&CUseTime::OnReplyDue, this);
    spRequest->hReply = m_wndReply.GetSafeHwnd();
    if (!spRequest->hDone || !spRequest->hReply) {
        EndPass();
        return;
    }
    m_spRequest = spRequest;
    if (!CUseTimeTask::Start(spRequest)) {
        m_spRequest.reset();
        EndPass();
    }
}

void CUseTime::OnReplyDue(void* pTarget, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Also a late message of a request that was waited for already: it finds nothing to do.
    static_cast<CUseTime*>(pTarget)->FinishRequest(0);
}

void CUseTime::EndPass()
{
    m_bPassRunning = false;
    m_vecPass.clear();
    m_nPassNext = 0;
    std::vector<PassHandler> handlers;
    handlers.swap(m_vecPassDone);
    // Read before another pass puts a request on its way.
    const BOOL bAllTaken = UpdateNote::GetWaitingUseTimeRecords().empty();
    if (m_bPassAgain) {
        m_bPassAgain = false;
        m_vecPassDone.swap(m_vecAgainDone);
        StartPass();
    }
    for (const PassHandler& fnDone : handlers)
        fnDone(bAllTaken);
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
    if (request.bApplied || m_spRequest != spRequest)
        return;
    request.bApplied = true;
    m_spRequest.reset();
    const LONG nOutcome = request.nOutcome;
    // With no address, or no connection to the service at all, every other record would
    // fail the same way: they wait for the next pass. Anything that reached the service is
    // this record's own fate, and the younger ones still go; each is tried once a pass.
    if (nOutcome < 0 || nOutcome == static_cast<LONG>(UseTimeOutcome::Unreachable)
        || nOutcome == static_cast<LONG>(UseTimeOutcome::NotSent)) {
        EndPass();
        return;
    }
    SendNextRecord();
}
