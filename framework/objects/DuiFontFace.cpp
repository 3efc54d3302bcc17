#include "framework/objects/DuiFontFace.h"
#include "framework/runtime/DuiSystem.h"

DuiFontFace& DuiFontFace::operator=(const CString& strFace)
{
    if (m_pFace && *m_pFace == strFace)
        return *this;
    const DuiFontFace faceDefault = Default();
    if (faceDefault.m_pFace && *faceDefault.m_pFace == strFace)
        m_pFace = faceDefault.m_pFace;
    else
        m_pFace = strFace.IsEmpty() ? nullptr : std::make_shared<const CString>(strFace);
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
    if (!strFace.IsEmpty())
        face.m_pFace = std::make_shared<const CString>(strFace);
    return face;
}

const CString& DuiFontFace::Empty()
{
    static const CString s_strEmpty;
    return s_strEmpty;
}
