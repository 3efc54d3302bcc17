#pragma once
// MFC's edit control: a CWnd over a window of the system class "EDIT". Each operation is
// the edit message of the same name, nothing more.
#include "platform/CWnd.h"

class PLATFORM_API CEdit : public CWnd
{
    DECLARE_DYNAMIC(CEdit)

public:
    // construction
    CEdit() = default;
    // A child edit (WS_CHILD is added) with the ES_ styles in dwStyle.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    // attributes
    // The selection as start and end character positions.
    void GetSel(int& nStartChar, int& nEndChar) const;
    TCHAR GetPasswordChar() const;
    // A character of 0 shows the text as it is.
    void SetPasswordChar(TCHAR ch);
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);

    // operations
    // nEndChar -1 selects to the end; nStartChar -1 removes the selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    // A limit of 0 lifts the limit to the system's maximum.
    void LimitText(int nChars = 0);
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void Clear();
    void Copy();
    void Cut();
    void Paste();
};
