// A window of this thread that runs a function when the message posted to it arrives: it shows
// when the thread's message loop got round to it, behind whatever the thread was doing.
#pragma once

#include "platform/Win32.h"

#include <functional>

class PostedSentinel {
public:
    explicit PostedSentinel(std::function<void()> fnArrived);
    ~PostedSentinel();
    PostedSentinel(const PostedSentinel&) = delete;
    PostedSentinel& operator=(const PostedSentinel&) = delete;

    // Posts the sentinel; the time it waits is kept when it arrives.
    void Post();
    bool Arrived() const { return m_bArrived; }
    // Milliseconds between the last post and its arrival.
    DWORD Waited() const { return m_dwWaited; }

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    std::function<void()> m_fnArrived;
    HWND m_hWnd { nullptr };
    DWORD m_dwPosted { 0 };
    DWORD m_dwWaited { 0 };
    bool m_bArrived { false };
};
