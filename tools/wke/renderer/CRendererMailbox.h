// What the renderer's threads hand its main thread, in the order they handed it: the host's
// commands (the pipe's reader), finished page builds (the builder's workers), decoded images (the
// decoder) and the pipe's end. It all waits here, under a lock; the message posted to the
// renderer's window only wakes it, so that a message any other program posts to that window finds
// nothing of its own to take. One wake waits at a time. A wake the window's queue refused is made
// up for by the loop, which looks here after every message it dispatches (WakeLost).
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class CPageBuild;
class CRendererMessage;
struct CDecodedImage;

class CRendererMailbox {
public:
    // One thing handed over: exactly one of its parts is set, or none for the pipe's end.
    struct CMail {
        std::unique_ptr<CRendererMessage> command;
        std::unique_ptr<CPageBuild> build;
        std::unique_ptr<CDecodedImage> image;
    };
    // The message each kind wakes the window with.
    struct CWakes {
        UINT command;
        UINT built;
        UINT decoded;
        UINT ended;
    };

    // construction
    CRendererMailbox(HWND hTarget, const CWakes& wakes);
    ~CRendererMailbox();
    CRendererMailbox(const CRendererMailbox&) = delete;
    CRendererMailbox& operator=(const CRendererMailbox&) = delete;

    // operations (any thread). Each throws only out of memory, with nothing kept.
    void PutCommand(std::unique_ptr<CRendererMessage> command);
    void PutBuild(std::unique_ptr<CPageBuild> build);
    void PutImage(std::unique_ptr<CDecodedImage> image);
    // The pipe has ended: said once, after what came before it. Allocates nothing.
    void PutEnd() noexcept;

    // operations (the window's thread)
    // The next thing handed over, false when nothing waits (the next one then wakes the window
    // again). ended: the pipe's end is the next thing, and is taken (once).
    bool Take(CMail& mail, bool& ended);
    // A wake could not be posted: what waits is to be taken without one.
    bool WakeLost() const { return m_bWakeLost.load(); }

private:
    // Queues the mail and wakes the window when it is not already woken.
    void Put(CMail mail, UINT wake);
    // Under m_lock.
    void Wake(UINT message);

    // state
    const HWND m_hTarget;
    const CWakes m_wakes;
    std::mutex m_lock;
    std::deque<CMail> m_mail;
    bool m_bEnded { false };      // the pipe's end waits after the mail
    bool m_bEndTaken { false };
    bool m_bWoken { false };      // a wake is posted and the window has not yet found nothing
    std::atomic<bool> m_bWakeLost { false };
};
