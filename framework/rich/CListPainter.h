#pragma once
#include "platform/CDC.h"
#include "platform/CRect.h"

class CDuiListCtrl;
struct ListRowInfo;

// Paints a list: works out the scroll offset and the rows in view, draws only those rows
// into the list's memory picture (when it is stale) over the parent's background, and copies
// the view to the target. The places where check boxes and links were drawn are kept in the
// rows for the hit tests.
class CListPainter
{
public:
    // construction
    explicit CListPainter(CDuiListCtrl& list) : m_list(list) {}

    // operations
    void Draw(CDC& dc, CRect rcUpdate);
    // The offset and the rows in view, stored in the list (the hit tests use them).
    void ComputeView();

private:
    struct Tools;
    void DrawFace(CDC& dc);
    void DrawRow(Tools& tools, int nRow);

    // state
    CDuiListCtrl& m_list;
    int m_nViewWidth { 0 };
    int m_nDrawHeight { 0 };     // the memory picture: the view
    long long m_nYOffset { 0 };  // how far the first row in view starts above the picture
};
