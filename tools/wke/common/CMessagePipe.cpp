#include "CMessagePipe.h"

#include "RendererProtocol.h"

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

void CMessagePipe::Send(const CRendererMessage& message, uint32_t seq, bool coalesce)
{
    const RendererProtocol::CFrameHeader header { RendererProtocol::kMagic, message.Kind(), seq,
        static_cast<uint32_t>(message.Fields().size()) };
    CFrame frame;
    frame.kind = message.Kind();
    frame.coalesce = coalesce;
    frame.bytes.reserve(sizeof(header) + message.Fields().size());
    frame.bytes.append(reinterpret_cast<const char*>(&header), sizeof(header));
    frame.bytes.append(message.Fields());
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bStopping)
            return;
        if (coalesce && !m_frames.empty() && m_frames.back().coalesce && m_frames.back().kind == frame.kind)
            m_frames.back() = std::move(frame);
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
        size_t written = 0;
        while (written < frame.bytes.size()) {
            DWORD part = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(frame.bytes.size() - written, 1u << 20));
            if (!::WriteFile(m_hWrite, frame.bytes.data() + written, chunk, &part, nullptr) || part == 0)
                return;  // the other side has gone: its reader says so
            written += part;
        }
    }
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
