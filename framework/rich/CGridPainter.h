#pragma once
#include "platform/CDC.h"
#include "platform/CRect.h"
#include <gdiplus.h>
#include <memory>
#include <vector>

class CControlBase;

class CDuiGridCtrl;
struct GridRowInfo;
struct GridItemInfo;

// Paints a grid: works out the rows and offsets in view, draws the header and only the rows
// in view into the grid's memory picture (when it is stale), places the cells' controls,
// copies the picture to the target with the frozen columns held in place, and draws the
// page bar.
class CGridPainter
{
public:
    // construction
    explicit CGridPainter(CDuiGridCtrl& grid) : m_grid(grid) {}

    // operations
    void Draw(CDC& dc, CRect rcUpdate);
    // The offsets and the rows in view, stored in the grid (the hit tests use them).
    void ComputeView();

private:
    struct Tools;
    void DrawFace(CDC& dc);
    void DrawBackground(CDC& dc);
    void DrawHeader(Tools& tools);
    void DrawRow(Tools& tools, int nRow);
    void DrawItem(Tools& tools, int nRow, GridRowInfo& row, int nItem, int& x, int nRowTop);
    void PlaceItemControls(GridItemInfo& item, int nItem, int x, int w, int nRowTop);
    void HideControlsOutOfView();
    void CopyToTarget(CDC& dc);
    void DrawPageBar(CDC& dc);
    int CheckOffset(int nBoxHeight, int nImageHeight) const;
    BOOL IsFrozenColumn(int nItem) const;

    // state
    CDuiGridCtrl& m_grid;
    int m_nViewWidth { 0 };
    int m_nContentWidth { 0 };
    int m_nDrawHeight { 0 };   // header and the rows' part in view
    long long m_nYOffset { 0 };  // how far the first row in view starts above the picture's body
    std::vector<CControlBase*> m_placed;   // the cells' controls this drawing placed
};
