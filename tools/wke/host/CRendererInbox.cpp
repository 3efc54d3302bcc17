#include "CRendererInbox.h"

#include "RendererProtocol.h"

#include <algorithm>

namespace {

size_t Cost(const CRendererMessage& message)
{
    return sizeof(RendererProtocol::CFrameHeader) + message.Size();
}

} // namespace

CRendererInbox::Put CRendererInbox::Add(std::unique_ptr<CRendererMessage> message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const size_t cost = Cost(*message);
    if (m_bEnded || m_nBytes + cost > kMaxBytes)
        return Put::Refused;
    m_messages.push_back(std::move(message));
    m_nBytes += cost;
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
        m_nBytes -= std::min(m_nBytes, Cost(*message));
        return true;
    }
    if (m_bEnded && !m_bEndTaken) {
        m_bEndTaken = true;
        message.reset();
        return true;
    }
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
    if (!waiting || now - m_nSeen < kOverlookedMs)
        return false;
    m_nSeen = now;
    return true;
}
