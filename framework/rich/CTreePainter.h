#pragma once
#include "platform/CDC.h"
#include "platform/CRect.h"
#include <vector>

class CControlBase;
class CDuiTreeCtrl;
struct TreeNode;
struct TreeItem;

// Paints a tree: works out the offsets and the displayed rows in view, draws only those
// rows into the tree's memory picture (when it is stale), places the items' controls, and
// copies the visible part to the target.
class CTreePainter
{
public:
    // construction
    explicit CTreePainter(CDuiTreeCtrl& tree) : m_tree(tree) {}

    // operations
    void Draw(CDC& dc, CRect rcUpdate);
    // The offsets and the rows in view, stored in the tree (the hit tests use them).
    void ComputeView();

private:
    struct Tools;
    void DrawFace(CDC& dc);
    void DrawRow(Tools& tools, TreeNode& node, int nIndex, int y);
    void DrawItem(Tools& tools, TreeNode& node, int nIndex, int nItem, int& x, int y);
    void PlaceItemControls(TreeItem& item, int x, int nRight, int y, int h);
    void HideControlsOutOfView();
    void CopyToTarget(CDC& dc);

    // state
    CDuiTreeCtrl& m_tree;
    int m_nViewWidth { 0 };
    int m_nVirtualWidth { 0 };
    int m_nFirst { -1 };       // displayed rows in view, -1 none
    int m_nLast { -1 };
    int m_nTop { 0 };          // content y of the first row in view
    int m_nDrawHeight { 0 };   // the rows in view
    int m_nRowOffset { 0 };    // where the view starts in the picture
    std::vector<CControlBase*> m_placed;   // the items' controls this drawing placed
};
