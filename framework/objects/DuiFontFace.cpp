#include "framework/objects/DuiFontFace.h"
#include "framework/runtime/DuiSystem.h"
#include <mutex>
#include <utility>
#include <vector>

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

// The default face follows the system's version, fixed for the process, and the
// framework's language, fixed for each DuiSystem: it is asked once per language.
DuiFontFace DuiFontFace::Default()
{
    DuiSystem* pSystem = DuiSystem::Instance();
    if (!pSystem)
        return DuiFontFace();
    const CString strLanguage = pSystem->GetLanguage();
    static std::mutex s_mutex;
    static std::vector<std::pair<CString, std::shared_ptr<const CString>>> s_faces;
    std::lock_guard<std::mutex> lock(s_mutex);
    for (const auto& face : s_faces) {
        if (face.first == strLanguage) {
            DuiFontFace shared;
            shared.m_pFace = face.second;
            return shared;
        }
    }
    const CString strFace = pSystem->GetDefaultFont(CString());
    s_faces.emplace_back(strLanguage, strFace.IsEmpty() ? nullptr : std::make_shared<const CString>(strFace));
    DuiFontFace shared;
    shared.m_pFace = s_faces.back().second;
    return shared;
}

const CString& DuiFontFace::Empty()
{
    static const CString s_strEmpty;
    return s_strEmpty;
}
