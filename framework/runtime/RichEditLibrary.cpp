/*
 * Loads the first rich edit library, named by the skin's "api" entries, that exports
 * CreateTextServices. The module and the function are cached in file-scope globals, so later calls
 * return at once. UnloadRichEditLibrary frees the module and clears both globals, so the next load
 * searches again.
 */
#include "framework/runtime/RichEditLibrary.h"
#include "framework/runtime/DuiSystem.h"

namespace {

HMODULE g_hRichEditModule = nullptr;
PCreateTextServices g_pfnCreateTextServices = nullptr;

} // namespace

PCreateTextServices LoadRichEditLibrary()
{
    if (g_pfnCreateTextServices)
        return g_pfnCreateTextServices;
    // A library that loads but lacks the creator is let go again, and the next one is tried.
    for (LPCWSTR lpszName : { L"msftedit", L"riched20" }) {
        const CString strFile = DuiSystem::GetApiFile(lpszName);
        // A name with no "api" entry gives an empty path and is skipped without calling
        // LoadLibraryW.
        HMODULE hModule = strFile.IsEmpty() ? nullptr : ::LoadLibraryW(strFile.GetString());
        if (!hModule)
            continue;
        auto pfnCreate = reinterpret_cast<PCreateTextServices>(::GetProcAddress(hModule, "CreateTextServices"));
        if (!pfnCreate) {
            ::FreeLibrary(hModule);
            continue;
        }
        g_hRichEditModule = hModule;
        g_pfnCreateTextServices = pfnCreate;
        return pfnCreate;
    }
    // Reached only when neither name yields the function; nothing is cached, so the next call
    // tries both again.
    DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Rich edit: no text-services library among \"%s\" and \"%s\"",
        DuiSystem::GetApiFile(L"msftedit").GetString(), DuiSystem::GetApiFile(L"riched20").GetString());
    return nullptr;
}

void UnloadRichEditLibrary()
{
    if (g_hRichEditModule)
        ::FreeLibrary(g_hRichEditModule);
    g_hRichEditModule = nullptr;
    g_pfnCreateTextServices = nullptr;
}
