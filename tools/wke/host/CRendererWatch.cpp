#include "CRendererWatch.h"

namespace {

// Signed: a time set by another thread after the clock was read is not in the past.
bool Passed(DWORD since, DWORD now, DWORD span)
{
    return static_cast<LONG>(now - since) > static_cast<LONG>(span);
}

} // namespace

CRendererWatch::~CRendererWatch()
{
    if (HANDLE process = m_hProcess.load())
        ::CloseHandle(process);
}

void CRendererWatch::Sent(uint32_t seq, bool work)
{
    const DWORD now = ::GetTickCount();
    std::lock_guard<std::mutex> guard(m_lock);
    // Nothing waited before: the renderer's time to answer starts now.
    if (m_nAnswered >= m_nSent)
        m_nWaitingSince = now;
    m_nSent = seq;
    if (!work)
        return;
    m_bWorkAsked = true;
    m_nWorkAfter = seq - 1;
    m_nWorkSince = 0;
    StartWorkWhenReached(now);
}

void CRendererWatch::WorkFollows(uint32_t seq)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nWorkAfter = seq;
    StartWorkWhenReached(::GetTickCount());
}

void CRendererWatch::WorkDone()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bWorkAsked = false;
    m_nWorkSince = 0;
}

bool CRendererWatch::Received(uint32_t seq, bool hello)
{
    const DWORD now = ::GetTickCount();
    std::lock_guard<std::mutex> guard(m_lock);
    // The hello comes first and once: a renderer that talks before it, or says it again, is not
    // what the host started.
    if (seq > m_nSent || hello == m_bHello)
        return false;
    // Only an answer (or the hello, from which the time for answers counts) restarts the clock:
    // a renderer that chatters without answering is held to the same time as a silent one.
    if (hello || seq > m_nAnswered)
        m_nWaitingSince = now;
    m_bHello = true;
    if (seq > m_nAnswered)
        m_nAnswered = seq;
    StartWorkWhenReached(now);
    return true;
}

void CRendererWatch::StartWorkWhenReached(DWORD now)
{
    if (m_bHello && m_bWorkAsked && m_nWorkSince == 0 && m_nAnswered >= m_nWorkAfter)
        m_nWorkSince = now | 1;  // 0 means not yet
}

CRendererWatch::Late CRendererWatch::Check(DWORD now, DWORD startMs, DWORD pageMs, DWORD answerMs) const
{
    if (m_bStalled.load())
        return Late::NoAnswer;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bHello)
        return Passed(m_nStarted, now, startMs) ? Late::Start : Late::None;
    if (m_bWorkAsked && m_nWorkSince != 0 && Passed(m_nWorkSince, now, pageMs))
        return Late::PageTime;
    if (m_nAnswered < m_nSent && Passed(m_nWaitingSince, now, answerMs))
        return Late::NoAnswer;
    return Late::None;
}
