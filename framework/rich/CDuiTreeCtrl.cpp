/*
 * Implements the tree control by keeping its nodes, items and row layout in m_data and handing
 * loading, painting and input to helper objects (CTreeLoader, CTreePainter, CTreeInput). Each
 * helper is built over *this for a single call and works on the tree's own fields through
 * friendship. Changes to nodes, items, images or row numbers do not lay out the rows at once: they
 * mark the layout stale in m_data and ask for a repaint. EnsureRows does the pending layout before
 * any read of rows, rectangles or heights, and before painting. EnsureRows also turns the hover
 * and current rows back into row indices after an insertion, because InsertNode keeps them as node
 * ids while the row order is stale.
 */
#include "framework/rich/CDuiTreeCtrl.h"
#include "framework/rich/CTreeInput.h"
#include "framework/rich/CTreeLoader.h"
#include "framework/rich/CTreePainter.h"
#include "framework/objects/CDuiScrollHorizontal.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/objects/DuiAttributeTable.h"
#include "framework/objects/DuiFontAttribute.h"
#include "framework/runtime/CDuiActionRunner.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/DuiDefines.h"
#include <algorithm>
#include <utility>

namespace {

// The number of frames each strip is cut into, shared by the attribute table and the setter macro
// below so both cut a strip the same way.
const int kCheckFrames = 6;
const int kCollapseFrames = 8;
const int kToggleFrames = 6;

} // namespace

// construction

CDuiTreeCtrl::CDuiTreeCtrl(HWND hWnd, CDuiObject* pParent) : CDuiPanel(hWnd, pParent)
{
    // With no DuiSystem instance yet, the title font stays empty.
    m_strTitleFont = DuiSystem::Instance() ? DuiSystem::Instance()->GetDefaultFont(CString()) : CString();
    // A double click reaches the double-click handler instead of a second press.
    m_bDblClk = TRUE;
}

CDuiTreeCtrl::~CDuiTreeCtrl() = default;

// CDuiObject overrides

BOOL CDuiTreeCtrl::IsClass(LPCTSTR lpszName)
{
    // A null or other name falls through to the panel's chain of class names.
    if (lpszName && wcscmp(lpszName, L"treectrl") == 0)
        return TRUE;
    return CDuiPanel::IsClass(lpszName);
}

LPCTSTR CDuiTreeCtrl::GetClassName()
{
    return L"treectrl";
}

LPCTSTR CDuiTreeCtrl::GetBaseClassName()
{
    return L"div";
}

HRESULT CDuiTreeCtrl::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // The panel's attributes come first, and any success code ends the call, S_FALSE included.
    // Only names the panel fails on reach the tree's own table.
    const HRESULT hr = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    typedef DuiAttributeTable<CDuiTreeCtrl> Table;
    // Each entry binds a member pointer rather than an object, so one lambda shape serves every
    // colour attribute. It parses into that member, repaints and returns S_FALSE.
    const auto colour = [](LPCWSTR lpszName, Gdiplus::Color CDuiTreeCtrl::*pField) -> Table::Entry {
        return { lpszName, [pField](CDuiTreeCtrl& tree, const CString& strValue, BOOL) {
                    CDuiObject::ParseColor(tree.*pField, strValue, Gdiplus::Color(0));
                    tree.Redraw();
                    return S_FALSE;
                } };
    };
    // The frame count is captured per entry, so "img-check" is always cut into kCheckFrames
    // frames, whatever the value says.
    const auto frameImage = [](LPCWSTR lpszName, DuiFrameImage CDuiTreeCtrl::*pField, int nFrames) -> Table::Entry {
        return { lpszName, [pField, nFrames](CDuiTreeCtrl& tree, const CString& strValue, BOOL bLoading) {
                    return tree.OnAttributeFrameImage(tree.*pField, nFrames, strValue, bLoading);
                } };
    };
    // Every number that shapes the rows leaves the layout to be done again.
    const auto layoutNumber = [](LPCWSTR lpszName, int CDuiTreeCtrl::*pField) -> Table::Entry {
        return { lpszName, [pField](CDuiTreeCtrl& tree, const CString& strValue, BOOL) {
                    // Row and header heights feed the row layout, so besides storing the number
                    // the entry marks the layout stale.
                    tree.*pField = DuiAttributeIndex::ReadDecimal(strValue.GetString());
                    tree.m_data.MarkLayoutStale();
                    tree.Redraw();
                    return S_FALSE;
                } };
    };
    // The table is built once, on the first call, and is shared by every tree. This works only
    // because its entries hold member pointers and receive the tree as an argument.
    static const Table table {
        frameImage(L"img-sep", &CDuiTreeCtrl::m_imgSeperator, 1),
        frameImage(L"img-check", &CDuiTreeCtrl::m_imgCheck, kCheckFrames),
        frameImage(L"img-collapse", &CDuiTreeCtrl::m_imgCollapse, kCollapseFrames),
        frameImage(L"img-toggle", &CDuiTreeCtrl::m_imgToggle, kToggleFrames),
        Table::Method(L"font-title", &CDuiTreeCtrl::OnAttributeTitleFont),
        colour(L"crtext", &CDuiTreeCtrl::m_clrText),
        colour(L"crhover", &CDuiTreeCtrl::m_clrTextHover),
        colour(L"crpush", &CDuiTreeCtrl::m_clrTextDown),
        colour(L"crtitle", &CDuiTreeCtrl::m_clrTitle),
        colour(L"crsep", &CDuiTreeCtrl::m_clrSeperator),
        colour(L"crrowhover", &CDuiTreeCtrl::m_clrRowHover),
        colour(L"crrowcurrent", &CDuiTreeCtrl::m_clrRowCurrent),
        layoutNumber(L"row-height", &CDuiTreeCtrl::m_nRowHeight),
        layoutNumber(L"header-height", &CDuiTreeCtrl::m_nHeaderHeight),
        Table::Number(L"left-pos", &CDuiTreeCtrl::m_nLeftPos, S_FALSE),
        Table::Number(L"wrap", &CDuiTreeCtrl::m_bTextWrap, S_FALSE),
        Table::Number(L"down-row", &CDuiTreeCtrl::m_bEnableDownRow, S_FALSE),
        Table::Number(L"bk-transparent", &CDuiTreeCtrl::m_nBkTransparent, S_FALSE),
        Table::Number(L"grid-tip", &CDuiTreeCtrl::m_bGridTooltip, S_FALSE),
    };
    return table.Set(*this, strName, strValue, bLoading);
}

HRESULT CDuiTreeCtrl::OnAttributeFrameImage(DuiFrameImage& image, int nFrames, const CString& strValue, BOOL bLoading)
{
    // An empty value returns E_FAIL before the image is touched, so the current picture stays.
    if (strValue.IsEmpty())
        return E_FAIL;
    const HRESULT hr = image.SetAttribute(strValue, nFrames, bLoading);
    // The layout is marked stale and repainted even when the image rejected the value.
    OnFrameImageChanged();
    return hr;
}

void CDuiTreeCtrl::OnFrameImageChanged()
{
    m_data.MarkLayoutStale();
    Redraw();
}

HRESULT CDuiTreeCtrl::OnAttributeTitleFont(const CString& strValue, BOOL bLoading)
{
    // SetFontAttribute fills the face, size and style together. The tree repaints only when the
    // font was taken.
    const HRESULT hr = SetFontAttribute(strValue, bLoading, m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle);
    if (SUCCEEDED(hr))
        Redraw();
    return hr;
}

// The control's own elements are its data, not controls: nothing is made or logged for them.
void CDuiTreeCtrl::LoadChildren(CRect /*rc*/, DuiXmlRef pNode)
{
    // The node and column elements are skipped here; Load hands them to CTreeLoader after the base
    // load.
    LoadChildrenExcept(pNode, { L"node", L"column" });
}

BOOL CDuiTreeCtrl::Load(DuiXmlRef pXmlElem)
{
    // The order matters: the base load sets attributes and children first, then the loader adds
    // columns and nodes, then the horizontal bar is sized from the columns and the rows are laid
    // out at once.
    if (!CDuiPanel::Load(pXmlElem))
        return FALSE;
    CTreeLoader(*this).Load(pXmlElem);
    UpdateHScrollBar();
    RefreshNodeRows();
    return TRUE;
}

// attributes

int CDuiTreeCtrl::GetHoverRow()
{
    // EnsureRows comes first so that a pending insertion's followed node becomes a row index again
    // before it is read.
    EnsureRows();
    return m_nHoverRow;
}

int CDuiTreeCtrl::GetCurrentRow()
{
    EnsureRows();
    return m_nDownRow;
}

int CDuiTreeCtrl::GetDisplayedRows()
{
    EnsureRows();
    return m_data.GetDisplayedCount();
}

int CDuiTreeCtrl::GetContentHeight()
{
    EnsureRows();
    return m_data.GetContentHeight();
}

// operations: columns, nodes and items

BOOL CDuiTreeCtrl::InsertColumn(int nColumn, CString strTitle, int nWidth, Gdiplus::Color clrText)
{
    // Unlike nodes, columns are laid out immediately against the control width and header height.
    // The call always returns TRUE.
    TreeColumn column;
    column.strTitle = strTitle;
    column.clrText = clrText;
    column.nWidth = nWidth;
    m_data.InsertColumn(nColumn, std::move(column));
    m_data.LayoutColumns(m_rc.Width(), m_nHeaderHeight);
    UpdateHScrollBar();
    Redraw();
    return TRUE;
}

UINT CDuiTreeCtrl::InsertNode(UINT nParentId, TreeNode node)
{
    // A node that goes between others moves the rows after it: the hover and current rows
    // are held by their nodes until the row vector is rebuilt.
    if (!m_bFollowRows && !m_data.IsOrderStale()) {
        // Ids are captured only while the row vector is still in order. Once the order is stale,
        // the row indices no longer name nodes, so the ids taken before it went stale are kept.
        // NodeAt gives null for m_nDownRow -1, which becomes id 0, nothing to follow.
        const TreeNode* pHover = m_data.NodeAt(m_nHoverRow);
        const TreeNode* pDown = m_data.NodeAt(m_nDownRow);
        m_nHoverNode = pHover ? pHover->nId : 0;
        m_nDownNode = pDown ? pDown->nId : 0;
    }
    const UINT nId = m_data.InsertNode(nParentId, std::move(node));
    // Example: the hover row 3 shows node 7, and a node is inserted above it. The order goes
    // stale, the flag is set, and the next EnsureRows sets m_nHoverRow to node 7's new index.
    if (m_data.IsOrderStale() && (m_nHoverNode != 0 || m_nDownNode != 0))
        m_bFollowRows = TRUE;
    Redraw();
    return nId;
}

TreeItem* CDuiTreeCtrl::PrepareItemLook(UINT nId, int nItem, BOOL bFillerTitleFont, int nImageIndex,
    Gdiplus::Color clrText, const CString& strImage)
{
    // A null item means nothing could be prepared, and nothing is changed.
    TreeItem* pItem = m_data.PrepareItem(nId, nItem, bFillerTitleFont);
    if (!pItem)
        return nullptr;
    pItem->nImageIndex = nImageIndex;
    pItem->clrText = clrText;
    // Any previous own picture and its size are dropped first, so a call without an image leaves
    // no stale size behind.
    if (pItem->pMore)
        pItem->pMore->pImage.reset();
    pItem->nImageWidth = pItem->nImageHeight = 0;
    if (!strImage.IsEmpty()) {
        Gdiplus::Image* pLoaded = nullptr;
        // A picture loaded from a file is owned by the item's extra record and gives its own size.
        // A failed load leaves the size at 0.
        if (DuiSystem::Instance()->LoadImageFile(strImage, FALSE, pLoaded) && pLoaded) {
            pItem->MakeMore().pImage.reset(pLoaded);
            pItem->nImageWidth = static_cast<int>(pLoaded->GetWidth());
            pItem->nImageHeight = static_cast<int>(pLoaded->GetHeight());
        }
    } else if (nImageIndex != -1 && m_pImage && m_pImage->GetLastStatus() == Gdiplus::Ok) {
        // An index into the control's shared strip takes the shared cell size, but only when that
        // strip loaded correctly.
        pItem->nImageWidth = m_sizeImage.cx;
        pItem->nImageHeight = m_sizeImage.cy;
    }
    return pItem;
}

BOOL CDuiTreeCtrl::SetSubItem(UINT nId, int nItem, CString strTitle, CString strContent, BOOL bUseTitleFont,
    int nImageIndex, Gdiplus::Color clrText, CString strImage)
{
    // The flag goes to the items this call creates; an item that exists keeps its own.
    TreeItem* pItem = PrepareItemLook(nId, nItem, bUseTitleFont, nImageIndex, clrText, strImage);
    if (!pItem)
        return FALSE;
    pItem->strTitle = std::move(strTitle);
    // A one-line item gets no extra record. When a record already exists, its content is
    // overwritten even with an empty string, which clears an earlier second line.
    if (!strContent.IsEmpty() || pItem->pMore)
        pItem->MakeMore().strContent = std::move(strContent);
    // Two-line items change nothing of the layout, but the rows of items do.
    m_data.MarkLayoutStale();
    Redraw();
    return TRUE;
}

BOOL CDuiTreeCtrl::SetSubItemLink(UINT nId, int nItem, CString strLink, CString strLinkAction, int nImageIndex,
    Gdiplus::Color clrText, CString strImage)
{
    TreeItem* pItem = PrepareItemLook(nId, nItem, FALSE, nImageIndex, clrText, strImage);
    if (!pItem)
        return FALSE;
    TreeItemMore& more = pItem->MakeMore();
    more.strLink = std::move(strLink);
    more.strLinkAction = std::move(strLinkAction);
    // Actions set through this call count as run-time data: RunLinkAction lets them open only web
    // addresses.
    pItem->bSkinAction = FALSE;
    m_data.MarkLayoutStale();
    Redraw();
    return TRUE;
}

BOOL CDuiTreeCtrl::SetSubItemCollapse(UINT nId, int nItem, CString strImage, int nImageCount)
{
    // The collapse-glyph item never uses the title font.
    TreeItem* pItem = m_data.PrepareItem(nId, nItem, FALSE);
    if (!pItem)
        return FALSE;
    pItem->bCollapse = TRUE;
    TreeItemMore& more = pItem->MakeMore();
    // A strip without a count is the six glyph frames: stored as such, so that the painter
    // never takes it for a single picture.
    if (nImageCount == 0)
        nImageCount = 6;
    more.nImageCount = nImageCount;
    if (!strImage.IsEmpty()) {
        Gdiplus::Image* pLoaded = nullptr;
        if (DuiSystem::Instance()->LoadImageFile(strImage, FALSE, pLoaded) && pLoaded) {
            more.pImage.reset(pLoaded);
            // The item's width is one frame. Example: a 120-pixel strip with 6 frames gives a
            // 20-pixel glyph. A failed load keeps the previous size.
            pItem->nImageWidth = static_cast<int>(pLoaded->GetWidth()) / nImageCount;
            pItem->nImageHeight = static_cast<int>(pLoaded->GetHeight());
        }
    }
    m_data.MarkLayoutStale();
    Redraw();
    return TRUE;
}

int CDuiTreeCtrl::GetNodeIndex(UINT nId)
{
    return m_data.GetNodeIndex(nId);
}

TreeNode* CDuiTreeCtrl::GetNodeInfo(UINT nId)
{
    EnsureRows();
    return m_data.GetNode(nId);
}

TreeItem* CDuiTreeCtrl::GetItemInfo(UINT nId, int nItem)
{
    EnsureRows();
    return m_data.GetItem(nId, nItem);
}

TreeNode* CDuiTreeCtrl::GetNodeAt(int nIndex)
{
    EnsureRows();
    return m_data.NodeAt(nIndex);
}

void CDuiTreeCtrl::HideChildNodes(UINT nId)
{
    // Marks each node the walk visits as hidden and hides every control hosted in its items; the
    // node passed in is not changed by this call.
    m_data.ForEachDescendant(nId, [](TreeNode& node) {
        node.bHide = TRUE;
        for (TreeItem& item : node.vecItems) {
            for (CControlBase* pControl : item.More().vecControl)
                pControl->SetVisible(FALSE);
        }
    });
}

// Forces the layout now instead of at the next paint, so rectangles and scroll ranges are current
// when the call returns.
void CDuiTreeCtrl::RefreshNodeRows()
{
    m_data.MarkLayoutStale();
    EnsureRows();
    Redraw();
}

void CDuiTreeCtrl::EnsureRows()
{
    // Following is resolved before the layout check, because an insertion can leave the order
    // stale without anything else pending.
    if (m_bFollowRows) {
        if (m_nHoverNode != 0)
            m_nHoverRow = m_data.GetNodeIndex(m_nHoverNode);
        if (m_nDownNode != 0)
            m_nDownRow = m_data.GetNodeIndex(m_nDownNode);
        m_bFollowRows = FALSE;
    }
    if (!m_data.IsLayoutStale())
        return;
    CTreeData::LayoutParams params;
    // The row width leaves room for the vertical bar.
    params.nRowWidth = m_rc.Width() - m_nScrollWidth;
    params.nRowHeight = m_nRowHeight;
    params.nItemRowHeight = m_nHeaderHeight;
    // Rows are indented for toggle glyphs and check boxes only when those images are loaded.
    params.nToggleWidth = m_imgToggle.pImage ? m_imgToggle.sizeFrame.cx : 0;
    if (m_imgCheck.pImage)
        params.sizeCheck = m_imgCheck.sizeFrame;
    params.bMiddle = m_uVAlignment == DUI_VALIGN_MIDDLE;
    // The layout returns the content height. Its callback hides only controls that are visible, to
    // avoid redundant SetVisible calls.
    const int nContent = m_data.Layout(params, [](TreeNode& node) {
        for (TreeItem& item : node.vecItems) {
            for (CControlBase* pControl : item.More().vecControl) {
                if (pControl->GetVisible())
                    pControl->SetVisible(FALSE);
            }
        }
    });
    if (!m_pScrollV)
        return;
    // The vertical bar's range is the content height in pixels, and each step is one row. Example:
    // 12 rows of 50 give 600 pixels in a 400-high control, so the bar shows.
    m_pScrollV->SetControlVisible(nContent > m_rc.Height());
    if (m_pScrollV->GetScrollMaxRange() != nContent)
        m_pScrollV->SetScrollMaxRange(nContent);
    // SafeRowHeight keeps the step at least 1 even when the row height is set to 0.
    if (m_pScrollV->GetScrollRowRange() != SafeRowHeight())
        m_pScrollV->SetScrollRowRange(SafeRowHeight());
}

int CDuiTreeCtrl::GetTotalColumnWidth()
{
    return m_data.GetTotalColumnWidth(m_rc.Width());
}

void CDuiTreeCtrl::UpdateHScrollBar()
{
    if (!m_pScrollH)
        return;
    const int nTotal = GetTotalColumnWidth();
    // The horizontal bar runs along the bottom, stopping short of the vertical bar's corner. Its
    // range is the total column width.
    const BOOL bShow = nTotal > m_rc.Width();
    if (bShow)
        m_pScrollH->SetControlRect(CRect(m_rc.left, m_rc.bottom - m_nScrollWidth, m_rc.right - m_nScrollWidth,
            m_rc.bottom));
    m_pScrollH->SetControlVisible(bShow);
    m_pScrollH->SetScrollMaxRange(nTotal);
}

BOOL CDuiTreeCtrl::SetFontTitle(CString strFont)
{
    return SUCCEEDED(OnAttributeTitleFont(strFont, FALSE));
}

// Generates two setters per image. The resource form attaches whatever loaded (null on failure)
// and returns what Attach reports. The string form goes through the attribute path, so an empty
// name is rejected.
#define DUI_TREE_IMAGE_SETTERS(NAME, FIELD, FRAMES)                                              \
    BOOL CDuiTreeCtrl::NAME(UINT nResourceID, CString strType)                                     \
    {                                                                                              \
        Gdiplus::Image* pImage = nullptr;                                                          \
        if (!LoadImageFromResource(nResourceID, strType.GetString(), FALSE, pImage))               \
            pImage = nullptr;                                                                      \
        const BOOL bHeld = FIELD.Attach(pImage, FRAMES);                                           \
        OnFrameImageChanged();                                                                     \
        return bHeld;                                                                              \
    }                                                                                              \
    BOOL CDuiTreeCtrl::NAME(CString strImage)                                                      \
    {                                                                                              \
        return SUCCEEDED(OnAttributeFrameImage(FIELD, FRAMES, strImage, FALSE));                   \
    }

DUI_TREE_IMAGE_SETTERS(SetImageCheck, m_imgCheck, kCheckFrames)
DUI_TREE_IMAGE_SETTERS(SetImageCollapse, m_imgCollapse, kCollapseFrames)
DUI_TREE_IMAGE_SETTERS(SetImageSep, m_imgSeperator, 1)
DUI_TREE_IMAGE_SETTERS(SetImageToggle, m_imgToggle, kToggleFrames)

#undef DUI_TREE_IMAGE_SETTERS

void CDuiTreeCtrl::Redraw()
{
    // With m_bUpdate off, state still changes but nothing is invalidated.
    if (m_bUpdate)
        UpdateControl(TRUE);
}

// Actions given at run time come from data: only a web address may be opened that way;
// the skin's own actions keep their full meaning.
void CDuiTreeCtrl::RunLinkAction(UINT nId, int nItem)
{
    const TreeItem* pItem = m_data.GetItem(nId, nItem);
    if (!pItem || pItem->More().strLinkAction.IsEmpty())
        return;
    const CString& strAction = pItem->More().strLinkAction;
    if (!pItem->bSkinAction) {
        if (!CDuiActionRunner::IsWebLinkAction(strAction)) {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiTreeCtrl %s refused the action \"%s\" of node %u item %d",
                m_strName.GetString(), strAction.GetString(), nId, nItem);
            return;
        }
    }
    // The action is not run here; it is queued as a system task tagged kNotifyLinkAction, with the
    // parent as target.
    DuiSystem::Instance()->AddDuiActionTask(m_uID, kNotifyLinkAction, nId, nItem, m_strName, strAction, GetParent());
}

int CDuiTreeCtrl::ImageOffset(int nBoxHeight, int nImageHeight) const
{
    // Small boxes or middle alignment centre the image; otherwise it sits 3 pixels from the top.
    // Example: box 50, image 16 gives 3, while box 24, image 16 gives (24-16)/2+1 = 5.
    if (nBoxHeight < 2 * nImageHeight || m_uVAlignment == DUI_VALIGN_MIDDLE)
        return (nBoxHeight - nImageHeight) / 2 + 1;
    return 3;
}

// operations: expanding, scrolling and tips

void CDuiTreeCtrl::ExpandNode(UINT nId, BOOL bExpand)
{
    // An unknown id changes nothing.
    if (!m_data.GetNode(nId))
        return;
    if (bExpand) {
        // Expanding opens every ancestor so the node can be reached; collapsing leaves the
        // ancestors as they are.
        for (UINT nParent = m_data.GetParentId(nId); nParent != 0; nParent = m_data.GetParentId(nParent))
            m_data.GetNode(nParent)->bCollapse = FALSE;
    }
    // Only a node with children takes the collapse flag, but expanding a leaf still opens its
    // ancestors.
    if (m_data.HaveChildNode(nId)) {
        m_data.GetNode(nId)->bCollapse = !bExpand;
        // The hosted controls of a closed subtree go at once, not only at the next layout.
        if (!bExpand && !m_vecItemControls.empty())
            HideChildNodes(nId);
    }
    m_data.MarkLayoutStale();
    Redraw();
}

BOOL CDuiTreeCtrl::EnsureVisible(UINT nId)
{
    ExpandNode(nId, TRUE);
    const TreeNode* pNode = m_data.GetNode(nId);
    if (!pNode)
        return FALSE;
    // Returns FALSE only for an unknown id. Any existing node is scrolled to as needed and gives
    // TRUE.
    EnsureRows();
    // The node is brought fully into view by the offset it needs, turned into the scroll
    // position that gives that offset.
    const long long nHeight = m_rc.Height();
    const long long nContent = m_data.GetContentHeight();
    const long long nPass = nContent - nHeight;
    const long long nRange = m_pScrollV->GetScrollMaxRange();
    // The bar's range is the content height (set in EnsureRows), scaled into the pixels that can
    // pass. The 64-bit products cannot overflow.
    const long long nOffset = nPass > 0 && nRange > 0 ? nPass * m_pScrollV->GetScrollCurrentPos() / nRange : 0;
    if (pNode->rcRow.top >= nOffset && pNode->rcRow.bottom <= nOffset + nHeight)
        return TRUE;
    // Example: height 400, content 1000, range 1000, position 500 give pass 600 and offset 300. A
    // row at 800 to 850 is out of view, so the wanted offset is 850-400 = 450.
    long long nWanted = pNode->rcRow.top < nOffset ? pNode->rcRow.top : pNode->rcRow.bottom - nHeight;
    nWanted = std::max(0LL, std::min(nWanted, std::max(nPass, 0LL)));
    if (nPass > 0 && nRange > 0)
        m_pScrollV->SetScrollCurrentPos(static_cast<int>((nWanted * nRange + nPass - 1) / nPass));
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiTreeCtrl::PtInRow(CPoint point, const TreeNode& node)
{
    // The hit tests and tips each build a CTreeInput for one call; all the state they use stays in
    // the tree.
    return CTreeInput(*this).PtInRow(point, node);
}

BOOL CDuiTreeCtrl::PtInRowCheck(CPoint point, const TreeNode& node)
{
    return CTreeInput(*this).PtInRowCheck(point, node);
}

BOOL CDuiTreeCtrl::PtInRowCollapse(CPoint point, const TreeNode& node)
{
    return CTreeInput(*this).PtInRowCollapse(point, node);
}

int CDuiTreeCtrl::PtInRowItem(CPoint point, const TreeNode& node)
{
    return CTreeInput(*this).PtInRowItem(point, node);
}

void CDuiTreeCtrl::ShowItemTip(UINT nId, int nItem, CString strTip)
{
    CTreeInput(*this).ShowItemTip(nId, nItem, strTip);
}

void CDuiTreeCtrl::ClearItemTip()
{
    CTreeInput(*this).ClearItemTip();
}

// CControlBase overrides

void CDuiTreeCtrl::DrawControl(CDC& dc, CRect rcUpdate)
{
    // Painting lays out the rows first, so the painter always sees current rectangles.
    EnsureRows();
    CTreePainter(*this).Draw(dc, rcUpdate);
}

void CDuiTreeCtrl::SetControlRect(CRect rc)
{
    // The width is taken before m_rc changes. UpdateHScrollBar below decides the bar with the new
    // width.
    const int nTotal = GetTotalColumnWidth();
    m_rc = rc;
    if (m_pScrollV)
        m_pScrollV->SetControlRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
    if (m_pScrollH && nTotal > rc.Width())
        m_pScrollH->SetControlRect(CRect(rc.left, rc.bottom - m_nScrollWidth, rc.right - m_nScrollWidth, rc.bottom));
    UpdateHScrollBar();
    // The row width depends on the control width, so the rows are laid out again at once.
    RefreshNodeRows();
}

BOOL CDuiTreeCtrl::OnControlMouseMove(UINT nFlags, CPoint point)
{
    return CTreeInput(*this).MouseMove(nFlags, point);
}

BOOL CDuiTreeCtrl::OnControlLButtonDown(UINT nFlags, CPoint point)
{
    return CTreeInput(*this).LButtonDown(nFlags, point);
}

BOOL CDuiTreeCtrl::OnControlLButtonUp(UINT nFlags, CPoint point)
{
    return CTreeInput(*this).LButtonUp(nFlags, point);
}

BOOL CDuiTreeCtrl::OnControlLButtonDblClk(UINT nFlags, CPoint point)
{
    return CTreeInput(*this).LButtonDblClk(nFlags, point);
}

BOOL CDuiTreeCtrl::OnControlScroll(BOOL /*bVertical*/, UINT nFlags, CPoint /*point*/, UINT nLines)
{
    return CTreeInput(*this).Scroll(nFlags, static_cast<short>(nLines));
}

BOOL CDuiTreeCtrl::OnControlMouseScroll(BOOL /*bVertical*/, UINT nFlags, CPoint /*point*/)
{
    // A scroll with no line count moves by one.
    return CTreeInput(*this).Scroll(nFlags, 1);
}

BOOL CDuiTreeCtrl::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    // The tree's own keys come first; keys it does not handle reach the panel.
    if (CTreeInput(*this).KeyDown(nChar, nModifiers))
        return TRUE;
    return CDuiPanel::OnControlKeyDown(nChar, nRepCnt, nModifiers);
}

BOOL CDuiTreeCtrl::OnControlRButtonDown(UINT nFlags, CPoint point)
{
    return CTreeInput(*this).RButtonDown(nFlags, point);
}

LRESULT CDuiTreeCtrl::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A scroll bar's new position repaints the tree. The tree's own node-down with an item under
    // the point (lParam other than -1) runs that item's link action. Every message still reaches
    // the panel.
    if (uMsg == DuiKit::kNotifyPosition && (uID == DuiKit::kIdScrollVertical || uID == DuiKit::kIdScrollHorizontal))
        UpdateControl(TRUE);
    else if (uMsg == kNotifyNodeDown && uID == m_uID && static_cast<int>(lParam) != -1)
        RunLinkAction(static_cast<UINT>(wParam), static_cast<int>(lParam));
    return CDuiPanel::OnControlMessage(uID, uMsg, wParam, lParam);
}
