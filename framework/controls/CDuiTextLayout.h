#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

// The lines of a text control's title: where each begins and how long it is, broken at
// line feeds and, when wrapping, where the next character would pass the width (at the
// last blank for words of Latin letters). Laid out once per text, font and width, so that
// drawing and scrolling only look lines up.
class DUIKIT_API CDuiTextLayout
{
public:
    struct Line
    {
        int nStart;
        int nLength;
    };

    // attributes
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const Line& GetLine(int nIndex) const { return m_lines[static_cast<size_t>(nIndex)]; }
    // The advance from one line to the next, in whole pixels rounded up and exactly.
    int GetLineHeight() const;
    float GetLineSpacing() const { return m_fLineSpacing; }
    // The top of a line.
    float LineTop(int nIndex) const { return m_fLineSpacing * static_cast<float>(nIndex); }
    // All lines stacked.
    int GetHeight() const;
    // The first line that reaches below y (0 for y at or above the top).
    int LineAt(int y) const;

    // operations
    // hDC has the font selected; fLineSpacing is the advance GDI+ gives each line.
    void Build(HDC hDC, const CString& strText, int nWidth, BOOL bWrap, float fLineSpacing);
    void Clear();

private:
    void AddParagraph(HDC hDC, LPCWSTR lpszText, int nStart, int nLength, int nWidth, BOOL bWrap);
    int BreakAt(LPCWSTR lpszText, int nStart, int nFit, int nEnd) const;

    // state
    std::vector<Line> m_lines;
    std::vector<int> m_extents;     // reused for each paragraph's character extents
    float m_fLineSpacing { 0.0f };
};
