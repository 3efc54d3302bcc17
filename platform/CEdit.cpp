/*
 * Wraps the system edit control. Each member sends one edit or clipboard message to m_hWnd and
 * converts the reply, so the window must exist before any call.
 */
#include "platform/CEdit.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

// construction

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // WS_CHILD is ORed into whatever dwStyle holds, so this overload always makes a child of
    // pParentWnd.
    return CWnd::Create(L"EDIT", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

// attributes

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    // EM_GETSEL writes both positions through these pointers. They start at zero, so with no
    // window both outputs come back as 0.
    DWORD dwStart = 0, dwEnd = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd));
    nStartChar = static_cast<int>(dwStart);
    nEndChar = static_cast<int>(dwEnd);
}

TCHAR CEdit::GetPasswordChar() const
{
    return static_cast<TCHAR>(::SendMessageW(m_hWnd, EM_GETPASSWORDCHAR, 0, 0));
}

void CEdit::SetPasswordChar(TCHAR ch)
{
    ::SendMessageW(m_hWnd, EM_SETPASSWORDCHAR, static_cast<WPARAM>(ch), 0);
}

UINT CEdit::GetLimitText() const
{
    return static_cast<UINT>(::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0));
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    return static_cast<BOOL>(::SendMessageW(m_hWnd, EM_SETREADONLY, bReadOnly, 0));
}

// operations

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar), static_cast<LPARAM>(nEndChar));
    // Unless bNoScroll is set, EM_SCROLLCARET follows so the caret at the new selection is
    // scrolled into view.
    if (!bNoScroll)
        ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
}

void CEdit::LimitText(int nChars)
{
    ::SendMessageW(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
}

// bCanUndo travels in wParam and decides whether the edit's undo can reverse the replacement.
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    ::SendMessageW(m_hWnd, EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText));
}

void CEdit::Clear()
{
    ::SendMessageW(m_hWnd, WM_CLEAR, 0, 0);
}

void CEdit::Copy()
{
    ::SendMessageW(m_hWnd, WM_COPY, 0, 0);
}

void CEdit::Cut()
{
    ::SendMessageW(m_hWnd, WM_CUT, 0, 0);
}

void CEdit::Paste()
{
    ::SendMessageW(m_hWnd, WM_PASTE, 0, 0);
}
