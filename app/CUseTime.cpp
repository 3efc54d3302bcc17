#include "app/CUseTime.h"
#include "service/QRNLogin.h"
#include "service/UpdateNote.h"

namespace {

const wchar_t kLoginTime[] = L"LoginTime";
const wchar_t kEndTime[] = L"EndTime";
const wchar_t kPostJson[] = L"PostJson";

void LocalTimeNow(SYSTEMTIME* pTime)
{
    ::GetLocalTime(pTime);
}

} // namespace

CUseTime::CUseTime() : m_pfnLocalTime(LocalTimeNow), m_pfnPost(PostUseTimeLog)
{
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
    const CStringW strEnd = UpdateNote::GetUseTimeValue(kEndTime);
    const CStringW strLogin = UpdateNote::GetUseTimeValue(kLoginTime);
    const CStringW strPending = UpdateNote::GetUseTimeValue(kPostJson);
    if (!strPending.IsEmpty() || (!strLogin.IsEmpty() && !strEnd.IsEmpty())) {
        m_pfnPost(strLogin, strEnd, strPending);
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
