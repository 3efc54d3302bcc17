// The renderer protocol's frames over a pair of pipe handles, on threads of their own so that the
// caller never waits on the other side: Send queues a message and a writer thread writes it; a
// reader thread reads frames and hands each to the owner's callback, and says once when the pipe
// has ended or brought a frame that breaks the protocol. The callbacks run on the reader thread.
#pragma once

#include "CRendererMessage.h"
#include "RendererProtocol.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CMessagePipe {
public:
    using MessageHandler = std::function<void(std::unique_ptr<CRendererMessage>)>;
    using EndHandler = std::function<void()>;

    // Messages handed over and not yet Taken: the reader waits at this many, so a side that
    // writes faster than its reader's owner takes cannot fill the owner's queue.
    static const int kMaxUntaken = 64;

    // construction
    // Takes both handles. maxIncoming: the bound of an incoming frame's fields.
    CMessagePipe(HANDLE hRead, HANDLE hWrite, uint32_t maxIncoming);
    // Ends both threads: the caller has ended the other side first (or the pipes end with this
    // process), so neither is left waiting on it.
    ~CMessagePipe();
    CMessagePipe(const CMessagePipe&) = delete;
    CMessagePipe& operator=(const CMessagePipe&) = delete;

    // attributes
    // The number in the header of the last frame read (the other side's last answer, or command).
    uint32_t LastSeqRead() const { return m_nLastSeqRead.load(); }

    // operations
    // Starts the reader; onMessage and onEnd run on its thread.
    void Start(MessageHandler onMessage, EndHandler onEnd);
    // Queues a frame. coalesce: it may replace a frame of the same kind still waiting to be
    // written that was queued with coalesce too (the newest mouse move stands for the others).
    void Send(CRendererMessage message, uint32_t seq, bool coalesce = false);
    // The owner has dealt with one message handed over.
    void Taken();
    // Writes nothing more; frames still queued are dropped.
    void StopWriting();

private:
    struct CFrame {
        RendererProtocol::CFrameHeader header {};
        std::vector<std::string> parts;  // the message's fields
        bool coalesce { false };
    };

    void ReadFrames();
    void WriteFrames();
    bool WriteFrame(CFrame& frame);
    bool WriteAll(const std::string& bytes);
    bool ReadExactly(void* buffer, size_t bytes);

    // state
    HANDLE m_hRead { nullptr };
    HANDLE m_hWrite { nullptr };
    const uint32_t m_nMaxIncoming;
    MessageHandler m_onMessage;
    EndHandler m_onEnd;
    std::atomic<uint32_t> m_nLastSeqRead { 0 };
    std::mutex m_lock;
    std::condition_variable m_wake;      // a frame queued, or stopping
    std::condition_variable m_untaken;   // a message taken
    std::deque<CFrame> m_frames;
    int m_nUntaken { 0 };
    bool m_bStopping { false };
    std::thread m_reader;
    std::thread m_writer;
};
