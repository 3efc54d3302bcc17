/*
 * Loads wke.dll at most once, resolves every export the web view needs into one table, and hands
 * that table out only when all of them are present. GetApi makes the single load attempt.
 * Initialize starts the library through it and configures default settings, while Finalize stops a
 * started library without ever loading one. The four flags record these steps, so a failed load is
 * not retried and a finalised library is not started again.
 */
#include "framework/rich/CWkeLoader.h"
#include "framework/runtime/DuiSystem.h"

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
    // Every lookup runs before any result is checked, since the braced list evaluates them left to
    // right. The loop then fails on the first missing export.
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

CWkeLoader::CWkeLoader(const CString& strPath) : m_strPath(strPath)
{
}

// With both flags set, GetApi returns the given table at once and Load never runs; m_hModule stays
// null.
CWkeLoader::CWkeLoader(const Wke::Api& api) : m_api(api), m_bTried(true), m_bLoaded(true)
{
}

// A loaded library stays in the process: its worker threads may outlive the last view,
// and a module unloaded under them would take their code away.
CWkeLoader::~CWkeLoader() = default;

CWkeLoader& CWkeLoader::Shared()
{
    // A function-local static, built on the first call; its path is the program folder followed by
    // the file name.
    static CWkeLoader library(DuiSystem::GetExePath() + L"wke.dll");
    return library;
}

// attributes

const Wke::Api* CWkeLoader::GetApi()
{
    // m_bTried makes the load a single attempt: after a failure every later call returns null
    // without touching the disk.
    if (!m_bTried) {
        m_bTried = true;
        m_bLoaded = Load();
    }
    return m_bLoaded ? &m_api : nullptr;
}

// operations

bool CWkeLoader::Initialize()
{
    const Wke::Api* pApi = GetApi();
    // Once finalised, the library is not started again, so a view created afterwards gets false.
    if (!pApi || m_bFinalized)
        return false;
    if (!m_bInitialized) {
        pApi->Initialize();
        // Zero-initialised, which the library takes as its defaults; Configure runs only after
        // Initialize.
        const wkeSettings settings {};
        pApi->Configure(&settings);
        m_bInitialized = true;
    }
    return true;
}

void CWkeLoader::Finalize()
{
    // Nothing happens for a library that was never started, so a process that never used wke.dll
    // does not load it here.
    if (!m_bInitialized || m_bFinalized)
        return;
    m_bFinalized = true;
    m_api.Finalize();
}

bool CWkeLoader::Load()
{
    // With an absolute path, this flag makes Windows look for the DLL's own dependencies in the
    // DLL's folder.
    HMODULE hModule = ::LoadLibraryExW(m_strPath.GetString(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!hModule) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"web view: %s cannot be loaded (%lu)", m_strPath.GetString(),
            ::GetLastError());
        return false;
    }
    // Filled locally so that m_api keeps all-null functions unless every export resolves.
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
