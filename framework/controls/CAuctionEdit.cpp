/*
 * Filters what enters a numeric edit. Typed keys, input-method characters and pasted text are each
 * checked by IsCharAllowed against the field's text. A paste replaces the selection with only the
 * characters that pass. The ES_NUMBER style also keeps input-method and pasted characters to
 * digits. The clipboard stays open only while its text is copied out.
 */
#include "framework/controls/CAuctionEdit.h"
#include <algorithm>

BEGIN_MESSAGE_MAP(CAuctionEdit, CColorEdit)
    ON_WM_CHAR()
    ON_MESSAGE(WM_IME_CHAR, OnImeChar)
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

namespace {

const WCHAR kTypeFloat[] = L"float";
const WCHAR kTypeUint[] = L"uint";
const UINT kCharBackspace = 8;
const UINT kCharPassed = 16;   // passes the filter like backspace
const UINT kCharPoint = 46;

bool IsDigit(UINT nChar)
{
    return nChar >= L'0' && nChar <= L'9';
}

// The clipboard stays open only while its text is copied.
class ClipboardLock
{
public:
    explicit ClipboardLock(HWND hWndOwner) : m_bOpen(::OpenClipboard(hWndOwner) != FALSE) {}
    ~ClipboardLock()
    {
        if (m_bOpen)
            ::CloseClipboard();
    }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;
    bool IsOpen() const { return m_bOpen; }

private:
    bool m_bOpen;
};

} // namespace

// construction

CAuctionEdit::CAuctionEdit(COLORREF crBack, COLORREF crText, BOOL bTransparent, CString strInputType)
    : CColorEdit(crBack, crText, bTransparent), m_strInputType(strInputType)
{
}

// operations

BOOL CAuctionEdit::IsCharAllowed(UINT nChar, const CString& strText) const
{
    // Any other input type accepts every character.
    const BOOL bFloat = m_strInputType == kTypeFloat;
    if (!bFloat && m_strInputType != kTypeUint)
        return TRUE;
    if (IsDigit(nChar) || nChar == kCharBackspace || nChar == kCharPassed)
        return TRUE;
    // A point passes only for "float" and only while the text has none: "31" takes '.', "3.1" does
    // not.
    return (bFloat && nChar == kCharPoint && strText.Find(L'.') < 0) ? TRUE : FALSE;
}

CString CAuctionEdit::FilterPastedText(const CString& strPasted, const CString& strText) const
{
    CString strKept;
    CString strResult = strText;
    // strResult grows with each kept character, so the one-point rule holds across the pasted text
    // itself: pasting "1.2.3" into an empty float field keeps "1.23".
    for (int i = 0; i < strPasted.GetLength(); ++i) {
        const UINT nChar = strPasted[i];
        // Control characters in pasted text are no keys: only printable ones count.
        if (nChar < 32 || !IsCharAllowed(nChar, strResult))
            continue;
        if (IsNumberOnly() && !IsDigit(nChar))
            continue;
        strKept += static_cast<WCHAR>(nChar);
        strResult += static_cast<WCHAR>(nChar);
    }
    return strKept;
}

// message handlers

void CAuctionEdit::OnChar(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    CString strText;
    GetWindowText(strText);
    // Default lets the edit insert the character; a refused one is swallowed.
    if (IsCharAllowed(nChar, strText))
        Default();
}

LRESULT CAuctionEdit::OnImeChar(WPARAM wParam, LPARAM /*lParam*/)
{
    // An input method delivers its characters past the typed-key filter.
    const UINT nChar = static_cast<UINT>(wParam);
    CString strText;
    GetWindowText(strText);
    // Unlike typed keys, input-method characters also face the ES_NUMBER digit rule here.
    if (!IsCharAllowed(nChar, strText) || (IsNumberOnly() && !IsDigit(nChar)))
        return 0;
    return Default();
}

LRESULT CAuctionEdit::OnPaste(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Without a filter the edit pastes normally.
    if (!HasFilter())
        return Default();
    CString strPasted;
    // An unreadable clipboard drops the paste.
    if (!ReadClipboardText(m_hWnd, strPasted))
        return 0;
    // The selection will be replaced, so the point rule is checked against the text that remains
    // outside it.
    const CString strKept = FilterPastedText(strPasted, TextOutsideSelection());
    if (!strKept.IsEmpty())
        ReplaceSel(strKept, TRUE);
    return 0;
}

// implementation

BOOL CAuctionEdit::IsNumberOnly() const
{
    return (GetStyle() & ES_NUMBER) ? TRUE : FALSE;
}

BOOL CAuctionEdit::HasFilter() const
{
    return (m_strInputType == kTypeFloat || m_strInputType == kTypeUint || IsNumberOnly()) ? TRUE : FALSE;
}

CString CAuctionEdit::TextOutsideSelection() const
{
    CString strText;
    GetWindowText(strText);
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    // Clamps the range so that 0 <= nStart <= nEnd <= length: on "12.5" with selection 2..4 the
    // result is "12".
    nStart = std::max(0, std::min(nStart, strText.GetLength()));
    nEnd = std::max(nStart, std::min(nEnd, strText.GetLength()));
    return strText.Left(nStart) + strText.Mid(nEnd);
}

BOOL CAuctionEdit::ReadClipboardText(HWND hWndOwner, CString& strText)
{
    ClipboardLock lock(hWndOwner);
    if (!lock.IsOpen())
        return FALSE;
    HANDLE hData = ::GetClipboardData(CF_UNICODETEXT);
    if (!hData)
        return FALSE;
    const auto* pText = static_cast<const WCHAR*>(::GlobalLock(hData));
    if (!pText)
        return FALSE;
    // The scan stops at the block's size, so text without a terminator is not read past its end.
    const SIZE_T nMaxChars = ::GlobalSize(hData) / sizeof(WCHAR);
    SIZE_T nLength = 0;
    while (nLength < nMaxChars && pText[nLength] != L'\0')
        ++nLength;
    // Unlocked before the lock's destructor closes the clipboard on return.
    strText = CString(pText, static_cast<int>(nLength));
    ::GlobalUnlock(hData);
    return TRUE;
}
