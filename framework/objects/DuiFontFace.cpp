/*
 * Assignment reuses the current text when equal, then the default face's text when it matches, and
 * only otherwise allocates a shared string of its own.
 */
#include "framework/objects/DuiFontFace.h"
#include "framework/runtime/DuiSystem.h"

DuiFontFace& DuiFontFace::operator=(const CString& strFace)
{
    if (m_pFace && *m_pFace == strFace)
        return *this;
    DuiSystem* pSystem = DuiSystem::Instance();
    // Without a DuiSystem the default cannot be matched, so the face gets its own text.
    const DuiFontFace* pDefault = pSystem ? &pSystem->GetDefaultFontFace() : nullptr;
    if (pDefault && pDefault->m_pFace && *pDefault->m_pFace == strFace)
        m_pFace = pDefault->m_pFace;
    else
        m_pFace = WithOwnText(strFace).m_pFace;
    return *this;
}

DuiFontFace DuiFontFace::Default()
{
    DuiSystem* pSystem = DuiSystem::Instance();
    return pSystem ? pSystem->GetDefaultFontFace() : DuiFontFace();
}

DuiFontFace DuiFontFace::WithOwnText(const CString& strFace)
{
    DuiFontFace face;
    // An empty face stays null, which Get reads as the shared empty string.
    if (!strFace.IsEmpty())
        face.m_pFace = std::make_shared<const CString>(strFace);
    return face;
}

const CString& DuiFontFace::Empty()
{
    static const CString s_strEmpty;
    return s_strEmpty;
}
