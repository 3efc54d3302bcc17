#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include <utility>
#include <vector>

// A hidden message-only window of the thread that creates it. The timer and task threads
// never touch a window or a control: they post one private message here, and the thread
// that owns this window then does the work. Post may be called from any thread; Create,
// Prepare, Destroy and the hand-over procedure belong to the owning thread.
//
// Making the window costs about as much as the rest of a framework start: a user of the
// hand-over that may never need it prepares it instead, and PostLazily makes it when the
// first message is due. From another thread the window is made by a message hook that the
// poster sets on the owning thread, woken by a thread message: the hook sees that message
// in whatever loop the owning thread runs (a message box's or a menu's too, which drop
// thread messages unhandled), makes the window there, and the message goes to the window,
// which every loop dispatches.
class DUIKIT_API CHandOverWnd
{
public:
    // Runs on the owning thread for every posted message that reaches the window.
    typedef void (*HandOverProc)(void* pTarget, WPARAM wParam, LPARAM lParam);

    // construction
    CHandOverWnd() = default;
    ~CHandOverWnd();
    CHandOverWnd(const CHandOverWnd&) = delete;
    CHandOverWnd& operator=(const CHandOverWnd&) = delete;
    BOOL Create(HandOverProc pfnProc, void* pTarget);
    // Makes the calling thread the owner and keeps the procedure, without a window yet; a
    // window made before is destroyed. FALSE when the thread cannot take messages.
    BOOL Prepare(HandOverProc pfnProc, void* pTarget);
    // Also ends a preparation: messages waiting for the window are dropped.
    void Destroy();

    // attributes
    HWND GetSafeHwnd() const { return m_hWnd; }

    // operations
    // Any thread. FALSE when the window is gone or its thread's queue is full.
    static BOOL Post(HWND hWnd, WPARAM wParam, LPARAM lParam);
    // Any thread, after Create or Prepare: posts to the window, made first if need be (at
    // once on the owning thread, else there as soon as that thread takes a message). FALSE
    // when the window is gone or cannot be made from here.
    BOOL PostLazily(WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK GetMessageHook(int nCode, WPARAM wParam, LPARAM lParam);
    static void MakeWindowsOfThisThread();
    HWND MakeWindow();
    void MakeWindowHere();
    void DropHook();

    // state: the lock of the waiting windows (in the source) guards all but the procedure
    // and its target, which change only on the owning thread with no hook set
    HWND m_hWnd { nullptr };
    HandOverProc m_pfnProc { nullptr };
    void* m_pTarget { nullptr };
    DWORD m_dwOwnerThread { 0 };
    HHOOK m_hHook { nullptr };      // set while another thread waits for the window
    bool m_bMaking { false };       // the owning thread is making the window
    std::vector<std::pair<WPARAM, LPARAM>> m_vecWaiting;   // posted before the window was made
};
