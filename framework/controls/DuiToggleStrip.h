#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <gdiplus.h>

class CDC;
class CControlBaseFont;

// Draws the look of a check or radio button into each column of its state strip, over the
// background already copied there: the image frame that belongs to the column (an image of
// fewer frames shows its first frame for the states it lacks), then the title, grey in the
// disabled column, with the dotted focus mark when asked. nTitleIndent is the extra room
// between the image and the title.
void DrawToggleStrip(CDC& memDC, const CControlBaseFont& control, const CString& strTitle, int nColumns,
    int nDisabledColumn, int nWidth, int nHeight, Gdiplus::Color clrText, BOOL bFocusMark, int nTitleIndent);
