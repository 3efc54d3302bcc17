#pragma once
#include "framework/DuiKitApi.h"
#include "framework/controls/CColorEdit.h"
#include "platform/CStringT.h"

// The native edit of a number field: it lets through only the characters of its input
// type ("float": digits and one decimal point, "uint": digits), whether they are typed,
// come from an input method or are pasted. A number field without an input type (the
// ES_NUMBER style) keeps pasted text to digits as well.
class DUIKIT_API CAuctionEdit : public CColorEdit
{
public:
    // construction
    CAuctionEdit(COLORREF crBack, COLORREF crText, BOOL bTransparent, CString strInputType);

    // attributes
    CString GetInputType() const { return m_strInputType; }

    // operations
    // Whether a typed character may enter a field whose text is strText.
    BOOL IsCharAllowed(UINT nChar, const CString& strText) const;
    // The part of pasted text that may enter the field: strText is what stays of the
    // field's text once the selection is replaced.
    CString FilterPastedText(const CString& strPasted, const CString& strText) const;

protected:
    // message handlers
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnImeChar(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    BOOL IsNumberOnly() const;
    BOOL HasFilter() const;
    CString TextOutsideSelection() const;
    static BOOL ReadClipboardText(HWND hWndOwner, CString& strText);

    // state
    CString m_strInputType;
};
