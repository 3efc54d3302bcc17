/*
 * Keeps one GDI handle plus an ownership flag. DeleteObject, and so the destructor, frees the
 * handle only when m_bOwner is set; otherwise it just forgets it.
 */
#include "platform/CGdiObject.h"
#include "platform/AfxThreadState.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // A null handle or a second handle is refused, so an owned handle is never overwritten and
    // leaked.
    if (m_hObject || !hObject)
        return FALSE;
    m_hObject = hObject;
    m_bOwner = TRUE;
    return TRUE;
}

void CGdiObject::AttachBorrowed(HGDIOBJ hObject)
{
    DeleteObject();
    m_hObject = hObject;
    m_bOwner = FALSE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ hObject = m_hObject;
    m_hObject = nullptr;
    m_bOwner = FALSE;
    return hObject;
}

BOOL CGdiObject::DeleteObject()
{
    // Ownership is read before Detach clears it. Either way the wrapper ends up empty.
    const BOOL bOwner = m_bOwner;
    HGDIOBJ hObject = Detach();
    if (!hObject || !bOwner)
        return FALSE;
    return ::DeleteObject(hObject);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return AfxTempWrapper<CGdiObject>(hObject);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return m_hObject ? ::GetObjectW(m_hObject, nCount, lpObject) : 0;
}
