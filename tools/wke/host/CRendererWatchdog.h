// The library's watch over its renderers, on a thread of its own: a renderer that has ended (a
// crash, a stack overflow, out of memory, or any other way), that does not start within its
// time, goes past its time for a page's work, leaves commands unanswered past the time for an
// answer, or whose memory passes the budget, is ended here and its fault reported, once: the
// fault waits here (TakeFault) and the library's window is only woken for it, so that a message
// posted by anyone else reports nothing. The times grow with the scale the library is given (an
// emulated machine is slower). Renderers let go of by their views are ended on a thread of their
// own, so that no end keeps the others from being watched; the room to hand one over is made
// when it is watched, so that handing it over (from a view's destructor) allocates nothing. The
// reaping thread is waited for until a deadline at the end, and left past it (a renderer's start
// thread still inside the system's process creation) with what it uses.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CRendererProcess;
class CRendererWatch;

class CRendererWatchdog {
public:
    enum class Fault { Ended = 1, PageTime, NoAnswer, Memory, Start };

    // A renderer says hello within this of its start, however loaded the machine.
    static const DWORD kStartMs = 10000;
    // A page's work (read, styled, laid out and drawn; its images decoded and drawn) ends within
    // this, so that a page that does not is replaced by its error page within five seconds.
    static const DWORD kPageMs = 4000;
    // Commands are answered within this of the last answer.
    static const DWORD kAnswerMs = 3000;
    // The memory a renderer may commit: a page at the library's node bound takes some 300 MB.
    static const SIZE_T kMemoryBytes = static_cast<SIZE_T>(1024) * 1024 * 1024;

    // construction
    // hTarget is posted message (no parameters) when a fault begins to wait. Throws when its
    // threads cannot be started.
    CRendererWatchdog(HWND hTarget, UINT message, DWORD timeScale);
    // Stop with a second's wait, unless stopped already.
    ~CRendererWatchdog();
    CRendererWatchdog(const CRendererWatchdog&) = delete;
    CRendererWatchdog& operator=(const CRendererWatchdog&) = delete;

    // operations
    // Watches a renderer that is to be given to Reap once let go of. Throws out of memory.
    void Watch(const std::shared_ptr<CRendererWatch>& watch);
    // Ends a renderer its view let go of here, off the window's thread: the process's end and its
    // pipes' threads are waited for on the reaping thread. Allocates nothing and throws nothing.
    void Reap(std::unique_ptr<CRendererProcess> renderer) noexcept;
    // The renderers given to reap and not yet taken up by the reaping thread, moved to the end of
    // into, so that their ends can be waited for with others' against one deadline. Short of
    // memory for them, they stay to be reaped here.
    void TakeUnreaped(std::vector<std::unique_ptr<CRendererProcess>>& into) noexcept;
    // The next fault reported (the renderer's key and the Fault), false when none waits.
    bool TakeFault(uintptr_t& key, int& fault);
    // Ends the watching thread, and the reaping thread once it has ended the renderers still
    // given to it, waiting for it until the tick deadline; false when it is left running then.
    // Once only.
    bool Stop(DWORD deadline);

private:
    struct CFault {
        uintptr_t key;
        int fault;
    };

    struct CReaping;

    void Run();
    static void RunReaper(const std::shared_ptr<CReaping>& reaping);
    // The fault of a renderer at tick now, or 0.
    int Check(CRendererWatch& watch, DWORD now) const;
    void CheckAll();
    // Under m_lock: the window woken for the faults that wait; a wake its queue refused is posted
    // again at the next look.
    void WakeForFaults();

    // state
    HWND m_hTarget { nullptr };
    UINT m_message { 0 };
    DWORD m_nStartMs { kStartMs };
    DWORD m_nPageMs { kPageMs };
    DWORD m_nAnswerMs { kAnswerMs };
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<CRendererWatch>> m_watched;
    std::deque<CFault> m_faults;  // reported, not yet taken
    bool m_bStopping { false };
    bool m_bFaultWakeLost { false };  // faults wait, and the window's queue refused their wake
    bool m_bFaultWakeFails { false };  // for a test: the first fault's wake is refused
    // What the reaping thread uses, which a thread left running keeps.
    std::shared_ptr<CReaping> m_reaping;
    bool m_bStopped { false };
    std::thread m_thread;
    std::thread m_reaper;
};
