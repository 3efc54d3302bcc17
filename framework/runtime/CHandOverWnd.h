#pragma once
#include "platform/Win32.h"

// A hidden message-only window of the thread that creates it. The timer and task threads
// never touch a window or a control: they post one private message here, and the thread
// that owns this window then does the work. Post may be called from any thread; Create,
// Destroy and the hand-over procedure belong to the owning thread.
class CHandOverWnd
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
    void Destroy();

    // attributes
    HWND GetSafeHwnd() const { return m_hWnd; }

    // operations
    // Any thread. FALSE when the window is gone or its thread's queue is full.
    static BOOL Post(HWND hWnd, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

    // state
    HWND m_hWnd { nullptr };
    HandOverProc m_pfnProc { nullptr };
    void* m_pTarget { nullptr };
};
