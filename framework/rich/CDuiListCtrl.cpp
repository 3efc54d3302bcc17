/*
 * The list control's own logic: it reads its attributes and its row elements, adds rows, maps row
 * indices to places, keeps the vertical scroll bar's range and position in step with the rows, and
 * runs link actions. Drawing and input go to a CListPainter or CListInput built fresh for each
 * call, so every lasting state lives in the list itself. Rows are placed by index times
 * m_nRowHeight alone, so CalcRowsPos only raises m_uLayout and resets the scroll range, and
 * GetItemInfo clears any drawn rectangle stamped with an older layout. A row-down message that
 * carries this list's id and a link index of 0 or 1 returns through OnControlMessage to
 * RunLinkAction, which queues the action as a task.
 */
#include "framework/rich/CDuiListCtrl.h"
#include "framework/rich/RowGeometry.h"
#include "framework/rich/CGridLoader.h"
#include "framework/rich/CListInput.h"
#include "framework/rich/CListPainter.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/objects/DuiAttributeTable.h"
#include "framework/objects/DuiFontAttribute.h"
#include "framework/runtime/CDuiActionRunner.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/DuiDefines.h"
#include <algorithm>
#include <climits>
#include <cwchar>
#include <type_traits>
#include <utility>

namespace {

// An attribute value that begins with this prefix names a skin entry, and frameImage checks that
// entry before it touches the picture.
const WCHAR kSkinPrefix[] = L"skin:";

// The rows move when the list grows; a row that could only be copied would copy its pictures.
static_assert(std::is_nothrow_move_constructible<ListRowInfo>::value, "a list row moves without copying");

} // namespace

// construction

CDuiListCtrl::CDuiListCtrl(HWND hWnd, CDuiObject* pParent) : CDuiPanel(hWnd, pParent)
{
    // When no DuiSystem instance exists yet, the title font starts empty.
    m_strTitleFont = DuiSystem::Instance() ? DuiSystem::Instance()->GetDefaultFont(CString()) : CString();
    // A double click reaches the double-click handler instead of a second press.
    m_bDblClk = TRUE;
}

CDuiListCtrl::~CDuiListCtrl() = default;

// CDuiObject overrides

BOOL CDuiListCtrl::IsClass(LPCTSTR lpszName)
{
    // A null name is not compared here and goes straight to the panel's test.
    if (lpszName && wcscmp(lpszName, L"listctrl") == 0)
        return TRUE;
    return CDuiPanel::IsClass(lpszName);
}

LPCTSTR CDuiListCtrl::GetClassName()
{
    return L"listctrl";
}

LPCTSTR CDuiListCtrl::GetBaseClassName()
{
    return L"div";
}

HRESULT CDuiListCtrl::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // The panel is tried first, and only a name it rejects with a failing HRESULT reaches the
    // list's table. A list attribute that shares its name with one the panel accepts therefore
    // never gets here.
    const HRESULT hr = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    typedef DuiAttributeTable<CDuiListCtrl> Table;
    const auto colour = [](LPCWSTR lpszName, Gdiplus::Color CDuiListCtrl::*pField) -> Table::Entry {
        return { lpszName, [pField](CDuiListCtrl& list, const CString& strValue, BOOL) {
                    CDuiObject::ParseColor(list.*pField, strValue, list.*pField);
                    return S_FALSE;
                } };
    };
    // A skin name that stands for nothing leaves the picture held; a picture that does not
    // load leaves none.
    const auto frameImage = [](LPCWSTR lpszName, DuiFrameImage CDuiListCtrl::*pField, int nFrames) -> Table::Entry {
        return { lpszName, [pField, nFrames](CDuiListCtrl& list, const CString& strValue, BOOL bLoading) {
                    // Find returning 0 means the value begins with the prefix. A failed lookup
                    // returns E_FAIL before the field is touched.
                    if (strValue.Find(kSkinPrefix) == 0 && DuiSystem::Instance()->GetSkin(strValue).IsEmpty())
                        return E_FAIL;
                    return (list.*pField).SetAttribute(strValue, nFrames, bLoading);
                } };
    };
    const auto integer = [](LPCWSTR lpszName, int CDuiListCtrl::*pField) -> Table::Entry {
        return { lpszName, [pField](CDuiListCtrl& list, const CString& strValue, BOOL) {
                    list.*pField = DuiAttributeIndex::ReadDecimal(strValue.GetString());
                    return S_FALSE;
                } };
    };
    const auto flag = [](LPCWSTR lpszName, BOOL CDuiListCtrl::*pField) -> Table::Entry {
        return { lpszName, [pField](CDuiListCtrl& list, const CString& strValue, BOOL) {
                    // Any nonzero number sets the flag, so "2" gives TRUE and "0" gives FALSE.
                    list.*pField = DuiAttributeIndex::ReadDecimal(strValue.GetString()) != 0;
                    return S_FALSE;
                } };
    };
    // The table is built once, on the first call, and every list shares it. This works because
    // each entry holds only member pointers and receives the list it acts on as an argument.
    static const Table table {
        frameImage(L"img-sep", &CDuiListCtrl::m_imgSeperator, 1),
        frameImage(L"img-check", &CDuiListCtrl::m_imgCheck, 6),
        { L"font-title", [](CDuiListCtrl& list, const CString& strValue, BOOL bLoading) {
             return SetFontAttribute(strValue, bLoading, list.m_strTitleFont, list.m_nTitleFontSize,
                 list.m_nTitleFontStyle);
         } },
        colour(L"crtext", &CDuiListCtrl::m_clrText),
        colour(L"crhover", &CDuiListCtrl::m_clrTextHover),
        colour(L"crpush", &CDuiListCtrl::m_clrTextDown),
        colour(L"crtitle", &CDuiListCtrl::m_clrTitle),
        colour(L"crsep", &CDuiListCtrl::m_clrSeperator),
        colour(L"crrowhover", &CDuiListCtrl::m_clrRowHover),
        colour(L"crrowcurrent", &CDuiListCtrl::m_clrRowCurrent),
        { L"row-height", [](CDuiListCtrl& list, const CString& strValue, BOOL) {
             // Every layout divides by the row height: below 1 it is taken as 1.
             list.m_nRowHeight = std::max(1, DuiAttributeIndex::ReadDecimal(strValue.GetString()));
             return S_FALSE;
         } },
        integer(L"bk-transparent", &CDuiListCtrl::m_nBkTransparent),
        flag(L"wrap", &CDuiListCtrl::m_bTextWrap),
        flag(L"down-row", &CDuiListCtrl::m_bEnableDownRow),
        flag(L"row-tip", &CDuiListCtrl::m_bRowTooltip),
        Table::Flag(L"single-check", &CDuiListCtrl::m_bSingleCheck),
    };
    return table.Set(*this, strName, strValue, bLoading);
}

// The control's own elements are its data, not controls: nothing is made or logged for them.
void CDuiListCtrl::LoadChildren(CRect /*rc*/, DuiXmlRef pNode)
{
    // The row elements are passed over here because Load hands them to LoadRows.
    LoadChildrenExcept(pNode, { L"row" });
}

BOOL CDuiListCtrl::Load(DuiXmlRef pXmlElem)
{
    // Rows are read only when the panel's own load succeeds, so a failed load adds no rows.
    if (!CDuiPanel::Load(pXmlElem))
        return FALSE;
    LoadRows(pXmlElem);
    CalcRowsPos();
    return TRUE;
}

void CDuiListCtrl::LoadRows(DuiXmlRef pXmlElem)
{
    // Only direct children named row are read. Any other element is skipped, and so is a deeper
    // one.
    for (DuiXmlRef node = pXmlElem.first_child(); node; node = node.next_sibling()) {
        if (wcscmp(node.name(), L"row") != 0)
            continue;
        // A missing attribute reads as empty.
        const auto text = [&node](const wchar_t* pszName) { return CString(node.attribute(pszName).value()); };
        // Only the title and the content go through ExpandString. Every other attribute is taken
        // exactly as written.
        const auto expanded = [&text](const wchar_t* pszName) {
            CString strText = text(pszName);
            DuiSystem::Instance()->ExpandString(strText);
            return strText;
        };
        const auto colour = [&text](const wchar_t* pszName) {
            // The colour starts at 0. If it stays 0, InsertItem sets no row colour and the list's
            // colours apply.
            Gdiplus::Color clr(0);
            CDuiObject::ParseColor(clr, text(pszName), Gdiplus::Color(0));
            return clr;
        };
        CString strImage, strRightImage;
        int nImageIndex = -1, nRightImageIndex = -1;
        // Each image attribute is resolved into the file name and strip index that InsertItem
        // expects.
        CGridLoader::ResolveImage(text(L"image"), strImage, nImageIndex);
        CGridLoader::ResolveImage(text(L"right-img"), strRightImage, nRightImageIndex);
        // An empty check attribute means the row has no check box (-1). Any other text goes
        // through _wtoi, so a non-numeric value gives 0, unchecked.
        const CString strCheck = text(L"check");
        // Index -1 appends, and the returned index marks the new row's actions as the skin's own.
        const int nRow = InsertItem(-1, text(L"id"), expanded(L"title"), expanded(L"content"), text(L"time"),
            nImageIndex, colour(L"crtext"), strImage, nRightImageIndex, strRightImage, text(L"link1"),
            text(L"linkaction1"), text(L"link2"), text(L"linkaction2"), strCheck.IsEmpty() ? -1 : _wtoi(strCheck),
            colour(L"crback"));
        // The skin's own actions keep their full meaning.
        m_vecRows[static_cast<size_t>(nRow)].bSkinActions = TRUE;
    }
}

// operations

void CDuiListCtrl::TakeImage(const CString& strImage, int nImageIndex, CListImage& image, CSize& size) const
{
    // The image is reset first, so a failed load leaves no picture and a size of 0 by 0.
    image.Reset();
    size = CSize(0, 0);
    if (!strImage.IsEmpty()) {
        Gdiplus::Image* pLoaded = nullptr;
        // A file name wins over an index. If the file fails to load, the size stays 0 and the
        // strip is not used instead.
        if (DuiSystem::Instance()->LoadImageFile(strImage, FALSE, pLoaded) && pLoaded) {
            image.Reset(pLoaded);
            size = CSize(static_cast<int>(pLoaded->GetWidth()), static_cast<int>(pLoaded->GetHeight()));
        }
    } else if (nImageIndex != -1 && m_pImage && m_pImage->GetLastStatus() == Gdiplus::Ok) {
        size = m_sizeImage;
    }
}

int CDuiListCtrl::InsertItem(int nItem, CString strId, CString strTitle, CString strContent, CString strTime,
    int nImageIndex, Gdiplus::Color clrText, CString strImage, int nRightImageIndex, CString strRightImage,
    CString strLink1, CString strLinkAction1, CString strLink2, CString strLinkAction2, int nCheck,
    Gdiplus::Color clrBack)
{
    ListRowInfo row;
    row.strId = strId;
    row.strTitle = strTitle;
    row.strContent = strContent;
    row.strTime = strTime;
    row.nCheck = nCheck;
    row.nImageIndex = nImageIndex;
    TakeImage(strImage, nImageIndex, row.pImage, row.sizeImage);
    row.nRightImageIndex = nRightImageIndex;
    TakeImage(strRightImage, nRightImageIndex, row.pRightImage, row.sizeRightImage);
    // Only a colour value of exactly 0 counts as no colour, and that is the default argument.
    // Color(0x00FFFFFF) still counts as a row colour even though it is fully transparent.
    row.bRowColor = clrText.GetValue() != 0;
    row.clrText = clrText;
    row.bRowBackColor = clrBack.GetValue() != 0;
    row.clrBack = clrBack;
    row.strLink1 = strLink1;
    row.strLinkAction1 = strLinkAction1;
    row.strLink2 = strLink2;
    row.strLinkAction2 = strLinkAction2;
    return InsertItemInfo(nItem, std::move(row));
}

int CDuiListCtrl::InsertItemInfo(int nItem, ListRowInfo rowInfo)
{
    // Once cleared, m_bSingleLine is never set back, even if the row that cleared it is the only
    // one with content.
    if (!rowInfo.strContent.IsEmpty())
        m_bSingleLine = FALSE;
    // The stamp is set to 0 while m_uLayout starts at 1 and only rises, so rectangles copied in
    // from the caller's struct count as empty until the row is drawn.
    rowInfo.nHoverLink = -1;
    rowInfo.uLayout = 0;
    int nIndex = GetItemCount();
    // An index outside [0, count) appends. For example, with 5 rows, nItem 7 or -1 gives index 5.
    if (nItem >= 0 && nItem < GetItemCount()) {
        nIndex = nItem;
        m_vecRows.insert(m_vecRows.begin() + nItem, std::move(rowInfo));
        // The current row stays with its record (the hover row follows the mouse).
        if (m_nDownRow >= nIndex)
            ++m_nDownRow;
    } else {
        m_vecRows.push_back(std::move(rowInfo));
    }
    // The cost is the same for every insertion: a counter bump and a scroll range check, with no
    // pass over the rows.
    CalcRowsPos();
    // One repaint for a run of insertions: while one is pending, the next rides on it.
    if (m_bUpdate)
        UpdateControl(TRUE);
    return nIndex;
}

ListRowInfo* CDuiListCtrl::GetItemInfo(int nRow)
{
    if (nRow < 0 || nRow >= GetItemCount())
        return nullptr;
    ListRowInfo& row = m_vecRows[static_cast<size_t>(nRow)];
    // The row rectangle is recomputed on each call from the index, so it always matches the
    // current layout.
    row.rcRow = RowRect(nRow);
    // Only the drawn rectangles depend on the stamp. rcRow has just been refreshed and stays as it
    // is.
    if (row.uLayout != m_uLayout)
        row.rcCheck = row.rcLink1 = row.rcLink2 = CRect();
    return &row;
}

CRect CDuiListCtrl::RowRect(int nRow) const
{
    // The top is computed in 64 bits because index × height can pass INT_MAX; for example,
    // 50,000,000 rows × 50 gives 2.5e9. It is clamped only when it goes into the CRect.
    const long long nTop = RowGeometry::RowTop(nRow, m_nRowHeight);
    return CRect(0, RowGeometry::ClampCoordinate(nTop), ViewWidth(), RowGeometry::ClampCoordinate(nTop + m_nRowHeight));
}

int CDuiListCtrl::ImageOffset(int nImageHeight) const
{
    // For example, with a row height of 50 and an image of 32, 50 < 64 gives (50-32)/2+1 = 10. An
    // image of 20 gives 3 under any alignment but middle, and 16 under middle alignment.
    if (m_nRowHeight < 2 * nImageHeight || m_uVAlignment == DUI_VALIGN_MIDDLE)
        return (m_nRowHeight - nImageHeight) / 2 + 1;
    return 3;
}

CRect CDuiListCtrl::CalcRowCheckRect(int nRow) const
{
    const CRect rc = RowCheckBand(nRow);
    if (rc.IsRectEmpty())
        return rc;
    const long long nTop = RowGeometry::RowTop(nRow, m_nRowHeight);
    return CRect(rc.left, RowGeometry::ClampCoordinate(nTop + rc.top), rc.right,
        RowGeometry::ClampCoordinate(nTop + rc.bottom));
}

CRect CDuiListCtrl::RowCheckBand(int nRow) const
{
    // An empty rectangle is returned for a row out of range, for a row with nCheck -1, and
    // whenever no check image is loaded.
    if (nRow < 0 || nRow >= GetItemCount() || m_vecRows[static_cast<size_t>(nRow)].nCheck == -1 || !m_imgCheck.pImage)
        return CRect();
    const CSize size = m_imgCheck.sizeFrame;
    const int nTop = ImageOffset(size.cy);
    return CRect(0, nTop, size.cx, nTop + size.cy);
}

// The rows' places follow from their index, so a layout costs the same for ten rows as for
// a million: the drawn rectangles are let go all at once by a new layout number.
void CDuiListCtrl::CalcRowsPos()
{
    // Raising the number makes every rectangle drawn so far count as empty at once.
    ++m_uLayout;
    UpdateScrollRange();
}

void CDuiListCtrl::UpdateScrollRange()
{
    // The total height is kept in 64 bits and capped at INT_MAX for the bar. Beyond that the bar's
    // positions no longer match pixels one to one, which is why EnsureVisible maps between them.
    const long long nAllHeight = static_cast<long long>(GetItemCount()) * m_nRowHeight;
    const int nRange = static_cast<int>(std::min<long long>(nAllHeight, INT_MAX));
    m_pScrollV->SetControlVisible(nAllHeight > m_rc.Height());
    // Each scroll bar value is written only when it changed.
    if (m_pScrollV->GetScrollMaxRange() != nRange)
        m_pScrollV->SetScrollMaxRange(nRange);
    if (m_pScrollV->GetScrollRowRange() != m_nRowHeight)
        m_pScrollV->SetScrollRowRange(m_nRowHeight);
}

// A row counts as visible only when the last drawing showed it whole: a row cut at the edge
// of the view is scrolled in like one out of view. The scroll position maps onto the pixels
// the rows pass the view by, not onto the rows' own pixels: the row is brought into view by
// the offset it needs, turned into the position that gives that offset.
BOOL CDuiListCtrl::EnsureVisible(int nRow, BOOL bRedraw)
{
    if (nRow < 0 || nRow >= GetItemCount())
        return TRUE;
    // For example, with a view of 200 and rows of 50, row 10 spans 500–550. At offset 0 it lies
    // below the view, so it goes towards the bottom and the offset becomes 550-200 = 350.
    const long long nHeight = m_rc.Height();
    const long long nTop = static_cast<long long>(nRow) * m_nRowHeight;
    const long long nBottom = nTop + m_nRowHeight;
    if (nTop >= m_nScrollOffset && nBottom <= m_nScrollOffset + nHeight)
        return TRUE;
    // nPass is how far the rows can move. Zero or below means every row fits, so the scroll state
    // is left alone.
    const long long nPass = static_cast<long long>(GetItemCount()) * m_nRowHeight - nHeight;
    const long long nRange = m_pScrollV->GetScrollMaxRange();
    const RowGeometry::Towards towards = nTop < m_nScrollOffset ? RowGeometry::Towards::RowTop
                                                                : RowGeometry::Towards::RowBottom;
    long long nOffset = towards == RowGeometry::Towards::RowTop ? nTop : nBottom - nHeight;
    // The offset is kept within [0, nPass], so the last row is never scrolled above the bottom of
    // the view.
    nOffset = std::max(0LL, std::min(nOffset, std::max(nPass, 0LL)));
    if (nPass > 0 && nRange > 0) {
        const int nPosition = RowGeometry::ScrollPosition(nOffset, nPass, static_cast<int>(nRange), towards);
        m_pScrollV->SetScrollCurrentPos(nPosition);
        // The next key and the hit tests see the new offset at once, as the drawing will.
        m_nScrollOffset = RowGeometry::ScrollOffset(nPass + nHeight, nHeight, nPosition, static_cast<int>(nRange));
    }
    if (bRedraw)
        UpdateControl(TRUE);
    // TRUE is returned on every path, including an index out of range.
    return TRUE;
}

// Actions given at run time come from data: only a web address may be opened that way;
// the skin's own actions keep their full meaning.
void CDuiListCtrl::RunLinkAction(int nRow, int nLink)
{
    // Any link index other than 0 or 1 is ignored.
    if (nRow < 0 || nRow >= GetItemCount() || (nLink != 0 && nLink != 1))
        return;
    const ListRowInfo& row = m_vecRows[static_cast<size_t>(nRow)];
    const CString& strAction = nLink == 0 ? row.strLinkAction1 : row.strLinkAction2;
    if (strAction.IsEmpty())
        return;
    if (!row.bSkinActions) {
        // For a row added at run time, an action that is not a web link is logged and dropped.
        if (!CDuiActionRunner::IsWebLinkAction(strAction)) {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiListCtrl %s refused the action \"%s\" of row %d link %d",
                m_strName.GetString(), strAction.GetString(), nRow, nLink + 1);
            return;
        }
    }
    // The action is not run here. It is queued as a task under kNotifyLinkAction and addressed to
    // the parent.
    DuiSystem::Instance()->AddDuiActionTask(m_uID, kNotifyLinkAction, nRow, nLink, m_strName, strAction, GetParent());
}

// CControlBase overrides

void CDuiListCtrl::DrawControl(CDC& dc, CRect rcUpdate)
{
    CListPainter(*this).Draw(dc, rcUpdate);
}

void CDuiListCtrl::SetControlRect(CRect rc)
{
    m_rc = rc;
    // The scroll bar takes the rightmost m_nScrollWidth pixels, and ViewWidth leaves that strip
    // out of every row.
    m_pScrollV->SetControlRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
    // A new width changes every row rectangle, so the layout number is raised to drop the old
    // ones.
    ++m_uLayout;
    UpdateScrollRange();
}

BOOL CDuiListCtrl::OnControlMouseMove(UINT nFlags, CPoint point)
{
    // The input object is rebuilt for each event. Hover, press and tip state are kept only in the
    // list's fields.
    return CListInput(*this).MouseMove(nFlags, point);
}

BOOL CDuiListCtrl::OnControlLButtonDown(UINT nFlags, CPoint point)
{
    return CListInput(*this).LButtonDown(nFlags, point);
}

BOOL CDuiListCtrl::OnControlLButtonUp(UINT nFlags, CPoint point)
{
    return CListInput(*this).LButtonUp(nFlags, point);
}

BOOL CDuiListCtrl::OnControlLButtonDblClk(UINT nFlags, CPoint point)
{
    return CListInput(*this).LButtonDblClk(nFlags, point);
}

BOOL CDuiListCtrl::OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines)
{
    return CListInput(*this).Scroll(bVertical, nFlags, point, nLines);
}

BOOL CDuiListCtrl::OnControlMouseScroll(BOOL bVertical, UINT nFlags, CPoint point)
{
    // One wheel notch scrolls exactly as one line does.
    return OnControlScroll(bVertical, nFlags, point, 1);
}

BOOL CDuiListCtrl::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    if (CListInput(*this).KeyDown(nChar, nModifiers))
        return TRUE;
    // Only a key the list's input does not use is passed on to the panel.
    return CDuiPanel::OnControlKeyDown(nChar, nRepCnt, nModifiers);
}

LRESULT CDuiListCtrl::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A move of the list's own scroll bar only asks for a repaint. The offset itself is taken up
    // by the drawing.
    if (uMsg == DuiKit::kNotifyPosition && uID == DuiKit::kIdScrollVertical) {
        UpdateControl(TRUE);
    } else if (uMsg == kNotifyRowDown && uID == m_uID && (lParam == 0 || lParam == 1)) {
        RunLinkAction(static_cast<int>(wParam), static_cast<int>(lParam));
    }
    // Every message, handled or not, also goes on to the panel.
    return CDuiPanel::OnControlMessage(uID, uMsg, wParam, lParam);
}
