// The renderer protocol's frames over a pair of pipe handles, on threads of their own so that the
// caller never waits on the other side: Send queues a message and a writer thread writes it; a
// reader thread reads frames and hands each to the owner's callback, and says once when the pipe
// has ended, brought a frame that breaks the protocol, or could not go on (out of memory). The
// callbacks run on the pipe's threads. Ending the object never waits on the other side, nor on
// any process that holds its pipe ends: a read or write blocked there is cancelled, and a thread
// the system will not free is left behind with what it uses. What waits to be written is bounded
// by pipe and across every pipe of the process, a section's bytes included.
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

    // How a frame waits to be written.
    enum class Queueing {
        Plain,  // in its turn
        // The user's input: written only once the other side has answered the input written
        // before it, so that input not yet handled waits here, where a navigation drops it
        // (DropInput), not in the pipe, where nothing takes it back.
        Input,
        // A mouse move: as Input, and it replaces a move still queued last.
        MergedInput,
        // At most one of its kind waits (ReplaceLatest); written, as input is, once the other
        // side has spoken and answered the one written before.
        Latest,
    };
    enum class Replaced { None, Replaced, Refused };

    // Messages handed over and not yet Taken: the reader waits at this many, so a side that
    // writes faster than its reader's owner takes cannot fill the owner's queue.
    static const int kMaxUntaken = 64;
    // Bytes of frames queued and not yet written: a side that does not read cannot make the
    // writer's queue grow past this. A page's images fetched faster than the renderer reads them
    // fit (ten of the largest), and the 32-bit program can still spare it.
    static const size_t kMaxQueuedBytes = 320u * 1024 * 1024;
    // ...and of every pipe of the process together: many views cannot queue more than this.
    static const size_t kMaxAllQueuedBytes = 512u * 1024 * 1024;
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
    // The process sections are handed to (a handle of the pipe's own is kept).
    bool SetTarget(HANDLE process);
    // Queues a frame. section (taken, with its bytes): handed to the target as the frame is
    // written, its handle there and its size ending the frame, so that a frame dropped or
    // replaced unwritten hands over nothing. False when refused: writing has stopped, or a
    // queue is at its bound (the other side is not reading).
    bool Send(CRendererMessage message, uint32_t seq, Queueing queueing = Queueing::Plain, HANDLE section = nullptr,
        uint64_t sectionBytes = 0);
    // The frame of the message's kind queued Latest and still waiting takes the message and the
    // section in its place, keeping its number (answered as the newest); the older section is
    // closed unwritten. None: no such frame waits, and nothing is taken (Send it). Refused: a
    // bound is passed; the message and section are dropped.
    Replaced ReplaceLatest(CRendererMessage& message, HANDLE section, uint64_t sectionBytes);
    // Drops the input still queued (the page it was for is left); returns the number of the
    // frame written before what is queued next.
    uint32_t DropInput();
    // The owner has dealt with one message handed over.
    void Taken();
    // Writes nothing more; frames still queued are dropped.
    void StopWriting();
    // Stops both threads, cancelling what blocks them until the tick deadline at most (once at
    // the least); the end waits for nothing after.
    void End(DWORD deadline);

private:
    struct CCore;
    static DWORD WINAPI ReaderMain(void* core);
    static DWORD WINAPI WriterMain(void* core);
    static HANDLE StartThread(LPTHREAD_START_ROUTINE body, const std::shared_ptr<CCore>& core);

    // state
    std::shared_ptr<CCore> m_core;
    HANDLE m_hReader { nullptr };
    HANDLE m_hWriter { nullptr };
    bool m_bEnded { false };
};
