#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CRect.h"
#include <gdiplus.h>
#include <memory>
#include <vector>

class CControlBase;

// The records of a tree. Rectangles are in content coordinates: x from the left edge of the
// first column, y from the top of the first displayed row. Each record lives in one place
// for its whole life (the tree keeps them by pointer), so the images they own are never
// shared with a copy.

// One column, in display order; it only gives the items their horizontal extent.
struct TreeColumn
{
    CRect rcColumn;                          // laid out: left = start x, right = left + width
    CString strTitle;                        // kept, not drawn
    Gdiplus::Color clrText { 0 };            // kept, not drawn
    int nWidth { -1 };                       // -1: the rest of the control's width
};

// The parts of an item that few items have: a second line, a link, an own image and hosted
// controls. They live apart so that the plain items of a large tree stay small.
struct TreeItemMore
{
    CString strContent;                      // the second line
    CString strLink;                         // drawn in place of the title
    CString strLinkAction;
    std::unique_ptr<Gdiplus::Image> pImage;  // own image, drawn instead of the frame
    int nImageCount { 0 };                   // frames of a collapse item's own image
    std::vector<CControlBase*> vecControl;   // owned through the tree's child list
};

// One cell of a row.
struct TreeItem
{
    CRect rcItem;                            // (column left, row top, column right, row bottom)
    CString strTitle;
    int nImageIndex { -1 };                  // frame of the control's image strip
    int nImageWidth { 0 };                   // of the own image, else of a strip frame
    int nImageHeight { 0 };
    Gdiplus::Color clrText { 0 };            // 0: the row's or the control's colour
    BOOL bNeedTitleTip { FALSE };            // set by each drawing: the title was cut
    BOOL bNeedContentTip { FALSE };
    BOOL bUseTitleFont { FALSE };
    BOOL bCollapse { FALSE };                // shows the expand/collapse glyph of its node
    // The action came with the skin and keeps its full meaning; one given at run time
    // (from data) may only open a web address.
    BOOL bSkinAction { FALSE };
    std::unique_ptr<TreeItemMore> pMore;     // made by the first setter that needs it

    // The rare parts, an empty record for an item without them.
    const TreeItemMore& More() const
    {
        static const TreeItemMore none;
        return pMore ? *pMore : none;
    }
    TreeItemMore& MakeMore()
    {
        if (!pMore)
            pMore.reset(new TreeItemMore);
        return *pMore;
    }
};

// One node, one row.
struct TreeNode
{
    UINT nParentId { 0 };                    // 0: top level
    UINT nId { 0 };
    CRect rcRow;                             // set by the row layout
    CString strId;                           // the node's name
    int nCheck { -1 };                       // -1 no check box, 0 unchecked, 1 checked
    CRect rcCheck;                           // set by the row layout
    int nImageIndex { -1 };
    std::unique_ptr<Gdiplus::Image> pImage;
    int nImageWidth { 0 };
    int nImageHeight { 0 };
    int nRightImageIndex { -1 };
    std::unique_ptr<Gdiplus::Image> pRightImage;
    int nRightImageWidth { 0 };
    int nRightImageHeight { 0 };
    BOOL bRowColor { FALSE };
    Gdiplus::Color clrText { 0xFF000000 };
    BOOL bRowBackColor { FALSE };
    Gdiplus::Color clrBack { 0xFF000000 };
    int nHoverItem { -1 };                   // the item under the mouse at the last hit test
    BOOL bCollapse { FALSE };                // the subtree is hidden
    BOOL bHide { FALSE };                    // an ancestor is collapsed
    std::vector<TreeItem> vecItems;          // one per column; may be shorter
};
