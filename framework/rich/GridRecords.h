#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include <gdiplus.h>
#include <memory>
#include <vector>

class CControlBase;

// The records of a grid. Rectangles are in content coordinates: x from the left edge of the
// first column, y from the top of the first row (the header is not included).

// One column, in display order.
struct GridColumnInfo
{
    CRect rcHeader;                          // laid out: left = start x, right = left + width
    CString strTitle;
    Gdiplus::Color clrText { 0 };            // kept for the callers; drawing does not use it
    int nWidth { -1 };                       // -1: the rest of the control's width
    UINT uAlignment { 0xFFFF };              // 0xFFFF: the control's own alignment
    UINT uVAlignment { 0xFFFF };
};

// One cell. Own images are shared between the copies a record goes through (the row list
// grows, rows are sorted), so that no copy deletes an image another one still shows.
struct GridItemInfo
{
    CRect rcItem;
    CString strTitle;
    CString strContent;                      // the second line
    int nImageIndex { -1 };                  // frame of the control's image strip
    std::shared_ptr<Gdiplus::Image> pImage;  // own image, drawn instead of the frame
    CSize sizeImage { 0, 0 };
    Gdiplus::Color clrText { 0xFF000000 };
    CString strLink;                         // drawn in place of the title
    CString strLinkAction;
    BOOL bNeedTitleTip { FALSE };            // set by each drawing: the title was cut
    BOOL bNeedContentTip { FALSE };
    BOOL bUseTitleFont { FALSE };
    // The action came with the skin and keeps its full meaning; one given at run time
    // (from data) may only open a web address.
    BOOL bSkinAction { FALSE };
    std::vector<CControlBase*> vecControl;   // owned through the grid's child list
};

// One row, in display order.
struct GridRowInfo
{
    CRect rcRow;
    CString strId;
    int nCheck { -1 };                       // -1 no check box, 0 unchecked, 1 checked
    CRect rcCheck;                           // where the check box was drawn
    int nImageIndex { -1 };
    std::shared_ptr<Gdiplus::Image> pImage;
    CSize sizeImage { 0, 0 };
    int nRightImageIndex { -1 };
    std::shared_ptr<Gdiplus::Image> pRightImage;
    CSize sizeRightImage { 0, 0 };
    BOOL bRowColor { FALSE };
    Gdiplus::Color clrText { 0xFF000000 };
    BOOL bRowBackColor { FALSE };
    Gdiplus::Color clrBack { 0xFF000000 };
    int nHoverItem { -1 };                   // the cell under the mouse at the last hit test
    std::vector<GridItemInfo> vecItems;      // one per column; may be shorter
};

// The comparison a caller may install for sorting: the cells of two rows in the sort column
// (either may be null), negative, zero or positive.
typedef int (*GRID_COMPARE_FUNC)(const GridItemInfo* pItem1, const GridItemInfo* pItem2);
