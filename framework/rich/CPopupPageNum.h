#pragma once
#include "framework/DuiKitApi.h"
#include "framework/windows/CDlgPopup.h"

// The small popup in which the user picks a page of a paged grid: a track with page
// numbers and a round thumb on the current page. Every change of page is reported to the
// grid at once (code 28, wParam the page), so the grid follows a drag or the wheel. The
// grid that opened it is its parent object; neither reaches the other once it has gone.
class DUIKIT_API CPopupPageNum : public CDlgPopup
{
    DECLARE_DYNAMIC(CPopupPageNum)

public:
    // construction
    CPopupPageNum();
    ~CPopupPageNum() override;

    // attributes
    int GetPageCount() const { return m_nPageCount; }
    void SetPageCount(int nPageCount) { m_nPageCount = nPageCount; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    void SetCurrentPage(int nPage) { m_nCurrentPage = nPage; }
    CRect GetTrackRect() const { return m_rcTrack; }
    CRect GetThumbRect() const { return m_rcThumb; }
    BOOL IsDragging() const { return m_bDragging; }
    // The page under x on the track as last drawn.
    int PageFromX(int x) const;
    // The labels the track shows, in order.
    static std::vector<int> LabelPages(int nPageCount);

    // CDlgPopup overrides
    void DrawWindowContent(CDC& dc, CRect rcClient) override;
    BOOL OnPopupMouseMove(CPoint point) override;
    BOOL OnPopupLButtonDown(CPoint point) override;
    BOOL OnPopupLButtonUp(CPoint point) override;

protected:
    // message handlers
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    DECLARE_MESSAGE_MAP()

    BOOL GoToPage(int nPage);

    // state
    int m_nPageCount { 0 };
    int m_nCurrentPage { 0 };
    CRect m_rcTrack;        // left x, y, right x, y of the track line
    BOOL m_bDragging { FALSE };
    CRect m_rcThumb;
};
