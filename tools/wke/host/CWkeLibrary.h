// The library's process-wide part: GDI+ and libcurl started once, the hidden message window on
// the thread that started the library (fetches and pages built on the workers come back through
// it), the fetcher, the page builder and the views that exist.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CGdiFontCache;
class CPageBuilder;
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
    // A view handle the library made and has not destroyed, else null.
    CWkeView* Find(void* handle) const;

    // operations
    bool Initialise();
    void Finalise();
    CWkeView* CreateView();
    void DestroyView(CWkeView* view);
    // Views lay out the images that arrived once the fetches queued now are all taken.
    void RequestLayOut();

private:
    CWkeLibrary() = default;
    ~CWkeLibrary();
    void LeaveCall();
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnFetched(LPARAM lParam);
    void OnBuilt(LPARAM lParam);
    void OnLayOut();

    // state
    bool m_bInitialised { false };
    ULONG_PTR m_gdiplusToken { 0 };
    HWND m_hWnd { nullptr };
    std::wstring m_programFolder;
    std::unique_ptr<CWkeFetcher> m_fetcher;
    std::unique_ptr<CGdiFontCache> m_fonts;  // every view's
    std::unique_ptr<CPageBuilder> m_builder;  // its pages hold fonts of m_fonts
    std::set<CWkeView*> m_views;
    uintptr_t m_nLastViewId { 0 };
    int m_nCallDepth { 0 };
    bool m_bLayOutPosted { false };
    std::vector<std::unique_ptr<CWkeView>> m_retired;  // destroyed, freed once no call of theirs runs
};
