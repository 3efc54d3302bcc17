/*
 * Runs a scrollable popup list whose items are added one by one or read from "item" children of
 * its XML. Each item has a name, an optional description, a value, colours and an icon loaded from
 * a file or a PNG resource. Every change to the items or to the current item goes through
 * SetItemPosition. It recomputes each item's rectangle in list coordinates, the delete-button
 * rectangle, the window size and the scroll bar's range. Drawing and hit testing then shift those
 * rectangles by GetScrollOffset. DrawWindowContent paints backgrounds and text, DrawWindowEx
 * paints icons, their frames and the delete button, and the mouse and key handlers move the
 * current item and report a choice or deletion to the parent through ReportCurrent.
 */
#include "framework/controls/CPopupList.h"
#include "framework/controls/DuiControlImage.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/skin/DuiXmlRef.h"
#include "framework/DuiDefines.h"
#include "platform/AfxMsgMap.h"
#include <algorithm>

IMPLEMENT_DYNAMIC(CPopupList, CDlgPopup)

BEGIN_MESSAGE_MAP(CPopupList, CDlgPopup)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

const int kDefaultWidth = 191;
const int kItemHeight = 24;
// With descriptions, the current item grows to 44 pixels and its neighbours to 33 so that a second
// line fits; ItemHeight chooses among these and kItemHeight.
const int kCurrentHeightDesc = 44;
const int kNeighbourHeightDesc = 33;
const int kListMargin = 2;
const int kDeleteGap = 7;
const int kIndentPlain = 5;
const int kIndentIcon = 25;
const int kIndentIconDesc = 47;
const int kIconInset = 2;
const int kHeadImageBorder = 5;
// Frame counts of the head and delete strips: LoadFrameImage divides the image width by these, and
// drawing picks a frame by index.
const int kHeadFrames = 2;
const int kDeleteFrames = 4;
const WCHAR kSkinPrefix[] = L"skin:";
const Gdiplus::ARGB kDefaultItemText = 0xFF001423;
const Gdiplus::ARGB kDefaultItemDesc = 0xFFFFFFFF;

// Turns integer layout values into the float rectangle that GDI+ text drawing takes.
Gdiplus::RectF RectF(int x, int y, int w, int h)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y), static_cast<Gdiplus::REAL>(w),
        static_cast<Gdiplus::REAL>(h));
}

} // namespace

// construction

CPopupList::CPopupList()
{
    m_nWidth = kDefaultWidth;
    m_strFont = DuiSystem::Instance()->GetDefaultFont(CString());
    // The scroll bar goes into m_vecControl, which owns it; SetItemPosition later decides its
    // rectangle and whether it shows.
    m_pScroll = new CDuiScrollVertical(nullptr, this, DuiKit::kIdScrollVertical, CRect(), FALSE);
    m_vecControl.push_back(m_pScroll);
}

CPopupList::~CPopupList() = default;

// attributes

const CPopupList::ListItemInfo* CPopupList::GetItemInfo(int nItem) const
{
    // Returns null for any index outside the list, including -1 when there is no current item;
    // callers use that to skip their work.
    if (nItem < 0 || nItem >= GetItemCount())
        return nullptr;
    return &m_vecItem[nItem];
}

BOOL CPopupList::IsScrollShown() const
{
    return m_pScroll && m_pScroll->GetVisible();
}

int CPopupList::GetScrollOffset()
{
    if (!IsScrollShown())
        return 0;
    const int nRange = m_pScroll->GetScrollMaxRange();
    const int nHidden = m_nHeightAll - ClientHeight();
    if (nRange <= 0 || nHidden <= 0)
        return 0;
    // Scales the scroll position from [0, max range] to pixels in [0, hidden height]. With 300
    // pixels of items, a 100-pixel window and max range 300 (SetItemPosition sets it to the total
    // height), position 150 gives 200 * 150 / 300 = 100 pixels. The product is taken in 64 bits so
    // long lists cannot overflow it.
    return static_cast<int>(static_cast<long long>(nHidden) * m_pScroll->GetScrollCurrentPos() / nRange);
}

int CPopupList::ClientHeight()
{
    // Before the window exists, the height it will get is used: the limit if one is set, else the
    // full height of the items, matching the size SetItemPosition gives the window.
    if (m_hWnd) {
        CRect rcClient;
        GetClientRect(&rcClient);
        return rcClient.Height();
    }
    return m_nHeight != 0 ? m_nHeight : m_nHeightAll;
}

BOOL CPopupList::GetItemName(int nItem, CString& strName) const
{
    const ListItemInfo* pItem = GetItemInfo(nItem);
    if (!pItem)
        return FALSE;
    strName = pItem->strName;
    return TRUE;
}

BOOL CPopupList::GetItemValue(int nItem, CString& strValue) const
{
    const ListItemInfo* pItem = GetItemInfo(nItem);
    if (!pItem)
        return FALSE;
    strValue = pItem->strValue;
    return TRUE;
}

void CPopupList::SetFont(CString strFont, int nFontWidth, int nFontStyle)
{
    m_strFont = strFont;
    m_nFontWidth = nFontWidth;
    m_nFontStyle = nFontStyle;
}

// operations

void CPopupList::AddItem(CString strName, CString strDesc, CString strValue, int nResourceID, CString strImageFile,
    Gdiplus::Color clrText, Gdiplus::Color clrDesc)
{
    ListItemInfo item;
    item.nResourceID = nResourceID;
    item.strImageFile = strImageFile;
    item.strName = strName;
    item.strDesc = strDesc;
    item.strValue = strValue;
    item.clrText = clrText;
    item.clrDesc = clrDesc;
    Gdiplus::Image* pImage = nullptr;
    if (!strImageFile.IsEmpty())
        DuiSystem::Instance()->LoadImageFile(strImageFile, m_nImageEcm, pImage);
    // A file image that loads but reports a bad status is discarded so the resource ID can still
    // supply the icon; with neither, the item has no icon and its text takes the plain indent.
    if (pImage && pImage->GetLastStatus() != Gdiplus::Ok) {
        delete pImage;
        pImage = nullptr;
    }
    if (!pImage && nResourceID != 0)
        LoadImageFromResource(static_cast<UINT>(nResourceID), L"PNG", m_nImageEcm, pImage);
    if (pImage) {
        item.pImage.reset(pImage);
        item.sizeImage = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    }
    m_vecItem.push_back(item);
    // The first item added becomes current when the list had no current item.
    if (m_nHoverItem == -1)
        m_nHoverItem = 0;
    SetItemPosition();
}

BOOL CPopupList::DeleteItem(int nItem)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    m_vecItem.erase(m_vecItem.begin() + nItem);
    // Only an index past the end is clamped; deleting the last remaining item leaves -1, the
    // no-current state.
    if (m_nHoverItem >= GetItemCount())
        m_nHoverItem = GetItemCount() - 1;
    SetItemPosition();
    return TRUE;
}

void CPopupList::SetSelectItem(CString strValue)
{
    // The first item with an equal value becomes current; with no match the current item is left
    // as it was.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_vecItem[i].strValue == strValue) {
            m_nHoverItem = i;
            SetItemPosition();
            if (m_hWnd)
                InvalidateRect(nullptr);
            return;
        }
    }
}

BOOL CPopupList::LoadFrameImage(std::unique_ptr<Gdiplus::Image>& pTarget, CSize& sizeFrame, Gdiplus::Image* pImage,
    int nFrames)
{
    if (!pImage)
        return FALSE;
    pTarget.reset(pImage);
    // Frames lie side by side, so one frame is the image width divided by nFrames; a 64-pixel-wide
    // delete strip gives 16-pixel frames. Ownership of pImage passes to pTarget, replacing any
    // earlier image.
    sizeFrame = CSize(static_cast<int>(pImage->GetWidth()) / nFrames, static_cast<int>(pImage->GetHeight()));
    return TRUE;
}

BOOL CPopupList::SetHeadImage(UINT nResourceID, CString strType)
{
    Gdiplus::Image* pImage = nullptr;
    LoadImageFromResource(nResourceID, strType, m_nImageEcm, pImage);
    // Two frames: DrawWindowEx uses the second on the current item and the first on the others.
    return LoadFrameImage(m_pHeadImage, m_sizeHeadImage, pImage, kHeadFrames);
}

BOOL CPopupList::SetHeadImage(CString strImage)
{
    Gdiplus::Image* pImage = nullptr;
    DuiSystem::Instance()->LoadImageFile(strImage, m_nImageEcm, pImage);
    return LoadFrameImage(m_pHeadImage, m_sizeHeadImage, pImage, kHeadFrames);
}

BOOL CPopupList::SetDeleteImage(UINT nResourceID, CString strType)
{
    Gdiplus::Image* pImage = nullptr;
    LoadImageFromResource(nResourceID, strType, m_nImageEcm, pImage);
    // Four frames, picked by m_buttonState when the button is drawn.
    return LoadFrameImage(m_pCloseImage, m_sizeCloseImage, pImage, kDeleteFrames);
}

BOOL CPopupList::SetDeleteImage(CString strImage)
{
    Gdiplus::Image* pImage = nullptr;
    DuiSystem::Instance()->LoadImageFile(strImage, m_nImageEcm, pImage);
    return LoadFrameImage(m_pCloseImage, m_sizeCloseImage, pImage, kDeleteFrames);
}

HRESULT CPopupList::OnAttributeImageScroll(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strImage = strValue;
    // A "skin:" value is resolved first; a result containing a dot is taken as a file, anything
    // else as a numeric resource ID tried as PNG and then as BMP.
    if (strValue.Find(kSkinPrefix) == 0)
        strImage = DuiSystem::Instance()->GetSkin(strValue);
    if (strImage.Find(L'.') >= 0) {
        m_pScroll->SetImage(strImage);
    } else {
        const UINT nID = static_cast<UINT>(_wtoi(strImage));
        if (!m_pScroll->SetImage(nID, L"PNG"))
            m_pScroll->SetImage(nID, L"BMP");
    }
    // S_FALSE still counts as success, so SetAttribute treats the name as handled.
    return S_FALSE;
}

int CPopupList::ItemHeight(int nItem) const
{
    // When no item has a description every row is 24 pixels; otherwise row heights depend on the
    // current item, so SetItemPosition must rerun whenever it changes.
    if (m_bNoDesc)
        return kItemHeight;
    if (nItem == m_nHoverItem)
        return kCurrentHeightDesc;
    // The check on m_nHoverItem stops item 0 from counting as the neighbour of a current item of
    // -1.
    if (m_nHoverItem >= 0 && (nItem == m_nHoverItem - 1 || nItem == m_nHoverItem + 1))
        return kNeighbourHeightDesc;
    return kItemHeight;
}

void CPopupList::SetItemPosition()
{
    const int nCount = GetItemCount();
    // An empty list counts as having no descriptions.
    m_bNoDesc = std::none_of(m_vecItem.begin(), m_vecItem.end(),
        [](const ListItemInfo& item) { return !item.strDesc.IsEmpty(); });
    // Without descriptions this is the rows plus a 2-pixel margin at top and bottom. With them it
    // adds 20 for the 44-pixel current row plus those 4 margin pixels, and 18 for two 33-pixel
    // neighbours. For three items with the middle one current: 2 + 33 + 44 + 33 + 2 = 114 = 72 +
    // 24 + 18.
    m_nHeightAll = m_bNoDesc ? kItemHeight * nCount + 4 : kItemHeight * nCount + 24 + (nCount >= 2 ? 18 : 0);
    // A limit of 0 means no limit, so the scroll bar shows only when the items pass a nonzero
    // limit; the item rectangles then end short of the bar.
    const BOOL bScroll = m_nHeight != 0 && m_nHeightAll > m_nHeight;
    const int nRight = bScroll ? m_nWidth - m_nScrollWidth - kListMargin : m_nWidth - kListMargin;
    int y = kListMargin;
    for (int i = 0; i < nCount; ++i) {
        ListItemInfo& item = m_vecItem[i];
        const int nHeight = ItemHeight(i);
        item.rcItem = CRect(kListMargin, y, nRight, y + nHeight);
        y += nHeight;
        if (i == m_nHoverItem) {
            // The delete button sits at the right of the current item, 7 pixels from its edge and
            // centred vertically one pixel low, in list coordinates like the items.
            const int nTop = item.rcItem.top + 1 + (nHeight - m_sizeCloseImage.cy) / 2;
            const int nLeft = item.rcItem.right - m_sizeCloseImage.cx - kDeleteGap;
            m_rcClose = CRect(nLeft, nTop, nLeft + m_sizeCloseImage.cx, nTop + m_sizeCloseImage.cy);
        }
    }
    // The window takes the limit height whenever one is set, even if the items need less.
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight != 0 ? m_nHeight : m_nHeightAll,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (bScroll)
        m_pScroll->SetRect(CRect(m_nWidth - 1 - m_nScrollWidth, 1, m_nWidth - 1, m_nHeight - 1));
    m_pScroll->SetVisible(bScroll);
    // The max range is the total item height and the page is the visible height; GetScrollOffset
    // and KeepCurrentInView convert between this range and pixels.
    m_pScroll->SetScrollMaxRange(m_nHeightAll);
    if (bScroll)
        m_pScroll->SetScrollPageRange(m_nHeight);
}

// The current item moved by the keys stays in view while the list scrolls.
void CPopupList::KeepCurrentInView()
{
    const ListItemInfo* pItem = GetItemInfo(m_nHoverItem);
    const int nHidden = m_nHeightAll - ClientHeight();
    if (!pItem || !IsScrollShown() || nHidden <= 0)
        return;
    const int nOffset = GetScrollOffset();
    int nWanted = nOffset;
    // An item above the view is brought to the top edge and one below it to the bottom edge, each
    // with the 2-pixel margin; an item already in view leaves the scroll alone.
    if (pItem->rcItem.top - kListMargin < nOffset)
        nWanted = pItem->rcItem.top - kListMargin;
    else if (pItem->rcItem.bottom + kListMargin > nOffset + ClientHeight())
        nWanted = pItem->rcItem.bottom + kListMargin - ClientHeight();
    if (nWanted == nOffset)
        return;
    nWanted = std::max(0, std::min(nWanted, nHidden));
    // The pixel offset is turned back into a scroll position rounding up, so that
    // GetScrollOffset's rounding down cannot land a pixel short. With 200 hidden pixels, range 300
    // and 101 wanted, the position is 152, which maps back to 101, where 151 would give 100.
    const long long nPos = (static_cast<long long>(nWanted) * m_pScroll->GetScrollMaxRange() + nHidden - 1) / nHidden;
    m_pScroll->SetScrollCurrentPos(static_cast<int>(nPos));
    m_pScroll->UpdateControl(TRUE);
}

// CDuiObject overrides

HRESULT CPopupList::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // The popup's base attributes are tried first; only names it rejects reach the list's own
    // ones.
    const HRESULT hr = CDlgPopup::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    // "width" and "height" are the popup's own: the list's width and its height limit.
    if (strName == L"img-scroll")
        return OnAttributeImageScroll(strValue, bLoading);
    else if (strName == L"scroll-width")
        m_nScrollWidth = _wtoi(strValue);
    else
        return E_FAIL;
    return S_FALSE;
}

BOOL CPopupList::Load(DuiXmlRef pXmlElem, BOOL bLoadSubControls)
{
    if (!CDlgPopup::Load(pXmlElem, bLoadSubControls))
        return FALSE;
    for (DuiXmlRef item = pXmlElem.child(L"item"); item; item = item.next_sibling(L"item")) {
        CString strName = item.attribute(L"name").value();
        CString strDesc = item.attribute(L"desc").value();
        CString strValue = item.attribute(L"value").value();
        // Names, descriptions and values are expanded before they are stored, so SetSelectItem
        // compares against the expanded value.
        DuiSystem::Instance()->ExpandString(strName);
        DuiSystem::Instance()->ExpandString(strDesc);
        DuiSystem::Instance()->ExpandString(strValue);
        Gdiplus::Color clrText, clrDesc;
        CDuiObject::ParseColor(clrText, item.attribute(L"crtext").value(), Gdiplus::Color(kDefaultItemText));
        CDuiObject::ParseColor(clrDesc, item.attribute(L"crdesc").value(), Gdiplus::Color(kDefaultItemDesc));
        CString strImage = item.attribute(L"image").value();
        if (strImage.Find(kSkinPrefix) == 0)
            strImage = DuiSystem::Instance()->GetSkin(strImage);
        int nResourceID = 0;
        // An image value with no dot after skin resolution is a resource ID; the file name is
        // cleared so AddItem does not try it as a file.
        if (!strImage.IsEmpty() && strImage.Find(L'.') < 0) {
            nResourceID = _wtoi(strImage);
            strImage.Empty();
        }
        AddItem(strName, strDesc, strValue, nResourceID, strImage, clrText, clrDesc);
    }
    return TRUE;
}

// CDlgPopup overrides

void CPopupList::InitUI(CRect rcClient)
{
    CDlgPopup::InitUI(rcClient);
}

int CPopupList::IndentOfText() const
{
    // Icon items indent their text past the icon, a square 4 pixels shorter than its row: 47
    // clears the 40-pixel icon of a 44-pixel current row, 25 the 20-pixel icon of a 24-pixel row.
    return m_bNoDesc ? kIndentIcon : kIndentIconDesc;
}

void CPopupList::DrawWindowContent(CDC& dc, CRect rcClient)
{
    CRect rcInside = rcClient;
    rcInside.DeflateRect(1, 1);
    // Only the inside of a 1-pixel edge is filled and used as the clip, so the outer edge is left
    // untouched.
    dc.FillSolidRect(&rcInside, m_clrBack);
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.SetClip(Gdiplus::Rect(rcInside.left, rcInside.top, rcInside.Width(), rcInside.Height()));
    std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(m_strFont, m_nFontWidth, m_nFontStyle);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    Gdiplus::SolidBrush hover(m_clrHover);
    // Items are drawn at their list rectangles moved up by the scroll offset; whatever falls
    // outside the view is cut off by the clip.
    const int nOffset = GetScrollOffset();
    for (int i = 0; i < GetItemCount(); ++i) {
        const ListItemInfo& item = m_vecItem[i];
        CRect rc = item.rcItem;
        rc.OffsetRect(0, -nOffset);
        const int nIndent = item.pImage ? IndentOfText() : kIndentPlain;
        const int nTextWidth = rc.Width() - nIndent - 2;
        Gdiplus::SolidBrush text(item.clrText);
        if (i == m_nHoverItem)
            graphics.FillRectangle(&hover, rc.left, rc.top, rc.Width(), rc.Height());
        // Only the current item shows its description, splitting the row into halves for name and
        // description; other rows, taller neighbours included, show the name centred vertically.
        if (i == m_nHoverItem && !item.strDesc.IsEmpty()) {
            const int nHalf = rc.Height() / 2;
            graphics.DrawString(item.strName, item.strName.GetLength(), pFont.get(),
                RectF(rc.left + nIndent, rc.top + 1, nTextWidth, nHalf), &format, &text);
            Gdiplus::SolidBrush desc(item.clrDesc);
            graphics.DrawString(item.strDesc, item.strDesc.GetLength(), pFont.get(),
                RectF(rc.left + nIndent, rc.top + 1 + nHalf, nTextWidth, nHalf), &format, &desc);
        } else {
            graphics.DrawString(item.strName, item.strName.GetLength(), pFont.get(),
                RectF(rc.left + nIndent, rc.top, nTextWidth, rc.Height()), &format, &text);
        }
    }
}

void CPopupList::DrawWindowEx(CDC& dc, CRect rcClient)
{
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    CRect rcInside = rcClient;
    rcInside.DeflateRect(1, 1);
    graphics.SetClip(Gdiplus::Rect(rcInside.left, rcInside.top, rcInside.Width(), rcInside.Height()));
    const int nOffset = GetScrollOffset();
    for (int i = 0; i < GetItemCount(); ++i) {
        const ListItemInfo& item = m_vecItem[i];
        CRect rc = item.rcItem;
        rc.OffsetRect(0, -nOffset);
        if (i == m_nHoverItem && m_pCloseImage && m_sizeCloseImage.cx > 0) {
            CRect rcClose = m_rcClose;
            rcClose.OffsetRect(0, -nOffset);
            // The delete frame is chosen by m_buttonState, so the strip's first three frames give
            // the normal, hover and pressed looks.
            graphics.DrawImage(m_pCloseImage.get(), Gdiplus::Rect(rcClose.left, rcClose.top, rcClose.Width(),
                rcClose.Height()), m_buttonState * m_sizeCloseImage.cx, 0, m_sizeCloseImage.cx, m_sizeCloseImage.cy,
                Gdiplus::UnitPixel);
        }
        if (!item.pImage)
            continue;
        // Icons are scaled into a square 2 pixels inside the row's height and 1 pixel from its
        // left edge; a 44-pixel row gives a 40-pixel icon.
        const int nSide = rc.Height() - 2 * kIconInset;
        const CRect rcIcon(rc.left + 1, rc.top + kIconInset, rc.left + 1 + nSide, rc.top + kIconInset + nSide);
        graphics.DrawImage(item.pImage.get(), Gdiplus::Rect(rcIcon.left, rcIcon.top, nSide, nSide), 0, 0,
            item.sizeImage.cx, item.sizeImage.cy, Gdiplus::UnitPixel);
        // The head frame is drawn over the icon, using the strip's second frame on the current
        // item and its first elsewhere.
        if (m_pHeadImage && m_sizeHeadImage.cx > 0)
            DrawImageFrame(graphics, m_pHeadImage.get(), rcIcon, (i == m_nHoverItem) ? m_sizeHeadImage.cx : 0, 0,
                m_sizeHeadImage.cx, m_sizeHeadImage.cy, kHeadImageBorder);
    }
}

// input

BOOL CPopupList::OnPopupMouseMove(CPoint point)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    // Outside the client area the delete button returns to its normal state and the move still
    // counts as handled.
    if (!rcClient.PtInRect(point)) {
        m_buttonState = 0;
        return TRUE;
    }
    if (m_nHoverItem < 0)
        return FALSE;
    // A press on the delete button lasts until its release, wherever the mouse goes: only
    // a release on the button deletes, and a release elsewhere does nothing at all.
    if (m_buttonState == 2)
        return TRUE;
    // Points are moved into list coordinates by adding the scroll offset, undoing the shift used
    // when drawing.
    const CPoint pt(point.x, point.y + GetScrollOffset());
    for (int i = 0; i < GetItemCount(); ++i) {
        if (!m_vecItem[i].rcItem.PtInRect(pt))
            continue;
        if (i != m_nHoverItem) {
            m_nHoverItem = i;
            // A new current item changes row heights, so the layout and the delete rectangle are
            // rebuilt at once.
            SetItemPosition();
        }
        // The button is hovered only when a delete image has been set; over no item the loop finds
        // nothing and the state stays as it was.
        m_buttonState = (m_pCloseImage && m_rcClose.PtInRect(pt)) ? 1 : 0;
        break;
    }
    return TRUE;
}

BOOL CPopupList::OnPopupLButtonDown(CPoint point)
{
    const CPoint pt(point.x, point.y + GetScrollOffset());
    // A press counts on the delete button only after a mouse move has marked it hovered; any other
    // press is left to the popup by returning FALSE.
    if (m_buttonState == 1 && m_rcClose.PtInRect(pt)) {
        m_buttonState = 2;
        return TRUE;
    }
    return FALSE;
}

BOOL CPopupList::OnPopupLButtonDblClk(CPoint point)
{
    return OnPopupLButtonDown(point);
}

BOOL CPopupList::OnPopupLButtonUp(CPoint point)
{
    const CPoint pt(point.x, point.y + GetScrollOffset());
    if (m_buttonState == 2) {
        m_buttonState = 0;
        if (m_rcClose.PtInRect(pt) && m_nHoverItem >= 0)
            ReportCurrent(DuiKit::kNotifyListDelete);
        return TRUE;
    }
    const ListItemInfo* pItem = GetItemInfo(m_nHoverItem);
    // Otherwise a release inside the current item chooses it.
    if (pItem && pItem->rcItem.PtInRect(pt)) {
        ReportCurrent(DuiKit::kNotifyListChoose);
        return TRUE;
    }
    return FALSE;
}

BOOL CPopupList::OnPopupKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    switch (nChar) {
    case VK_UP:
        // Up from the first item, or with no items, closes the popup instead of moving.
        if (m_nHoverItem <= 0)
            OnCloseWindow();
        else
            MoveCurrent(m_nHoverItem - 1);
        return TRUE;
    case VK_DOWN:
        // Down stops at the last item.
        if (m_nHoverItem < GetItemCount() - 1)
            MoveCurrent(m_nHoverItem + 1);
        return TRUE;
    case VK_RETURN:
        // Return reports the current index, which is -1 on an empty list.
        ReportCurrent(DuiKit::kNotifyListChoose);
        return TRUE;
    default:
        return FALSE;
    }
}

void CPopupList::MoveCurrent(int nItem)
{
    m_nHoverItem = nItem;
    // The layout is rebuilt before KeepCurrentInView, which reads the new item rectangles and
    // total height.
    SetItemPosition();
    KeepCurrentInView();
    InvalidateRect(nullptr);
}

void CPopupList::ReportCurrent(UINT uCode)
{
    // The parent gets the notification code, this popup's message ID and the item index as LPARAM.
    SendMessageToParent(uCode, m_uMessageID, static_cast<LPARAM>(m_nHoverItem));
}

BOOL CPopupList::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (!IsScrollShown())
        return CDlgPopup::OnMouseWheel(nFlags, zDelta, pt);
    const int nRange = std::max(0, m_pScroll->GetScrollMaxRange());
    // The wheel delta is taken straight off the scroll position and clamped to the range. One
    // standard notch of 120 moves position 150 to 30, which with range 300 and 200 hidden pixels
    // scrolls the view up by 80 pixels.
    const int nPos = std::max(0, std::min(m_pScroll->GetScrollCurrentPos() - zDelta, nRange));
    m_pScroll->SetScrollCurrentPos(nPos);
    m_pScroll->UpdateControl(TRUE);
    InvalidateRect(nullptr);
    return TRUE;
}
