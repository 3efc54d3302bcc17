#pragma once
#include "framework/DuiKitApi.h"
#include "platform/CStringT.h"
#include <memory>

// The font face of a text control. Controls share the text of a face instead of each
// holding a copy: nearly every control of a dialog shows the default face, and a copy of
// a name longer than the string's own short buffer ("Segoe UI") is a heap block per
// control. A face set from text that differs from the current one gets a text of its own.
class DUIKIT_API DuiFontFace
{
public:
    // construction
    DuiFontFace() = default;
    explicit DuiFontFace(const CString& strFace) { *this = strFace; }
    DuiFontFace& operator=(const CString& strFace);

    // The default face of the running framework (DuiSystem::GetDefaultFont of no name),
    // whose text DuiSystem holds and every control showing it shares.
    static DuiFontFace Default();
    // A face with a text of its own, not matched against the default: how DuiSystem makes
    // the default face.
    static DuiFontFace WithOwnText(const CString& strFace);

    // attributes
    const CString& Get() const { return m_pFace ? *m_pFace : Empty(); }
    operator const CString&() const { return Get(); }
    LPCTSTR GetString() const { return Get().GetString(); }
    bool IsEmpty() const { return Get().IsEmpty(); }
    bool operator==(const CString& strFace) const { return Get() == strFace; }
    bool operator!=(const CString& strFace) const { return !(*this == strFace); }

private:
    static const CString& Empty();

    std::shared_ptr<const CString> m_pFace;     // null: no face
};
