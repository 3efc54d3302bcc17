// The library's process-wide part: GDI+ and libcurl started once, the hidden message window on
// the thread that started the library (fetches come back through it), the fetcher and the
// views that exist.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CWkeFetcher;
class CWkeView;

class CWkeLibrary {
public:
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

private:
    CWkeLibrary() = default;
    ~CWkeLibrary();
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    // state
    bool m_bInitialised { false };
    ULONG_PTR m_gdiplusToken { 0 };
    HWND m_hWnd { nullptr };
    std::wstring m_programFolder;
    std::unique_ptr<CWkeFetcher> m_fetcher;
    std::set<CWkeView*> m_views;
    uintptr_t m_nLastViewId { 0 };
    std::vector<std::unique_ptr<CWkeView>> m_retired;  // destroyed, freed once no call of theirs runs
};
