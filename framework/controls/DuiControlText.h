#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <gdiplus.h>
#include <memory>

// Text helpers shared by the standard controls that draw their titles with GDI+.

// A font of the face, the size in pixels and the style of the font table (bold 1,
// italic 2, underline 4, strike-out 8); a face the system lacks falls back to the
// generic sans-serif face, so that a title is never left undrawn.
std::unique_ptr<Gdiplus::Font> CreateControlFont(const CString& strFace, int nSize, int nStyle);

// The string alignment of a control's horizontal (0, 0x4000, 0x8000) or vertical
// (0, 0x1000, 0x2000) alignment value.
Gdiplus::StringAlignment StringAlignmentOfHAlign(UINT uAlignment);
Gdiplus::StringAlignment StringAlignmentOfVAlign(UINT uVAlignment);

// The format every single-line title uses: near alignment, no wrapping, trailing blanks
// measured.
void PrepareTitleFormat(Gdiplus::StringFormat& format);
