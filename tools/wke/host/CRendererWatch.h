// What the watchdog reads of a renderer from its own thread while the renderer's object lives on
// the window's thread (kept alive by both): its process, and the times its answers are held to.
// A start has a time of its own; the time for an answer and a page's time count from the
// renderer's hello, so a slow start fails no page. A page's time counts from when the renderer
// has answered every command sent before the page's: input queued ahead of a page is the
// renderer's to work through within its answer time, not the page's time.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class CRendererWatch {
public:
    enum class Late { None, Start, PageTime, NoAnswer };

    // construction
    explicit CRendererWatch(uintptr_t key) : m_nKey(key) {}
    ~CRendererWatch();
    CRendererWatch(const CRendererWatch&) = delete;
    CRendererWatch& operator=(const CRendererWatch&) = delete;

    // attributes
    uintptr_t Key() const { return m_nKey; }
    // The watchdog's own handle to the process, once it is made; null before.
    HANDLE Process() const { return m_hProcess.load(); }
    void SetProcess(HANDLE process) { m_hProcess.store(process); }

    // operations (the window's thread)
    // Command seq has been queued; work: it starts a page's work.
    void Sent(uint32_t seq, bool work);
    // The work just sent follows command seq: commands between were dropped unsent, and are not
    // waited for.
    void WorkFollows(uint32_t seq);
    // The page's work asked is done (shown, cut or failed).
    void WorkDone();
    // The renderer reads no more commands: its queue is at its bound.
    void Stall() { m_bStalled.store(true); }

    // operations (the pipe's reader)
    // A message numbered seq has come (hello: the renderer's hello). It answers the commands up to
    // seq; one that answers none newly (a warning, say) leaves the time for an answer running.
    // False when it answers a command never sent, or comes before the hello, or is a second
    // hello: the protocol is broken.
    bool Received(uint32_t seq, bool hello);

    // operations (the watchdog)
    Late Check(DWORD now, DWORD startMs, DWORD pageMs, DWORD answerMs) const;
    // Wakes the window again for messages it has overlooked (set once, before the watchdog has
    // the watch).
    void SetNudge(std::function<void(DWORD now)> nudge) { m_nudge = std::move(nudge); }
    void Nudge(DWORD now) const
    {
        if (m_nudge)
            m_nudge(now);
    }

private:
    // Under m_lock: a page's time starts once the commands before its own are answered.
    void StartWorkWhenReached(DWORD now);

    // state
    const uintptr_t m_nKey;
    const DWORD m_nStarted { ::GetTickCount() };
    std::atomic<HANDLE> m_hProcess { nullptr };
    std::atomic<bool> m_bStalled { false };
    std::function<void(DWORD now)> m_nudge;
    mutable std::mutex m_lock;   // guards what follows
    bool m_bHello { false };
    uint32_t m_nSent { 0 };      // the last command sent...
    uint32_t m_nAnswered { 0 };  // ...and the last one the renderer answered
    DWORD m_nWaitingSince { 0 };  // tick of the last answer while commands wait
    bool m_bWorkAsked { false };
    uint32_t m_nWorkAfter { 0 };  // the command before the one that asked it
    DWORD m_nWorkSince { 0 };    // tick its time started (0: not yet)
};
