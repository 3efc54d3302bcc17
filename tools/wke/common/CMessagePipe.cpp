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

// Bytes queued by every pipe of the process.
std::atomic<size_t>& AllQueuedBytes()
{
    static std::atomic<size_t> bytes { 0 };
    return bytes;
}

// Signed: a deadline a little past is not weeks away.
bool Reached(DWORD deadline)
{
    return static_cast<LONG>(::GetTickCount() - deadline) >= 0;
}

struct CHandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};

} // namespace

// What the pipe's threads use: kept alive by each of them, so that a thread left blocked past
// the pipe's end uses nothing freed.
struct CMessagePipe::CCore {
    struct CFrame {
        RendererProtocol::CFrameHeader header {};
        std::vector<std::string> parts;  // the message's fields
        Queueing queueing { Queueing::Plain };
        std::unique_ptr<void, CHandleCloser> section;
        size_t sectionBytes { 0 };
        size_t Cost() const { return sizeof(header) + header.size + kFrameOverheadBytes + sectionBytes; }
        bool IsInput() const { return queueing == Queueing::Input || queueing == Queueing::MergedInput; }
        bool IsHeld() const { return queueing != Queueing::Plain; }
    };

    CCore(HANDLE read, HANDLE write, uint32_t maxIncoming) : hRead(read), hWrite(write), nMaxIncoming(maxIncoming) {}
    ~CCore()
    {
        ClearFrames();
        ::CloseHandle(hRead);
        ::CloseHandle(hWrite);
        if (hTarget)
            ::CloseHandle(hTarget);
    }

    void ReadFrames();
    void WriteFrames();
    bool WriteFrame(CFrame& frame);
    bool HandOver(CFrame& frame, HANDLE target);
    bool WriteAll(const std::string& bytes);
    bool ReadExactly(void* buffer, size_t bytes);
    // Under lock: the frame's place in the queue, by its queueing; false past a bound.
    bool Queue(CFrame& frame);
    // Under lock: the frame queued, in the place of the one replaced if any; false past a bound.
    bool Charge(CFrame& frame, CFrame* replaced);
    // Under lock: a held frame waits for the other side's answer to the one written before.
    bool MayWrite(const CFrame& frame) const { return !frame.IsHeld() || (bHeard && nAnswered >= nHeldWritten); }
    // Under lock: what the frames leaving the queue cost is no longer charged.
    void Uncharge(size_t bytes)
    {
        nQueuedBytes -= std::min(nQueuedBytes, bytes);
        AllQueuedBytes().fetch_sub(bytes);
    }
    void ClearFrames()
    {
        AllQueuedBytes().fetch_sub(nQueuedBytes);
        nQueuedBytes = 0;
        frames.clear();
    }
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
            ClearFrames();
        }
        wake.notify_all();
        untaken.notify_all();
    }
    // The end is said once, whichever thread finds it first; nothing leaves the thread's body
    // from here either.
    void SayEnded()
    {
        if (bEndSaid.exchange(true) || !onEnd)
            return;
        try {
            onEnd();
        } catch (...) {
        }
    }

    const HANDLE hRead;
    const HANDLE hWrite;
    const uint32_t nMaxIncoming;
    MessageHandler onMessage;
    EndHandler onEnd;
    std::atomic<bool> bEndSaid { false };
    std::mutex lock;
    std::condition_variable wake;      // a frame queued or let go, or stopping
    std::condition_variable untaken;   // a message taken
    std::deque<CFrame> frames;
    size_t nQueuedBytes { 0 };
    int nUntaken { 0 };
    bool bStopping { false };
    HANDLE hTarget { nullptr };     // the process sections are handed to
    bool bHeard { false };          // the other side has spoken...
    uint32_t nAnswered { 0 };       // ...and answered every frame up to this
    uint32_t nHeldWritten { 0 };    // the last held frame taken to be written
    uint32_t nLastWritten { 0 };    // the last frame taken to be written
};

CMessagePipe::CMessagePipe(HANDLE hRead, HANDLE hWrite, uint32_t maxIncoming)
    : m_core(std::make_shared<CCore>(hRead, hWrite, maxIncoming))
{
    m_hWriter = StartThread(WriterMain, m_core);
}

CMessagePipe::~CMessagePipe()
{
    if (!m_bEnded)
        End(::GetTickCount() + kCancelMs);
    for (HANDLE thread : { m_hWriter, m_hReader })
        if (thread)
            ::CloseHandle(thread);
}

// Stopped first, so that a thread that wakes finds nothing more to do; then both threads are
// freed from a read or write the other side (or whoever holds its end) leaves blocked. A
// synchronous call is cancelled again until its thread has left it (a cancel that came before the
// call began is lost); a thread still blocked at the deadline is let go, with the state it holds.
void CMessagePipe::End(DWORD deadline)
{
    m_bEnded = true;
    m_core->Stop();
    for (;;) {
        HANDLE running[2];
        DWORD count = 0;
        for (HANDLE thread : { m_hWriter, m_hReader })
            if (thread && ::WaitForSingleObject(thread, 0) == WAIT_TIMEOUT)
                running[count++] = thread;
        if (count == 0)
            return;
        for (DWORD i = 0; i < count; ++i)
            ::CancelSynchronousIo(running[i]);
        if (Reached(deadline))
            return;
        ::WaitForMultipleObjects(count, running, TRUE, 5);
    }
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

bool CMessagePipe::SetTarget(HANDLE process)
{
    HANDLE own = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), process, ::GetCurrentProcess(), &own,
            PROCESS_DUP_HANDLE | PROCESS_TERMINATE, FALSE, 0))
        return false;
    std::lock_guard<std::mutex> guard(m_core->lock);
    if (m_core->hTarget)
        ::CloseHandle(m_core->hTarget);
    m_core->hTarget = own;
    return true;
}

bool CMessagePipe::Send(CRendererMessage message, uint32_t seq, Queueing queueing, HANDLE section,
    uint64_t sectionBytes)
{
    CCore::CFrame frame;
    frame.section.reset(section);
    frame.sectionBytes = section ? static_cast<size_t>(std::min<uint64_t>(sectionBytes, kMaxQueuedBytes + 1)) : 0;
    frame.header = RendererProtocol::CFrameHeader { RendererProtocol::kMagic, message.Kind(), seq,
        static_cast<uint32_t>(message.Size()) };
    frame.parts = message.TakeParts();
    frame.queueing = queueing;
    {
        std::lock_guard<std::mutex> guard(m_core->lock);
        if (m_core->bStopping || !m_core->Queue(frame))
            return false;
    }
    m_core->wake.notify_one();
    return true;
}

bool CMessagePipe::CCore::Queue(CFrame& frame)
{
    CFrame* replaced = nullptr;
    if (frame.queueing == Queueing::MergedInput && !frames.empty() && frames.back().queueing == Queueing::MergedInput
        && frames.back().header.kind == frame.header.kind)
        replaced = &frames.back();
    return Charge(frame, replaced);
}

bool CMessagePipe::CCore::Charge(CFrame& frame, CFrame* replaced)
{
    const size_t freed = replaced ? replaced->Cost() : 0;
    const size_t cost = frame.Cost();
    if (nQueuedBytes - std::min(nQueuedBytes, freed) + cost > kMaxQueuedBytes)
        return false;
    const size_t all = AllQueuedBytes().fetch_add(cost) + cost;
    if (all - std::min(all, freed) > kMaxAllQueuedBytes) {
        AllQueuedBytes().fetch_sub(cost);
        return false;
    }
    nQueuedBytes += cost;
    if (replaced) {
        Uncharge(freed);
        *replaced = std::move(frame);
    } else {
        frames.push_back(std::move(frame));
    }
    return true;
}

CMessagePipe::Replaced CMessagePipe::ReplaceLatest(CRendererMessage& message, HANDLE section, uint64_t sectionBytes)
{
    std::lock_guard<std::mutex> guard(m_core->lock);
    CCore::CFrame* waiting = nullptr;
    for (CCore::CFrame& queued : m_core->frames)
        if (queued.queueing == Queueing::Latest && queued.header.kind == message.Kind())
            waiting = &queued;
    if (!waiting)
        return Replaced::None;
    CCore::CFrame frame;
    frame.section.reset(section);
    frame.sectionBytes = section ? static_cast<size_t>(std::min<uint64_t>(sectionBytes, kMaxQueuedBytes + 1)) : 0;
    frame.header = waiting->header;
    frame.header.size = static_cast<uint32_t>(message.Size());
    frame.parts = message.TakeParts();
    frame.queueing = Queueing::Latest;
    return !m_core->bStopping && m_core->Charge(frame, waiting) ? Replaced::Replaced : Replaced::Refused;
}

uint32_t CMessagePipe::DropInput()
{
    std::lock_guard<std::mutex> guard(m_core->lock);
    std::deque<CCore::CFrame>& frames = m_core->frames;
    for (auto frame = frames.begin(); frame != frames.end();) {
        if (!frame->IsInput()) {
            ++frame;
            continue;
        }
        m_core->Uncharge(frame->Cost());
        frame = frames.erase(frame);
    }
    return frames.empty() ? m_core->nLastWritten : frames.back().header.seq;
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
        m_core->ClearFrames();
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
        HANDLE target = nullptr;
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return bStopping || (!frames.empty() && MayWrite(frames.front())); });
            if (bStopping)
                return;
            frame = std::move(frames.front());
            frames.pop_front();
            Uncharge(frame.Cost());
            nLastWritten = frame.header.seq;
            if (frame.IsHeld())
                nHeldWritten = frame.header.seq;
            target = hTarget;
        }
        if (!HandOver(frame, target) || !WriteFrame(frame))
            return;  // the other side has gone (or is ended): its reader says so
    }
}

// The section is the other side's from the moment its frame is written: a renderer that cannot
// be handed its picture is of no use, and is ended.
bool CMessagePipe::CCore::HandOver(CFrame& frame, HANDLE target)
{
    if (!frame.section)
        return true;
    HANDLE theirs = nullptr;
    if (!target || !::DuplicateHandle(::GetCurrentProcess(), frame.section.get(), target, &theirs,
            FILE_MAP_READ | FILE_MAP_WRITE, FALSE, 0)) {
        if (target)
            ::TerminateProcess(target, 0);
        return false;
    }
    CRendererMessage tail(0);
    tail.Put64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(theirs))).Put64(frame.sectionBytes);
    for (std::string& part : tail.TakeParts()) {
        frame.header.size += static_cast<uint32_t>(part.size());
        frame.parts.push_back(std::move(part));
    }
    return true;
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
        {
            // Each frame says the last of ours the other side has done: held frames may follow.
            std::lock_guard<std::mutex> guard(lock);
            bHeard = true;
            nAnswered = std::max(nAnswered, header.seq);
        }
        wake.notify_one();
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
