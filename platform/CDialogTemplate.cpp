/*
 * Builds extended dialog templates word by word into a vector of WORDs. It also keeps a
 * process-wide registry from id to template, guarded by a slim reader/writer lock. Register copies
 * a template into a list whose elements never move, then points the id's map entry at that copy.
 * Find reads the map under the shared lock and falls back to the RT_DIALOG resource of the
 * resource module.
 */
#include "platform/CDialogTemplate.h"
#include <list>
#include <map>
#include "platform/CWinApp.h"

namespace
{
SRWLOCK g_registryLock = SRWLOCK_INIT;

// Templates stay alive for the whole run: a dialog being created may still read one
// that a later registration has replaced.
std::list<CDialogTemplate>& Registered()
{
    static std::list<CDialogTemplate> s_templates;
    return s_templates;
}

std::map<UINT, const CDialogTemplate*>& RegistryById()
{
    static std::map<UINT, const CDialogTemplate*> s_byId;
    return s_byId;
}
} // namespace

CDialogTemplate::CDialogTemplate()
    : CDialogTemplate(0x90C000C0, 0x00040000, 320, 200, L"DUI", L"MS Shell Dlg", 9)
{
}

CDialogTemplate::CDialogTemplate(DWORD dwStyle, DWORD dwExStyle, short cx, short cy, LPCWSTR lpszTitle,
                                 LPCWSTR lpszFaceName, WORD wPointSize)
{
    m_words.push_back(1);      // dlgVer
    m_words.push_back(0xFFFF); // signature of the extended form
    AppendDword(0);            // helpID
    AppendDword(dwExStyle);
    // DS_SETFONT is added only when a face name is given, matching the font fields written below
    // only in that case. The dialog manager reads those fields only when the style is present.
    AppendDword(dwStyle | (lpszFaceName ? DS_SETFONT : 0));
    m_words.push_back(0);      // cDlgItems
    m_words.push_back(0);      // x
    m_words.push_back(0);      // y
    // The sizes are stored as the 16-bit patterns of the shorts.
    m_words.push_back(static_cast<WORD>(cx));
    m_words.push_back(static_cast<WORD>(cy));
    m_words.push_back(0);      // no menu
    m_words.push_back(0);      // the standard dialog class
    AppendString(lpszTitle);
    if (lpszFaceName)
    {
        m_words.push_back(wPointSize);
        m_words.push_back(FW_NORMAL);
        m_words.push_back(MAKEWORD(FALSE, DEFAULT_CHARSET)); // italic, charset
        AppendString(lpszFaceName);
    }
}

void CDialogTemplate::AppendString(LPCWSTR lpsz)
{
    // A null or empty string writes just the terminating zero.
    for (; lpsz && *lpsz; ++lpsz)
        m_words.push_back(static_cast<WORD>(*lpsz));
    m_words.push_back(0);
}

void CDialogTemplate::AppendDword(DWORD dw)
{
    m_words.push_back(LOWORD(dw));
    m_words.push_back(HIWORD(dw));
}

LPCDLGTEMPLATE CDialogTemplate::GetTemplate() const
{
    // The pointer refers into m_words. It is valid only while this object lives and is not
    // rebuilt, which is why registered copies are kept in a list that is never erased.
    return reinterpret_cast<LPCDLGTEMPLATE>(m_words.data());
}

size_t CDialogTemplate::GetSize() const
{
    return m_words.size() * sizeof(WORD);
}

void CDialogTemplate::Register(UINT nIDTemplate, const CDialogTemplate& dialogTemplate)
{
    ::AcquireSRWLockExclusive(&g_registryLock);
    Registered().push_back(dialogTemplate);
    // Pushing onto a std::list keeps the addresses of earlier elements. Pointers already handed
    // out by Find therefore stay valid when an id is registered again; only the map entry moves to
    // the new copy.
    RegistryById()[nIDTemplate] = &Registered().back();
    ::ReleaseSRWLockExclusive(&g_registryLock);
}

LPCDLGTEMPLATE CDialogTemplate::Find(UINT nIDTemplate)
{
    ::AcquireSRWLockShared(&g_registryLock);
    auto& byId = RegistryById();
    auto it = byId.find(nIDTemplate);
    LPCDLGTEMPLATE lpTemplate = it == byId.end() ? nullptr : it->second->GetTemplate();
    ::ReleaseSRWLockShared(&g_registryLock);
    if (lpTemplate)
        return lpTemplate;

    HINSTANCE hResource = AfxGetResourceHandle();
    // The resource path runs outside the lock, because it touches no registry state.
    HRSRC hFound = ::FindResourceW(hResource, MAKEINTRESOURCEW(nIDTemplate), RT_DIALOG);
    HGLOBAL hLoaded = hFound ? ::LoadResource(hResource, hFound) : nullptr;
    return hLoaded ? static_cast<LPCDLGTEMPLATE>(::LockResource(hLoaded)) : nullptr;
}
