/*
 * BeginPaint runs only for a window that has a handle, EndPaint only if BeginPaint returned a DC,
 * and the DC is always detached afterwards.
 */
#include "platform/CPaintDC.h"
#include "platform/CWnd.h"

IMPLEMENT_DYNAMIC(CPaintDC, CDC)

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    if (m_hWnd)
        AttachBorrowed(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    if (m_hWnd && m_hDC)
        ::EndPaint(m_hWnd, &m_ps);
    Detach();
}
