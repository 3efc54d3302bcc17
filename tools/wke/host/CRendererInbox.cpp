/*
 * Queues a renderer's messages for the window, charging each one's framed size against this
 * inbox's bound and a process-wide atomic bound. The reader thread calls Add and End, the window
 * calls Take, and the watchdog calls Overlooked, all under one lock. m_bWoken ensures a single
 * wake-up post per burst until Take finds the queue empty.
 */
#include "CRendererInbox.h"

#include "RendererProtocol.h"

#include <algorithm>
#include <atomic>

namespace {

size_t Cost(const CRendererMessage& message)
{
    return sizeof(RendererProtocol::CFrameHeader) + message.Size();
}

// The bytes waiting in every inbox of the process.
std::atomic<size_t> g_nProcessBytes { 0 };

// The process's count grown by bytes, unless that passes its bound.
bool ChargeProcess(size_t bytes)
{
    // On failure, compare_exchange_weak reloads waiting, so the bound is rechecked against the
    // current total. For example, 60 MB waiting plus 5 MB is refused.
    size_t waiting = g_nProcessBytes.load();
    do {
        if (waiting + bytes > CRendererInbox::kMaxProcessBytes)
            return false;
    } while (!g_nProcessBytes.compare_exchange_weak(waiting, waiting + bytes));
    return true;
}

} // namespace

CRendererInbox::~CRendererInbox()
{
    Release(m_nBytes);
}

void CRendererInbox::Release(size_t bytes)
{
    bytes = std::min(bytes, m_nBytes);
    m_nBytes -= bytes;
    g_nProcessBytes.fetch_sub(bytes);
}

CRendererInbox::Put CRendererInbox::Add(std::unique_ptr<CRendererMessage> message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const size_t cost = Cost(*message);
    // The per-inbox check comes before ChargeProcess, so a refused message charges nothing.
    if (m_bEnded || m_nBytes + cost > kMaxBytes || !ChargeProcess(cost))
        return Put::Refused;
    try {
        m_messages.push_back(std::move(message));
    } catch (...) {
        // m_nBytes has not been raised yet, so only the process charge is returned.
        g_nProcessBytes.fetch_sub(cost);
        throw;
    }
    m_nBytes += cost;
    // A wake-up is already pending, so only the first message after an empty Take posts one.
    if (m_bWoken)
        return Put::Queued;
    m_bWoken = true;
    m_nSeen = ::GetTickCount();
    return Put::Wake;
}

bool CRendererInbox::End()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bEnded = true;
    if (m_bWoken)
        return false;
    m_bWoken = true;
    return true;
}

void CRendererInbox::WakeLost()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bWoken = false;
}

bool CRendererInbox::Take(std::unique_ptr<CRendererMessage>& message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nSeen = ::GetTickCount();
    if (!m_messages.empty()) {
        message = std::move(m_messages.front());
        m_messages.pop_front();
        Release(Cost(*message));
        return true;
    }
    if (m_bEnded && !m_bEndTaken) {
        m_bEndTaken = true;
        message.reset();
        return true;
    }
    // Clearing the flag only when nothing waits lets the next Add wake the window.
    m_bWoken = false;
    return false;
}

bool CRendererInbox::IsWaiting() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_messages.empty() || (m_bEnded && !m_bEndTaken);
}

bool CRendererInbox::Overlooked(DWORD now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const bool waiting = !m_messages.empty() || (m_bEnded && !m_bEndTaken);
    // The unsigned subtraction survives tick wrap: 0x50 minus 0xFFFFFFF0 gives 96, which is under
    // 100.
    if (!waiting || now - m_nSeen < kOverlookedMs)
        return false;
    m_nSeen = now;
    return true;
}
