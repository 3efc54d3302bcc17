// The library's process-wide part: libcurl started once, the hidden message window on the thread
// that started the library (fetches and the renderers' messages come back through it), the
// fetcher, the watchdog over the renderers and the views that exist. Any process on the desktop
// can post to the window: a message of the renderers' threads or the watchdog only wakes it, and
// what they hand over waits in their own locked queues (the renderers' inboxes, the watchdog's
// faults), so a message from anyone else finds nothing to take. The renderers' messages are taken
// a few milliseconds' worth at a turn of the window's loop, one of each renderer in turn: a
// renderer that sends without pause gets the rest at a later turn, after the thread's input,
// paint and timers; and so are the finished fetches.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CRendererInbox;
class CRendererMessage;
class CRendererProcess;
class CRendererWatchdog;
class CWkeFetcher;
class CWkeView;

class CWkeLibrary {
public:
    // One call of the library from outside (an exported function, or a message of its window):
    // views destroyed during it are freed when the outermost call returns, never sooner, even
    // when a callback runs a modal message loop inside it.
    class CCall {
    public:
        CCall() { ++Instance().m_nCallDepth; }
        ~CCall() { Instance().LeaveCall(); }
        CCall(const CCall&) = delete;
        CCall& operator=(const CCall&) = delete;
    };

    // construction
    static CWkeLibrary& Instance();

    // attributes
    bool IsInitialised() const { return m_bInitialised; }
    // What the renderers' times, and the times of their pages' work, are multiplied by (1 to 50).
    DWORD TimeScale() const { return m_nTimeScale; }
    // A view handle the library made and has not destroyed, else null.
    CWkeView* Find(void* handle) const;

    // operations
    bool Initialise();
    void Finalise();
    CWkeView* CreateView();
    void DestroyView(CWkeView* view);
    // A renderer for a view, watched from now on and started off this thread; null, with the
    // reason, when not even its start can begin.
    std::unique_ptr<CRendererProcess> StartRenderer(std::wstring& error);
    // A renderer its view lets go of, ended off the window's thread; allocates nothing, so that a
    // view's destructor may call it.
    void EndRenderer(std::unique_ptr<CRendererProcess> renderer) noexcept;

private:
    CWkeLibrary() = default;
    ~CWkeLibrary();
    // The window, the fetcher and the watchdog made; false, or a throw, when one cannot be.
    bool Start();
    // What Start made, after it threw.
    void Unstart();
    void LeaveCall();
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnFetched();
    // Takes the renderers' messages waiting, for a few milliseconds at most; a timer comes back
    // for what is left.
    void TakeRendererMessages();
    // The next renderer after the cursor, in turn, that has a message waiting: true with it taken.
    bool TakeNextRendererMessage(uintptr_t& key, std::unique_ptr<CRendererMessage>& message);
    // The turn's budget is spent: the rest is taken later, after what else waits, at the timer or
    // at the wake message posted.
    void ContinueTaking(UINT_PTR timer, UINT wake);
    // The faults the watchdog reported, each to its renderer's view.
    void TakeRendererFaults();
    CWkeView* ViewOfRenderer(uintptr_t key) const;

    // state
    bool m_bInitialised { false };
    DWORD m_nTimeScale { 1 };
    HWND m_hWnd { nullptr };
    std::wstring m_programFolder;
    std::unique_ptr<CWkeFetcher> m_fetcher;
    std::unique_ptr<CRendererWatchdog> m_watchdog;
    std::set<CWkeView*> m_views;
    std::map<uintptr_t, std::shared_ptr<CRendererInbox>> m_inboxes;  // of the renderers of the views
    uintptr_t m_nLastViewId { 0 };
    uintptr_t m_nLastRendererKey { 0 };
    uintptr_t m_nTakeCursor { 0 };  // the renderer whose message was taken last
    int m_nCallDepth { 0 };
    // Destroyed, freed once no call of theirs runs; room for every view is made when it is
    // created, so that destroying one allocates nothing.
    std::vector<std::unique_ptr<CWkeView>> m_retired;
};
