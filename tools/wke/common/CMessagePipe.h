// The renderer protocol's frames over a pair of pipe handles, on threads of their own so that the
// caller never waits on the other side: Send queues a message and a writer thread writes it; a
// reader thread reads frames and hands each to the owner's callback, and says once when the pipe
// has ended, brought a frame that breaks the protocol, or could not go on (out of memory). The
// callbacks run on the pipe's threads. Ending the object never waits on the other side, nor on
// any process that holds its pipe ends: a read or write blocked there is cancelled, and a thread
// the system will not free is left behind with what it uses.
#pragma once

#include "CRendererMessage.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class CMessagePipe {
public:
    // False: the message breaks the protocol or cannot be kept; the reader reads no more and
    // says the pipe has ended.
    using MessageHandler = std::function<bool(std::unique_ptr<CRendererMessage>)>;
    using EndHandler = std::function<void()>;

    // Messages handed over and not yet Taken: the reader waits at this many, so a side that
    // writes faster than its reader's owner takes cannot fill the owner's queue.
    static const int kMaxUntaken = 64;
    // Bytes of frames queued and not yet written: a side that does not read cannot make the
    // writer's queue grow past this. A page's images fetched faster than the renderer reads them
    // fit (ten of the largest), and the 32-bit program can still spare it.
    static const size_t kMaxQueuedBytes = 320u * 1024 * 1024;
    // A blocked read or write is cancelled for this long at most before its thread is left.
    static const DWORD kCancelMs = 500;

    // construction
    // Takes both handles. maxIncoming: the bound of an incoming frame's fields.
    CMessagePipe(HANDLE hRead, HANDLE hWrite, uint32_t maxIncoming);
    ~CMessagePipe();
    CMessagePipe(const CMessagePipe&) = delete;
    CMessagePipe& operator=(const CMessagePipe&) = delete;

    // operations
    // Starts the reader; onMessage and onEnd run on the pipe's threads.
    void Start(MessageHandler onMessage, EndHandler onEnd);
    // Queues a frame. coalesce: it may replace a frame of the same kind still waiting to be
    // written that was queued with coalesce too (the newest mouse move stands for the others).
    // False when refused: writing has stopped, or the queue is at its bound (the other side is
    // not reading).
    bool Send(CRendererMessage message, uint32_t seq, bool coalesce = false);
    // The owner has dealt with one message handed over.
    void Taken();
    // Writes nothing more; frames still queued are dropped.
    void StopWriting();

private:
    struct CCore;
    static DWORD WINAPI ReaderMain(void* core);
    static DWORD WINAPI WriterMain(void* core);
    static HANDLE StartThread(LPTHREAD_START_ROUTINE body, const std::shared_ptr<CCore>& core);

    // state
    std::shared_ptr<CCore> m_core;
    HANDLE m_hReader { nullptr };
    HANDLE m_hWriter { nullptr };
};
