#include "CMessagePipe.h"

#include "RendererProtocol.h"

#include <algorithm>
#include <cstring>

CMessagePipe::CMessagePipe(HANDLE hRead, HANDLE hWrite, uint32_t maxIncoming)
    : m_hRead(hRead), m_hWrite(hWrite), m_nMaxIncoming(maxIncoming)
{
    m_writer = std::thread([this] { WriteFrames(); });
}

CMessagePipe::~CMessagePipe()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
        m_frames.clear();
    }
    m_wake.notify_all();
    m_untaken.notify_all();
    // A write blocked on a full pipe ends when the other side has gone, which the caller saw to.
    if (m_writer.joinable())
        m_writer.join();
    ::CloseHandle(m_hWrite);
    if (m_reader.joinable())
        m_reader.join();
    ::CloseHandle(m_hRead);
}

void CMessagePipe::Start(MessageHandler onMessage, EndHandler onEnd)
{
    m_onMessage = std::move(onMessage);
    m_onEnd = std::move(onEnd);
    m_reader = std::thread([this] { ReadFrames(); });
}

void CMessagePipe::Send(CRendererMessage message, uint32_t seq, bool coalesce)
{
    CFrame frame;
    frame.header = RendererProtocol::CFrameHeader { RendererProtocol::kMagic, message.Kind(), seq,
        static_cast<uint32_t>(message.Size()) };
    frame.parts = message.TakeParts();
    frame.coalesce = coalesce;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bStopping)
            return;
        CFrame* last = m_frames.empty() ? nullptr : &m_frames.back();
        if (coalesce && last && last->coalesce && last->header.kind == frame.header.kind)
            *last = std::move(frame);
        else
            m_frames.push_back(std::move(frame));
    }
    m_wake.notify_one();
}

void CMessagePipe::Taken()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_nUntaken > 0)
            --m_nUntaken;
    }
    m_untaken.notify_one();
}

void CMessagePipe::StopWriting()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
        m_frames.clear();
    }
    m_wake.notify_all();
}

void CMessagePipe::WriteFrames()
{
    for (;;) {
        CFrame frame;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_bStopping || !m_frames.empty(); });
            if (m_bStopping)
                return;
            frame = std::move(m_frames.front());
            m_frames.pop_front();
        }
        if (!WriteFrame(frame))
            return;  // the other side has gone: its reader says so
    }
}

// A small frame goes in one write; a large one part after part, as the sender left them.
bool CMessagePipe::WriteFrame(CFrame& frame)
{
    const size_t kJoinBelowBytes = 64 * 1024;
    std::string head(reinterpret_cast<const char*>(&frame.header), sizeof(frame.header));
    size_t part = 0;
    while (part < frame.parts.size() && head.size() + frame.parts[part].size() < kJoinBelowBytes)
        head += frame.parts[part++];
    if (!WriteAll(head))
        return false;
    for (; part < frame.parts.size(); ++part)
        if (!WriteAll(frame.parts[part]))
            return false;
    return true;
}

bool CMessagePipe::WriteAll(const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        DWORD part = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 20));
        if (!::WriteFile(m_hWrite, bytes.data() + written, chunk, &part, nullptr) || part == 0)
            return false;
        written += part;
    }
    return true;
}

bool CMessagePipe::ReadExactly(void* buffer, size_t bytes)
{
    char* out = static_cast<char*>(buffer);
    while (bytes > 0) {
        DWORD part = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes, 1u << 20));
        if (!::ReadFile(m_hRead, out, chunk, &part, nullptr) || part == 0)
            return false;
        out += part;
        bytes -= part;
    }
    return true;
}

void CMessagePipe::ReadFrames()
{
    for (;;) {
        RendererProtocol::CFrameHeader header {};
        if (!ReadExactly(&header, sizeof(header)) || header.magic != RendererProtocol::kMagic
            || header.size > m_nMaxIncoming)
            break;
        std::string fields;
        try {
            fields.resize(header.size);
        } catch (...) {
            break;
        }
        if (header.size > 0 && !ReadExactly(&fields[0], header.size))
            break;
        m_nLastSeqRead.store(header.seq);
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_untaken.wait(guard, [this] { return m_bStopping || m_nUntaken < kMaxUntaken; });
            if (m_bStopping)
                break;
            ++m_nUntaken;
        }
        m_onMessage(std::unique_ptr<CRendererMessage>(new CRendererMessage(header.kind, header.seq, std::move(fields))));
    }
    if (m_onEnd)
        m_onEnd();
}
