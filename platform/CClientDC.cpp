/*
 * Borrows the window's client DC and gives it back with ReleaseDC on destruction.
 */
#include "platform/CClientDC.h"
#include "platform/CWnd.h"

IMPLEMENT_DYNAMIC(CClientDC, CDC)

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    AttachBorrowed(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, m_hDC);
    // Clears the handle so the base destructor finds nothing to delete.
    Detach();
}
