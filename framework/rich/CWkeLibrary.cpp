/*
 * Loads the wke web-view DLL on demand and keeps its exports in a Wke::Api table. GetApi loads
 * only once and remembers a failure. Initialize starts the engine once, and Finalize ends it for
 * good, after which Initialize refuses. Shared gives one process-wide instance for the path built
 * from DuiSystem::GetExePath, while the Api constructor supplies a ready table with no DLL.
 */
#include "framework/rich/CWkeLibrary.h"
#include "framework/runtime/DuiSystem.h"
#include <vector>

namespace {

// Stores the export into the function pointer; false when the DLL lacks it.
template <class Function>
bool Resolve(HMODULE hModule, const char* pszName, Function& pfn)
{
    FARPROC pProc = ::GetProcAddress(hModule, pszName);
    pfn = reinterpret_cast<Function>(pProc);
    return pProc != nullptr;
}

bool ResolveAll(HMODULE hModule, Wke::Api& api)
{
    // Every Resolve runs before any check, so a missing export still leaves the others filled and
    // the missing one null. The loop then rejects the table if even one failed.
    const bool results[] = {
        Resolve(hModule, "wkeInitialize", api.Initialize),
        Resolve(hModule, "wkeConfigure", api.Configure),
        Resolve(hModule, "wkeFinalize", api.Finalize),
        Resolve(hModule, "wkeCreateWebView", api.CreateWebView),
        Resolve(hModule, "wkeDestroyWebView", api.DestroyWebView),
        Resolve(hModule, "wkeSetTransparent", api.SetTransparent),
        Resolve(hModule, "wkeSetHostWindow", api.SetHostWindow),
        Resolve(hModule, "wkeOnTitleChanged", api.OnTitleChanged),
        Resolve(hModule, "wkeOnURLChanged", api.OnURLChanged),
        Resolve(hModule, "wkeOnNavigation", api.OnNavigation),
        Resolve(hModule, "wkeOnPaintUpdated", api.OnPaintUpdated),
        Resolve(hModule, "wkeOnConsoleMessage", api.OnConsoleMessage),
        Resolve(hModule, "wkeOnDocumentReady", api.OnDocumentReady),
        Resolve(hModule, "wkeOnLoadingFinish", api.OnLoadingFinish),
        Resolve(hModule, "wkeLoadURLW", api.LoadURLW),
        Resolve(hModule, "wkeLoadHTMLW", api.LoadHTMLW),
        Resolve(hModule, "wkeLoadFileW", api.LoadFileW),
        Resolve(hModule, "wkeStopLoading", api.StopLoading),
        Resolve(hModule, "wkeReload", api.Reload),
        Resolve(hModule, "wkeCanGoBack", api.CanGoBack),
        Resolve(hModule, "wkeGoBack", api.GoBack),
        Resolve(hModule, "wkeCanGoForward", api.CanGoForward),
        Resolve(hModule, "wkeGoForward", api.GoForward),
        Resolve(hModule, "wkeResize", api.Resize),
        Resolve(hModule, "wkeSetDirty", api.SetDirty),
        Resolve(hModule, "wkeIsDirty", api.IsDirty),
        Resolve(hModule, "wkePaint2", api.Paint2),
        Resolve(hModule, "wkeFireMouseEvent", api.FireMouseEvent),
        Resolve(hModule, "wkeFireContextMenuEvent", api.FireContextMenuEvent),
        Resolve(hModule, "wkeFireMouseWheelEvent", api.FireMouseWheelEvent),
        Resolve(hModule, "wkeFireKeyUpEvent", api.FireKeyUpEvent),
        Resolve(hModule, "wkeFireKeyDownEvent", api.FireKeyDownEvent),
        Resolve(hModule, "wkeFireKeyPressEvent", api.FireKeyPressEvent),
        Resolve(hModule, "wkeSetFocus", api.SetFocus),
        Resolve(hModule, "wkeKillFocus", api.KillFocus),
        Resolve(hModule, "wkeGetCaretRect", api.GetCaretRect),
        Resolve(hModule, "wkeGetStringW", api.GetStringW),
    };
    for (bool bResolved : results) {
        if (!bResolved)
            return false;
    }
    return true;
}

} // namespace

// construction

CWkeLibrary::CWkeLibrary(const CString& strPath) : m_strPath(strPath)
{
}

// A table given up front counts as both tried and loaded, so GetApi never loads a DLL and no
// module is recorded.
CWkeLibrary::CWkeLibrary(const Wke::Api& api) : m_api(api), m_bTried(true), m_bLoaded(true)
{
}

// A loaded library stays in the process: its worker threads may outlive the last view,
// and a module unloaded under them would take their code away.
CWkeLibrary::~CWkeLibrary() = default;

CWkeLibrary& CWkeLibrary::Shared()
{
    // Built on the first call, so the path is computed once; later calls reuse the same instance
    // and its load result.
    static CWkeLibrary library(DuiSystem::GetExePath() + L"wke.dll");
    return library;
}

// attributes

const Wke::Api* CWkeLibrary::GetApi()
{
    // Only the first call loads. A failure is remembered, so later calls return null without
    // retrying or logging again.
    if (!m_bTried) {
        m_bTried = true;
        m_bLoaded = Load();
    }
    return m_bLoaded ? &m_api : nullptr;
}

// operations

bool CWkeLibrary::Initialize()
{
    const Wke::Api* pApi = GetApi();
    // Once Finalize has run, the engine is not started again.
    if (!pApi || m_bFinalized)
        return false;
    if (!m_bInitialized) {
        pApi->Initialize();
        // Configure receives a zero-filled block of Wke::kSettingsSize bytes.
        const std::vector<unsigned char> settings(Wke::kSettingsSize, 0);
        pApi->Configure(settings.data());
        m_bInitialized = true;
    }
    return true;
}

void CWkeLibrary::Finalize()
{
    // Finalizes only an engine that Initialize started, and only once. Because m_bInitialized
    // implies a loaded table, m_api is used directly.
    if (!m_bInitialized || m_bFinalized)
        return;
    m_bFinalized = true;
    m_api.Finalize();
}

bool CWkeLibrary::Load()
{
    // With a full path, this flag makes the DLL's own folder the start of the search for its
    // dependencies.
    HMODULE hModule = ::LoadLibraryExW(m_strPath.GetString(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!hModule) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"web view: %s cannot be loaded (%lu)", m_strPath.GetString(),
            ::GetLastError());
        return false;
    }
    // Resolves into a local table so that a failed load leaves m_api untouched. The module is
    // freed only here, since a loaded one is never released.
    Wke::Api api {};
    if (!ResolveAll(hModule, api)) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"web view: %s lacks an export; it is not used", m_strPath.GetString());
        ::FreeLibrary(hModule);
        return false;
    }
    m_hModule = hModule;
    m_api = api;
    return true;
}
