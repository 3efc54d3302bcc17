#include "CMessagePipe.h"

#include "RendererProtocol.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What a queued frame costs beyond its bytes (its parts' strings, the queue's node).
const size_t kFrameOverheadBytes = 128;

} // namespace

// What the pipe's threads use: kept alive by each of them, so that a thread left blocked past
// the pipe's end uses nothing freed.
struct CMessagePipe::CCore {
    struct CFrame {
        RendererProtocol::CFrameHeader header {};
        std::vector<std::string> parts;  // the message's fields
        bool coalesce { false };
        size_t Cost() const { return sizeof(header) + header.size + kFrameOverheadBytes; }
    };

    CCore(HANDLE read, HANDLE write, uint32_t maxIncoming) : hRead(read), hWrite(write), nMaxIncoming(maxIncoming) {}
    ~CCore()
    {
        ::CloseHandle(hRead);
        ::CloseHandle(hWrite);
    }

    void ReadFrames();
    void WriteFrames();
    bool WriteFrame(CFrame& frame);
    bool WriteAll(const std::string& bytes);
    bool ReadExactly(void* buffer, size_t bytes);
    bool IsStopping()
    {
        std::lock_guard<std::mutex> guard(lock);
        return bStopping;
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            bStopping = true;
            frames.clear();
            nQueuedBytes = 0;
        }
        wake.notify_all();
        untaken.notify_all();
    }
    // The end is said once, whichever thread finds it first.
    void SayEnded()
    {
        if (!bEndSaid.exchange(true) && onEnd)
            onEnd();
    }

    const HANDLE hRead;
    const HANDLE hWrite;
    const uint32_t nMaxIncoming;
    MessageHandler onMessage;
    EndHandler onEnd;
    std::atomic<bool> bEndSaid { false };
    std::mutex lock;
    std::condition_variable wake;      // a frame queued, or stopping
    std::condition_variable untaken;   // a message taken
    std::deque<CFrame> frames;
    size_t nQueuedBytes { 0 };
    int nUntaken { 0 };
    bool bStopping { false };
};

CMessagePipe::CMessagePipe(HANDLE hRead, HANDLE hWrite, uint32_t maxIncoming)
    : m_core(std::make_shared<CCore>(hRead, hWrite, maxIncoming))
{
    m_hWriter = StartThread(WriterMain, m_core);
}

// Stopped first, so that a thread that wakes finds nothing more to do; then both threads are
// freed from a read or write the other side (or whoever holds its end) leaves blocked. A
// synchronous call is cancelled again until its thread has left it (a cancel that came before the
// call began is lost); a thread still blocked at the bound is let go, with the state it holds.
CMessagePipe::~CMessagePipe()
{
    m_core->Stop();
    const DWORD start = ::GetTickCount();
    for (;;) {
        HANDLE running[2];
        DWORD count = 0;
        for (HANDLE thread : { m_hWriter, m_hReader })
            if (thread && ::WaitForSingleObject(thread, 0) == WAIT_TIMEOUT)
                running[count++] = thread;
        if (count == 0 || ::GetTickCount() - start >= kCancelMs)
            break;
        for (DWORD i = 0; i < count; ++i)
            ::CancelSynchronousIo(running[i]);
        ::WaitForMultipleObjects(count, running, TRUE, 5);
    }
    for (HANDLE thread : { m_hWriter, m_hReader })
        if (thread)
            ::CloseHandle(thread);
}

HANDLE CMessagePipe::StartThread(LPTHREAD_START_ROUTINE body, const std::shared_ptr<CCore>& core)
{
    std::unique_ptr<std::shared_ptr<CCore>> own(new std::shared_ptr<CCore>(core));
    const HANDLE thread = ::CreateThread(nullptr, 0, body, own.get(), 0, nullptr);
    if (!thread)
        return nullptr;
    own.release();  // the thread's now
    return thread;
}

void CMessagePipe::Start(MessageHandler onMessage, EndHandler onEnd)
{
    m_core->onMessage = std::move(onMessage);
    m_core->onEnd = std::move(onEnd);
    m_hReader = StartThread(ReaderMain, m_core);
    if (!m_hReader)
        m_core->SayEnded();
}

bool CMessagePipe::Send(CRendererMessage message, uint32_t seq, bool coalesce)
{
    CCore::CFrame frame;
    frame.header = RendererProtocol::CFrameHeader { RendererProtocol::kMagic, message.Kind(), seq,
        static_cast<uint32_t>(message.Size()) };
    frame.parts = message.TakeParts();
    frame.coalesce = coalesce;
    {
        std::lock_guard<std::mutex> guard(m_core->lock);
        if (m_core->bStopping)
            return false;
        CCore::CFrame* last = m_core->frames.empty() ? nullptr : &m_core->frames.back();
        const bool replaces = coalesce && last && last->coalesce && last->header.kind == frame.header.kind;
        const size_t queued = m_core->nQueuedBytes - (replaces ? last->Cost() : 0);
        if (queued + frame.Cost() > kMaxQueuedBytes)
            return false;
        m_core->nQueuedBytes = queued + frame.Cost();
        if (replaces)
            *last = std::move(frame);
        else
            m_core->frames.push_back(std::move(frame));
    }
    m_core->wake.notify_one();
    return true;
}

void CMessagePipe::Taken()
{
    {
        std::lock_guard<std::mutex> guard(m_core->lock);
        if (m_core->nUntaken > 0)
            --m_core->nUntaken;
    }
    m_core->untaken.notify_one();
}

void CMessagePipe::StopWriting()
{
    {
        std::lock_guard<std::mutex> guard(m_core->lock);
        m_core->bStopping = true;
        m_core->frames.clear();
        m_core->nQueuedBytes = 0;
    }
    m_core->wake.notify_all();
}

// Nothing may leave a thread's body: the program would end. A failure there (out of memory)
// ends the pipe, which its owner hears.
DWORD WINAPI CMessagePipe::WriterMain(void* param)
{
    const std::unique_ptr<std::shared_ptr<CCore>> core(static_cast<std::shared_ptr<CCore>*>(param));
    try {
        (*core)->WriteFrames();
    } catch (...) {
        (*core)->SayEnded();
    }
    return 0;
}

DWORD WINAPI CMessagePipe::ReaderMain(void* param)
{
    const std::unique_ptr<std::shared_ptr<CCore>> core(static_cast<std::shared_ptr<CCore>*>(param));
    try {
        (*core)->ReadFrames();
    } catch (...) {
    }
    (*core)->SayEnded();
    return 0;
}

void CMessagePipe::CCore::WriteFrames()
{
    for (;;) {
        CFrame frame;
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return bStopping || !frames.empty(); });
            if (bStopping)
                return;
            frame = std::move(frames.front());
            frames.pop_front();
            nQueuedBytes -= std::min(nQueuedBytes, frame.Cost());
        }
        if (!WriteFrame(frame))
            return;  // the other side has gone: its reader says so
    }
}

// A small frame goes in one write; a large one part after part, as the sender left them.
bool CMessagePipe::CCore::WriteFrame(CFrame& frame)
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

bool CMessagePipe::CCore::WriteAll(const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        DWORD part = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - written, 1u << 20));
        if (IsStopping() || !::WriteFile(hWrite, bytes.data() + written, chunk, &part, nullptr) || part == 0)
            return false;
        written += part;
    }
    return true;
}

bool CMessagePipe::CCore::ReadExactly(void* buffer, size_t bytes)
{
    char* out = static_cast<char*>(buffer);
    while (bytes > 0) {
        DWORD part = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes, 1u << 20));
        if (IsStopping() || !::ReadFile(hRead, out, chunk, &part, nullptr) || part == 0)
            return false;
        out += part;
        bytes -= part;
    }
    return true;
}

void CMessagePipe::CCore::ReadFrames()
{
    for (;;) {
        RendererProtocol::CFrameHeader header {};
        if (!ReadExactly(&header, sizeof(header)) || header.magic != RendererProtocol::kMagic
            || header.size > nMaxIncoming)
            return;
        std::string fields(header.size, '\0');
        if (header.size > 0 && !ReadExactly(&fields[0], header.size))
            return;
        {
            std::unique_lock<std::mutex> guard(lock);
            untaken.wait(guard, [this] { return bStopping || nUntaken < kMaxUntaken; });
            if (bStopping)
                return;
            ++nUntaken;
        }
        if (!onMessage(std::unique_ptr<CRendererMessage>(new CRendererMessage(header.kind, header.seq, std::move(fields)))))
            return;
    }
}
