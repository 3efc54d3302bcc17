#include "framework/controls/CDuiTextLayout.h"
#include <algorithm>
#include <cmath>

namespace {

// A letter of a word that must not be cut: anything printable before the CJK blocks.
bool IsWordLetter(WCHAR ch)
{
    return ch > L' ' && ch < 0x2E80;
}

} // namespace

// attributes

int CDuiTextLayout::GetLineHeight() const
{
    return static_cast<int>(std::ceil(m_fLineSpacing));
}

int CDuiTextLayout::GetHeight() const
{
    const double dHeight = std::ceil(static_cast<double>(m_lines.size()) * m_fLineSpacing);
    return static_cast<int>(std::min(dHeight, 2147483647.0));
}

int CDuiTextLayout::LineAt(int y) const
{
    if (y <= 0 || m_fLineSpacing <= 0.0f)
        return 0;
    const double dLine = std::floor(static_cast<double>(y) / m_fLineSpacing);
    return static_cast<int>(std::min(dLine, static_cast<double>(GetLineCount())));
}

// operations

void CDuiTextLayout::Clear()
{
    m_lines.clear();
    m_fLineSpacing = 0.0f;
}

void CDuiTextLayout::Build(HDC hDC, const CString& strText, int nWidth, BOOL bWrap, float fLineSpacing)
{
    Clear();
    m_fLineSpacing = std::max(fLineSpacing, 1.0f);
    LPCWSTR lpszText = strText.GetString();
    const int nLength = strText.GetLength();
    int nStart = 0;
    for (int i = 0; i <= nLength; ++i) {
        if (i < nLength && lpszText[i] != L'\n')
            continue;
        int nEnd = i;
        if (nEnd > nStart && lpszText[nEnd - 1] == L'\r')
            --nEnd;
        AddParagraph(hDC, lpszText, nStart, nEnd - nStart, nWidth, bWrap);
        nStart = i + 1;
    }
    m_extents.clear();
    m_extents.shrink_to_fit();
}

// One paragraph: the extents of all its characters in one measure, then each line takes
// as many as fit.
void CDuiTextLayout::AddParagraph(HDC hDC, LPCWSTR lpszText, int nStart, int nLength, int nWidth, BOOL bWrap)
{
    if (nLength <= 0 || !bWrap) {
        m_lines.push_back(Line { nStart, std::max(nLength, 0) });
        return;
    }
    m_extents.assign(static_cast<size_t>(nLength), 0);
    // Without a fit to compute, every character's extent is filled in.
    SIZE size {};
    if (!::GetTextExtentExPointW(hDC, lpszText + nStart, nLength, 0, nullptr, m_extents.data(), &size)) {
        m_lines.push_back(Line { nStart, nLength });
        return;
    }
    int s = 0;
    while (s < nLength) {
        const int nBase = s > 0 ? m_extents[static_cast<size_t>(s - 1)] : 0;
        const auto itEnd = std::upper_bound(m_extents.begin() + s, m_extents.end(), nBase + nWidth);
        int e = static_cast<int>(itEnd - m_extents.begin());
        e = BreakAt(lpszText + nStart, s, std::max(e, s + 1), nLength);
        m_lines.push_back(Line { nStart + s, e - s });
        s = e;
    }
}

// Where a line that could hold the characters s .. nFit - 1 ends.
int CDuiTextLayout::BreakAt(LPCWSTR lpszText, int s, int nFit, int nEnd) const
{
    int e = std::min(nFit, nEnd);
    if (e >= nEnd)
        return nEnd;
    // A surrogate pair stays whole.
    if (IS_HIGH_SURROGATE(lpszText[e - 1]) && e - s > 1)
        --e;
    if (IsWordLetter(lpszText[e - 1]) && IsWordLetter(lpszText[e])) {
        for (int k = e - 1; k > s; --k) {
            if (lpszText[k - 1] == L' ') {
                e = k;
                break;
            }
        }
    }
    // Blanks at the break stay on the line they end.
    while (e < nEnd && lpszText[e] == L' ')
        ++e;
    return e;
}
