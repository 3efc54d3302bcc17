// The messages one renderer has sent that the library's window has not yet taken, filled by the
// renderer's pipe reader. The window is woken once for any number of them and takes them a few
// at a time (CWkeLibrary), so a renderer that sends without pause never keeps input, paint and
// timers from the window. What waits is bounded in bytes, for each renderer and for all of them in
// the process: a renderer past either bound is faulty.
#pragma once

#include "CRendererMessage.h"

#include <windows.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

class CRendererInbox {
public:
    enum class Put { Queued, Wake, Refused };

    // Bytes of messages waiting: far more than a renderer that waits for its pictures to be taken
    // ever has waiting, far less than the 32-bit program can spare...
    static const size_t kMaxBytes = 32u * 1024 * 1024;
    // ...and in every inbox of the process together: views in numbers do not multiply it.
    static const size_t kMaxProcessBytes = 2 * kMaxBytes;

    // construction
    CRendererInbox() = default;
    // What still waits is given back to the process's bound.
    ~CRendererInbox();
    CRendererInbox(const CRendererInbox&) = delete;
    CRendererInbox& operator=(const CRendererInbox&) = delete;

    // operations (the reader)
    // Wake: the window is to be woken (nothing was waiting for it). Refused: past the bound, or
    // after the end.
    Put Add(std::unique_ptr<CRendererMessage> message);
    // The pipe has ended: said to the window after the messages before it. True: wake it.
    bool End();
    // The wake-up could not be posted: the next message tries again.
    void WakeLost();

    // operations (the window)
    // The next message, or null with true once: the pipe has ended. False when nothing waits;
    // the next message then wakes the window again.
    bool Take(std::unique_ptr<CRendererMessage>& message);
    // Something waits: a window that stopped taking must come back for it.
    bool IsWaiting() const;

    // operations (the watchdog)
    // Something has waited kOverlookedMs or more since the window last came for it (its wake-up
    // held back: a program whose own posted messages never let its timers come). True once for
    // each such wait: the wait then counts afresh.
    bool Overlooked(DWORD now);
    static const DWORD kOverlookedMs = 100;

private:
    // Under m_lock: the messages' bytes leave this inbox and the process's count.
    void Release(size_t bytes);

    // state
    mutable std::mutex m_lock;
    std::deque<std::unique_ptr<CRendererMessage>> m_messages;
    size_t m_nBytes { 0 };
    bool m_bEnded { false };
    bool m_bEndTaken { false };
    bool m_bWoken { false };
    DWORD m_nSeen { 0 };  // tick the window last came for messages, or was woken for them
};
