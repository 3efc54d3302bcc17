#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/rich/CTreeData.h"
#include "framework/rich/DuiFrameImage.h"
#include <gdiplus.h>
#include <memory>

// The tree control ("treectrl"): a hierarchy of nodes shown as rows under a set of columns,
// each row with its toggle glyph, check box, left and right images and one item per column
// (title, second line, image, link, expand/collapse glyph, hosted controls). A collapsed
// node hides its whole subtree. Nodes and columns are only ever added. The work lies in
// parts of its own that act on the state declared here: the records and the row layout
// (CTreeData), the loading of its XML (CTreeLoader), the drawing (CTreePainter) and the
// input (CTreeInput).
class DUIKIT_API CDuiTreeCtrl : public CDuiPanel
{
public:
    // The notifications the tree sends to its parent (wParam node id).
    enum : UINT
    {
        kNotifyNodeDown = 1,         // lParam the item under the point, -1 none
        kNotifyLinkAction = 2,       // the code a link's action task runs under
        kNotifyNodeDblClick = 3,     // lParam the item, -1 none
        kNotifyCheck = 4,            // lParam the new check state
        kNotifyNodeRButtonDown = 11, // lParam the item, -1 none
    };

    // construction
    CDuiTreeCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiTreeCtrl() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem) override;
    void LoadChildren(CRect rc, DuiXmlRef pNode) override;

    // attributes
    int GetColumnCount() const { return m_data.GetColumnCount(); }
    int GetNodeCount() const { return m_data.GetNodeCount(); }
    const TreeColumn* GetColumnInfo(int nColumn) const { return m_data.GetColumn(nColumn); }
    int GetRowHeight() const { return m_nRowHeight; }
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    int GetLeftPos() const { return m_nLeftPos; }
    // The hover and current rows are places in the row vector; they stay on their nodes
    // when nodes are inserted before them.
    int GetHoverRow();
    int GetCurrentRow();
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetVirtualTopOffset() const { return m_nVirtualTop; }
    int GetVirtualLeftOffset() const { return m_nVirtualLeft; }
    // Rows not hidden and the height they take, after the pending layout.
    int GetDisplayedRows();
    int GetContentHeight();
    BOOL IsDownRow() const { return m_bEnableDownRow; }
    BOOL IsTipEnabled() const { return m_bGridTooltip; }
    CString GetTitleFont() const { return m_strTitleFont; }
    int GetTitleFontSize() const { return m_nTitleFontSize; }
    int GetTitleFontStyle() const { return m_nTitleFontStyle; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    const DuiFrameImage& GetCheckImage() const { return m_imgCheck; }
    const DuiFrameImage& GetToggleImage() const { return m_imgToggle; }
    const DuiFrameImage& GetCollapseImage() const { return m_imgCollapse; }
    const DuiFrameImage& GetSeparatorImage() const { return m_imgSeperator; }

    // operations: columns, nodes and items
    BOOL InsertColumn(int nColumn, CString strTitle, int nWidth = -1, Gdiplus::Color clrText = Gdiplus::Color(0));
    // Gives the record the next id and places it after its parent's subtree; the new id.
    UINT InsertNode(UINT nParentId, TreeNode node);
    BOOL SetSubItem(UINT nId, int nItem, CString strTitle, CString strContent = CString(), BOOL bUseTitleFont = FALSE,
        int nImageIndex = -1, Gdiplus::Color clrText = Gdiplus::Color(0), CString strImage = CString());
    BOOL SetSubItemLink(UINT nId, int nItem, CString strLink, CString strLinkAction = CString(), int nImageIndex = -1,
        Gdiplus::Color clrText = Gdiplus::Color(0), CString strImage = CString());
    BOOL SetSubItemCollapse(UINT nId, int nItem, CString strImage = CString(), int nImageCount = 0);
    int GetNodeIndex(UINT nId);
    // The record of a node, its rectangles as the current layout places them. Its links in
    // the tree are the tree's own: changing the parent id of a record moves nothing.
    TreeNode* GetNodeInfo(UINT nId);
    TreeItem* GetItemInfo(UINT nId, int nItem);
    // The record at a place of the row vector, null outside it.
    TreeNode* GetNodeAt(int nIndex);
    int GetNodeLevel(UINT nId) const { return m_data.GetNodeLevel(nId); }
    BOOL HaveChildNode(UINT nId) const { return m_data.HaveChildNode(nId); }
    int GetLastChildIndex(UINT nId) { return m_data.GetLastChildIndex(nId); }
    void HideChildNodes(UINT nId);
    void RefreshNodeRows();
    int GetTotalColumnWidth();
    void UpdateHScrollBar();
    BOOL SetFontTitle(CString strFont);
    BOOL SetImageCheck(UINT nResourceID, CString strType);
    BOOL SetImageCheck(CString strImage);
    BOOL SetImageCollapse(UINT nResourceID, CString strType);
    BOOL SetImageCollapse(CString strImage);
    BOOL SetImageSep(UINT nResourceID, CString strType);
    BOOL SetImageSep(CString strImage);
    BOOL SetImageToggle(UINT nResourceID, CString strType);
    BOOL SetImageToggle(CString strImage);

    // operations: expanding, scrolling and tips
    void ExpandNode(UINT nId, BOOL bExpand);
    BOOL EnsureVisible(UINT nId);
    BOOL PtInRow(CPoint point, const TreeNode& node);
    BOOL PtInRowCheck(CPoint point, const TreeNode& node);
    BOOL PtInRowCollapse(CPoint point, const TreeNode& node);
    int PtInRowItem(CPoint point, const TreeNode& node);
    void ShowItemTip(UINT nId, int nItem, CString strTip);
    void ClearItemTip();

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines) override;
    BOOL OnControlMouseScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers) override;
    BOOL OnControlRButtonDown(UINT nFlags, CPoint point) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
    friend class CTreeLoader;
    friend class CTreePainter;
    friend class CTreeInput;

    HRESULT OnAttributeFrameImage(DuiFrameImage& image, int nFrames, const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeTitleFont(const CString& strValue, BOOL bLoading);
    // The pictures shape the rows (the check box, the toggle glyphs' indent): a changed one
    // leaves the layout to be done again.
    void OnFrameImageChanged();
    // The item (id, index) made ready, with the image and colour both text setters give it.
    TreeItem* PrepareItemLook(UINT nId, int nItem, BOOL bFillerTitleFont, int nImageIndex, Gdiplus::Color clrText,
        const CString& strImage);
    // The row layout, when a change since the last one left it stale.
    void EnsureRows();
    // Asks for a repaint with a fresh picture, once: while one is pending a further change
    // rides on it, so that filling a tree node by node costs no invalidation per node.
    void Redraw();
    void RunLinkAction(UINT nId, int nItem);
    int ImageOffset(int nBoxHeight, int nImageHeight) const;
    // The row height every division may use.
    int SafeRowHeight() const { return m_nRowHeight < 1 ? 1 : m_nRowHeight; }

    // state
    CTreeData m_data;
    CString m_strTitleFont;
    int m_nTitleFontSize { 12 };
    int m_nTitleFontStyle { 0 };
    Gdiplus::Color m_clrText { 0xE1404040 };
    Gdiplus::Color m_clrTextHover { 0xFF800000 };
    Gdiplus::Color m_clrTextDown { 0xFF0070EB };
    Gdiplus::Color m_clrTitle { 0xFF202020 };
    Gdiplus::Color m_clrSeperator { 0 };
    Gdiplus::Color m_clrRowHover { 0x00808080 };
    Gdiplus::Color m_clrRowCurrent { 0x00808080 };
    int m_nLeftPos { 0 };
    int m_nRowHeight { 50 };
    int m_nHeaderHeight { 30 };
    int m_nBkTransparent { 30 };
    BOOL m_bTextWrap { FALSE };
    int m_nHoverRow { 0 };
    int m_nDownRow { -1 };
    BOOL m_bEnableDownRow { FALSE };
    int m_nFirstViewRow { 0 };
    int m_nVirtualTop { 0 };
    int m_nVirtualLeft { 0 };
    BOOL m_bGridTooltip { TRUE };
    UINT m_nTipNode { 0 };
    int m_nTipItem { -1 };
    int m_nTipVirtualTop { 0 };
    DuiFrameImage m_imgSeperator;
    DuiFrameImage m_imgCheck;
    DuiFrameImage m_imgCollapse;
    DuiFrameImage m_imgToggle;
    std::vector<CControlBase*> m_vecItemControls;   // the items' controls, owned as children
    // The nodes of the hover and current rows while an insertion left the row vector to be
    // rebuilt (0: none to follow).
    BOOL m_bFollowRows { FALSE };
    UINT m_nHoverNode { 0 };
    UINT m_nDownNode { 0 };
};
