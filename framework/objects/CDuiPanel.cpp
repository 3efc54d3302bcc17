/*
 * Implements the "div" container control. The vertical and horizontal scroll bars are its first
 * two children, and the controls loaded from XML follow them. When its virtual height or width
 * exceeds its rectangle and scrolling is on, it composes the visible part of that virtual area in
 * an off-screen buffer shifted by the scroll offsets. It maps window points to virtual ones in
 * AdjustPointForScroll and maps child rectangles back in OnControlUpdate. An optional plug-in
 * object, with the module it came from, takes drawing, input and state calls. SplitToTabs replaces
 * the content with a file's root or with a tab layout built in memory.
 */
#include "framework/objects/CDuiPanel.h"
#include <cwchar>
#include "framework/objects/CChildInputRouter.h"
#include "framework/objects/IDuiPanelPlugin.h"
#include "framework/objects/CDuiScrollHorizontal.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlBuilder.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/DuiDefines.h"
#include <algorithm>

// Compared by SplitToTabs with the class name of the first child panel's handler, over
// kSplitTabClassChars characters.
const wchar_t CDuiPanel::kSplitTabHandlerClass[] = L"class CDuiHandlerSplitTab";

namespace {

const WCHAR kSkinPrefix[] = L"skin:";
// Used as the tab title when the loaded root has no title attribute, and for the outer div and the
// page in tab mode.
const WCHAR kDefaultTabTitle[] = L"分頁";
// The length of kSplitTabHandlerClass without its terminator: "class " (6) plus
// "CDuiHandlerSplitTab" (19). The wcsncmp in SplitToTabs is therefore a prefix test, and any class
// name that begins with the constant matches.
const size_t kSplitTabClassChars = 25;
// The constructor pushes the vertical bar at index 0 and the horizontal one at index 1.
// RemoveContent, DrawScrolled and PressedChild count on that order.
const size_t kFirstContentChild = 2;    // after the two scroll bars

bool IsScrollBar(CControlBase* pControl)
{
    // Confirms by id that an entry at one of the first two indexes really is a bar before it is
    // treated as one.
    const UINT uID = pControl->GetID();
    return uID == DuiKit::kIdScrollVertical || uID == DuiKit::kIdScrollHorizontal;
}

} // namespace

// construction

CDuiPanel::CDuiPanel(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    // Both bars exist before any attribute is read. Their real rectangles come from
    // SetControlRect, which lays them along the right and bottom edges, m_nScrollWidth thick.
    m_pScrollV = new CDuiScrollVertical(hWnd, this, DuiKit::kIdScrollVertical, CRect(-8, 0, 0, 0), TRUE);
    m_pScrollH = new CDuiScrollHorizontal(hWnd, this, DuiKit::kIdScrollHorizontal, CRect(0, -m_nScrollWidth, 0, 0),
        TRUE);
    GetControls().push_back(m_pScrollV);
    GetControls().push_back(m_pScrollH);
}

// The plug-in is released before its module is freed, since its Release code lives in that module.
CDuiPanel::~CDuiPanel()
{
    if (m_pPlugin)
        m_pPlugin->Release();
    if (m_hPluginModule)
        ::FreeLibrary(m_hPluginModule);
    // The panel owns its handler; DuiSystem deletes it on removal.
    RemoveOwnHandler();
}

// CDuiObject overrides

BOOL CDuiPanel::IsClass(LPCTSTR lpszName)
{
    // GetClassName also answers "div", which is how SplitToTabs recognises a nested panel among
    // the children.
    if (lpszName && wcscmp(lpszName, L"div") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiPanel::GetClassName()
{
    return L"div";
}

LRESULT CDuiPanel::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A child's notification arrives here with the child's own id (CControlNotifier::Send), and
    // OnControlMessage hands it back to that child.
    return OnControlMessage(uID, uMsg, wParam, lParam);
}

// A child changed: it and the children drawn over it render anew, and the panel repaints
// in the window's coordinates (a scrolled child's rectangle is in the virtual area).
LRESULT CDuiPanel::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    if (!pControl)
        return 0;
    if (bUpdate)
        pControl->SetUpdate(FALSE, 0);
    // Each later child is judged shown by its own flag: a panel of many children is not
    // walked up to the window once for each.
    CRect rcInvalid = rcUpdate;
    if (m_bInit)
        rcInvalid = m_children.RenewDrawnAfter(pControl, rcUpdate, 0, TRUE);
    // Converts from virtual to window coordinates, the inverse of AdjustPointForScroll. For
    // example, a child at virtual y 300 with a virtual top of 200 is repainted at y 100.
    rcInvalid.OffsetRect(-GetVirtualLeft(), -GetVirtualTop());
    rcInvalid.UnionRect(&rcInvalid, &m_rc);
    // A child placing itself as it loads would otherwise cost a round to the window for
    // each of its attributes.
    if (m_bGatherInvalid) {
        // The gathered rectangle is invalidated once, by the outermost GatherInvalidWhileLoading
        // when it is destroyed.
        m_rcGathered.UnionRect(&m_rcGathered, &rcInvalid);
        return 0;
    }
    InvalidateRect(&rcInvalid, TRUE);
    return 0;
}

HRESULT CDuiPanel::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    // Any success from the base (S_OK or S_FALSE) means the base took the name. Only E_FAIL falls
    // through to the panel's own attributes.
    if (SUCCEEDED(hr))
        return hr;

    if (strName == L"img-scroll")
        return OnAttributeScrollImage(m_pScrollV, strValue, bLoading);
    if (strName == L"img-scrollh")
        return OnAttributeScrollImage(m_pScrollH, strValue, bLoading);
    if (strName == L"xml") {
        if (strValue.IsEmpty())
            return E_FAIL;
        DuiXmlDoc xmlDoc;
        // The file's root div is loaded into this same panel, so its attributes and children are
        // added to those already there. Nothing is logged, and a missing file or root still
        // reports the attribute as taken.
        if (DuiSystem::Instance()->LoadXmlFile(xmlDoc, strValue))
            LoadRoot(xmlDoc.child(L"div"), strValue, FALSE);
        return LoadingResult(bLoading);
    }
    if (strName == L"handler") {
        if (strValue.IsEmpty())
            return E_FAIL;
        // Without a parent dialog no handler is created, yet the attribute counts as taken.
        if (CDlgBase* pDialog = GetParentDialog(TRUE))
            pDialog->CreatePanelHandler(this, strValue);
        return LoadingResult(bLoading);
    }
    // Load applies all of these before LoadChildren, so SetControlRect already knows the virtual
    // size and bar width when it lays out the bars and m_rc2.
    if (strName == L"scroll-width")
        m_nScrollWidth = ::StrToIntW(strValue);
    else if (strName == L"scroll")
        m_bEnableScroll = ::StrToIntW(strValue) != 0;
    else if (strName == L"swap")
        m_bSplitToTabs = ParseBool(strValue);
    else if (strName == L"virtual-height")
        m_nVirtualHeight = ::StrToIntW(strValue);
    else if (strName == L"virtual-width")
        m_nVirtualWidth = ::StrToIntW(strValue);
    else
        return E_FAIL;
    // These simple values answer S_FALSE whether or not the panel is loading, unlike the
    // attributes above, which use LoadingResult.
    return S_FALSE;
}

HRESULT CDuiPanel::OnAttributeScrollImage(CControlBaseFont* pBar, const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strImage = strValue;
    // A "skin:" value is first resolved through the skin table. An empty result rejects the
    // attribute.
    if (strImage.Find(kSkinPrefix) == 0) {
        strImage = DuiSystem::Instance()->GetSkin(strImage);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    BOOL bLoaded = FALSE;
    // A value with a dot is taken as a file name, and anything else as a numeric resource id. For
    // example, "205" tries resource 205 as PNG, then as BMP.
    if (strImage.Find(L'.') >= 0) {
        bLoaded = pBar->SetImage(strImage);
    } else {
        const UINT nResourceID = static_cast<UINT>(_wtoi(strImage));
        // The || stops at the first success, so BMP is tried only when PNG fails.
        bLoaded = pBar->SetImage(nResourceID, L"PNG") || pBar->SetImage(nResourceID, L"BMP");
    }
    return bLoaded ? LoadingResult(bLoading) : E_FAIL;
}

// "pos" applies where it stands; the handler comes last, when the children are there.
BOOL CDuiPanel::Load(DuiXmlRef pXmlElem)
{
    CString strHandler;
    bool bHandler = false;
    for (DuiXmlRef attr = pXmlElem.first_attribute(); attr; attr = attr.next_attribute()) {
        const CString strName = attr.name();
        if (strName == L"handler") {
            strHandler = attr.value();
            bHandler = true;
            continue;
        }
        // Unlike CDuiObject::Load, "pos" is not held back here: every attribute except the handler
        // applies in document order.
        SetAttribute(strName, CString(attr.value()), TRUE);
    }
    // Children load after all the panel's own attributes, so each child is placed against the
    // final virtual area.
    LoadChildren(m_rc, pXmlElem);
    if (bHandler)
        SetAttribute(L"handler", strHandler, TRUE);
    OnInit();
    return TRUE;
}

// plug-in objects

void CDuiPanel::SetPlugin(IDuiPanelPlugin* pPlugin, HMODULE hModule)
{
    // The old plug-in is released before its module may be freed. The module is kept when the new
    // plug-in comes from the same one.
    if (m_pPlugin)
        m_pPlugin->Release();
    if (m_hPluginModule && m_hPluginModule != hModule)
        ::FreeLibrary(m_hPluginModule);
    m_pPlugin = pPlugin;
    m_hPluginModule = hModule;
    // The new plug-in learns the current rectangle at once, since SetControlRect is the only other
    // place that tells it.
    if (m_pPlugin)
        m_pPlugin->SetRect(m_rc);
}

// operations

BOOL CDuiPanel::LoadXmlFile(CString strFileName)
{
    DuiXmlDoc xmlDoc;
    if (!DuiSystem::Instance()->LoadXmlFile(xmlDoc, strFileName)) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed", strFileName.GetString());
        return FALSE;
    }
    // Logging is on here, unlike the "xml" attribute. The content is added to what the panel
    // already holds.
    return LoadRoot(xmlDoc.child(L"div"), strFileName, TRUE);
}

BOOL CDuiPanel::LoadRoot(DuiXmlRef root, const CString& strFileName, BOOL bLog)
{
    // The file name is recorded even when loading then fails.
    m_strXmlFile = strFileName;
    if (!root) {
        if (bLog)
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, not found div node",
                strFileName.GetString());
        return FALSE;
    }
    if (!Load(root)) {
        if (bLog)
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, load div node fail",
                strFileName.GetString());
        return FALSE;
    }
    return TRUE;
}

CControlBase* CDuiPanel::CreateControlByName(LPCTSTR lpszName)
{
    HWND hWnd = m_hWnd;
    if (!hWnd) {
        // Walks up past every ancestor that is a control. The first one that is not must be a
        // dialog or a popup to supply the window. For anything else, or no ancestor, no control is
        // created for the element.
        CDuiObject* pObject = m_pParentDuiObject;
        while (pObject && pObject->IsClass(L"control"))
            pObject = static_cast<CControlBase*>(pObject)->GetParent();
        if (!pObject)
            return nullptr;
        if (pObject->IsClass(L"dlg"))
            hWnd = static_cast<CDlgBase*>(pObject)->GetSafeHwnd();
        else if (pObject->IsClass(L"popup"))
            hWnd = static_cast<CDlgPopup*>(pObject)->GetSafeHwnd();
        else
            return nullptr;
    }
    return DuiSystem::CreateControlByName(lpszName, hWnd, this);
}

int CDuiPanel::GetVirtualTop()
{
    // Scales the bar's position to the hidden height. For example, virtual height 1000, panel
    // height 400, max range 1000 and position 300 give 600*300/1000 = 180.
    const int nMax = m_pScrollV->GetScrollMaxRange();
    // No overflow, or a range below 1, means no offset, and it also avoids dividing by zero.
    if (m_nVirtualHeight <= m_rc.Height() || nMax < 1)
        return 0;
    // The product is widened to 64 bits so that large virtual sizes times a large position cannot
    // overflow an int.
    return static_cast<int>(static_cast<long long>(m_nVirtualHeight - m_rc.Height())
        * m_pScrollV->GetScrollCurrentPos() / nMax);
}

int CDuiPanel::GetVirtualLeft()
{
    const int nMax = m_pScrollH->GetScrollMaxRange();
    if (m_nVirtualWidth <= m_rc.Width() || nMax < 1)
        return 0;
    return static_cast<int>(static_cast<long long>(m_nVirtualWidth - m_rc.Width())
        * m_pScrollH->GetScrollCurrentPos() / nMax);
}

BOOL CDuiPanel::IsScrolling() const
{
    // Drives both the buffered drawing and AdjustPointForScroll. With scrolling disabled, a
    // virtual size larger than the panel changes neither.
    return m_bEnableScroll && (m_nVirtualHeight > m_rc.Height() || m_nVirtualWidth > m_rc.Width());
}

// overridables

// Each child is placed as it loads, against the virtual area when there is one: the area
// and the bars are fixed before the first child, from all of the panel's attributes.
void CDuiPanel::LoadChildren(CRect /*rc*/, DuiXmlRef pNode)
{
    // The rectangle argument is ignored: LoadChildrenExcept always lays out against m_rc.
    LoadChildrenExcept(pNode, {});
}

void CDuiPanel::LoadChildrenExcept(DuiXmlRef pNode, std::initializer_list<LPCTSTR> ownElements)
{
    if (pNode) {
        // Recomputes m_rc2 and the bars from the attributes just read, before the first child is
        // created.
        SetControlRect(m_rc);
        // Held for the whole child load, so each child placing itself adds to one gathered
        // rectangle instead of invalidating the window.
        GatherInvalidWhileLoading gather(*this);
        m_children.LoadChildren(pNode,
            [this, ownElements](LPCTSTR lpszName) -> CControlBase* {
                for (LPCTSTR lpszOwn : ownElements) {
                    if (wcscmp(lpszName, lpszOwn) == 0)
                        return nullptr;
                }
                return CreateControlByName(lpszName);
            },
            FALSE);
        // Applied again once the children exist, because a child's attributes may have changed the
        // virtual size.
        ApplyScrollRanges();
    }
    // Set even when there was no node, so later updates take the RenewDrawnAfter path.
    m_bInit = TRUE;
}

CDuiPanel::GatherInvalidWhileLoading::GatherInvalidWhileLoading(CDuiPanel& panel)
    : m_panel(panel), m_bOuter(!panel.m_bGatherInvalid)
{
    if (m_bOuter) {
        m_panel.m_bGatherInvalid = TRUE;
        m_panel.m_rcGathered.SetRectEmpty();
    }
}

CDuiPanel::GatherInvalidWhileLoading::~GatherInvalidWhileLoading()
{
    if (!m_bOuter)
        return;
    m_panel.m_bGatherInvalid = FALSE;
    // When no child reported a change, nothing is invalidated.
    if (!m_panel.m_rcGathered.IsRectEmpty())
        m_panel.InvalidateRect(&m_panel.m_rcGathered, TRUE);
}

void CDuiPanel::ApplyScrollRanges()
{
    // Each bar is shown only when its dimension overflows, and its range is the full virtual size,
    // not the hidden part.
    m_pScrollV->SetControlVisible(m_nVirtualHeight > m_rc.Height());
    m_pScrollV->SetScrollMaxRange(m_nVirtualHeight);
    m_pScrollH->SetControlVisible(m_nVirtualWidth > m_rc.Width());
    m_pScrollH->SetScrollMaxRange(m_nVirtualWidth);
}

// CControlBase overrides

void CDuiPanel::DrawControl(CDC& dc, CRect rcUpdate)
{
    // The panel has no face of its own; only a plug-in draws here.
    if (m_pPlugin)
        m_pPlugin->DrawControl(&dc, rcUpdate);
}

namespace {

const COLORREF kDropTargetFrame = RGB(13, 143, 214);

// A split panel that a dragged function would drop into: its dialog drags a control whose
// point lies inside it.
bool IsDropTarget(CDuiPanel& panel)
{
    if (!panel.IsSplitToTabs())
        return false;
    CDlgBase* pDialog = panel.GetParentDialog(FALSE);
    // The drag point is compared with the panel's own rectangle, in the dialog's coordinates.
    return pDialog && pDialog->IsDragging() && panel.GetRect().PtInRect(pDialog->GetDragPoint());
}

// One pixel along each edge, inside the panel.
void DrawDropTargetFrame(CDC& dc, const CRect& rc)
{
    if (rc.IsRectEmpty())
        return;
    // Four one-pixel strips along the top, bottom, left and right edges; the corners are painted
    // twice.
    dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, kDropTargetFrame);
    dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, kDropTargetFrame);
    dc.FillSolidRect(rc.left, rc.top, 1, rc.Height(), kDropTargetFrame);
    dc.FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), kDropTargetFrame);
}

} // namespace

// Under a drag the panel is composed off screen like a scrolled one, and framed, so the
// user sees where the dragged function will go.
BOOL CDuiPanel::DrawSubControls(CDC& dc, CRect rcUpdate)
{
    const bool bDropTarget = IsDropTarget(*this);
    BOOL bResult = TRUE;
    // Takes the buffered path when scrolling or when it is a drop target, and the base's direct
    // drawing otherwise.
    if (IsScrolling() || bDropTarget)
        DrawScrolled(dc, rcUpdate);
    else
        bResult = CControlBaseFont::DrawSubControls(dc, rcUpdate);
    // The frame is drawn after the children so that nothing covers it.
    if (bDropTarget)
        DrawDropTargetFrame(dc, m_rc);
    return bResult;
}

// The visible part of the virtual area is composed in a buffer of the visible size whose
// origin is moved to the scroll offsets, so that the children draw at their virtual places
// and only those the view shows are drawn at all.
void CDuiPanel::DrawScrolled(CDC& dc, CRect rcUpdate)
{
    const BOOL bVertical = m_nVirtualHeight > m_rc.Height();
    const BOOL bHorizontal = m_nVirtualWidth > m_rc.Width();
    const int dy = GetVirtualTop();
    const int dx = GetVirtualLeft();
    CRect rcView = m_rc;
    // The view leaves out the strip under each bar that is in use. For example, a rectangle
    // (0,0,300,200) with virtual height 500 and width 8 gives a view of (0,0,292,200).
    if (bVertical)
        rcView.right -= m_nScrollWidth;
    if (bHorizontal)
        rcView.bottom -= m_nScrollWidth;
    const int nWidth = rcView.Width();
    const int nHeight = rcView.Height();
    CRect rcDraw;
    // An empty view, or an update that misses it, skips composition, but the bars below are still
    // drawn.
    if (nWidth > 0 && nHeight > 0 && rcDraw.IntersectRect(&rcUpdate, &rcView)) {
        DuiControlRareState& view = RareState();
        // The buffer lives in the rare state across paints and is rebuilt only when the view's
        // size changes.
        if (!view.memDC2.GetSafeHdc() || view.sizeMemDC2 != CSize(nWidth, nHeight)) {
            ReleaseMemDC(view.memDC2, view.memBitmap2, view.hOldMemBitmap2);
            view.sizeMemDC2 = CSize(nWidth, nHeight);
            if (view.memDC2.CreateCompatibleDC(&dc) && view.memBitmap2.CreateCompatibleBitmap(&dc, nWidth, nHeight))
                view.hOldMemBitmap2 = ::SelectObject(view.memDC2.GetSafeHdc(), view.memBitmap2.GetSafeHandle());
        }
        HDC hMemDC = view.memDC2.GetSafeHdc();
        // Drawing is skipped when no bitmap could be selected into the buffer.
        if (hMemDC && view.hOldMemBitmap2) {
            // With the buffer's origin at the scroll offsets, a child at virtual y 180 with dy 180
            // and a view top of 0 lands on the buffer's first row.
            const CPoint ptOrigin(rcView.left + dx, rcView.top + dy);
            ::SetWindowOrgEx(hMemDC, ptOrigin.x, ptOrigin.y, nullptr);
            // Copies what lies under the panel into the buffer first, so that the children's
            // transparent parts show the real background.
            view.memDC2.BitBlt(ptOrigin.x, ptOrigin.y, nWidth, nHeight, &dc, rcView.left, rcView.top, SRCCOPY);
            // The update rectangle moves into virtual coordinates so it can be compared with the
            // children's rectangles.
            rcDraw.OffsetRect(dx, dy);
            // A child's face holds the background under it, which moved with the offset.
            const bool bMoved = dy != m_nVirtualTop || dx != m_nVirtualLeft;
            // Starts after the bars: they stay unscrolled and are drawn straight onto dc below,
            // over the copied content.
            for (size_t i = kFirstContentChild; i < GetControls().size(); ++i) {
                CControlBase* pChild = GetControls()[i];
                const CRect rcChild = pChild->GetRect();
                CRect rcMeet;
                if (!pChild->GetVisible() || !rcMeet.IntersectRect(&rcChild, &rcDraw))
                    continue;
                // After a scroll, each visible child's face is marked for renewal, because its
                // stored background is stale.
                if (bMoved)
                    pChild->SetUpdate(FALSE, 0);
                pChild->Draw(view.memDC2, rcDraw);
            }
            // The view is copied back from the buffer, and the origin is reset so that the kept DC
            // starts clean next time.
            dc.BitBlt(rcView.left, rcView.top, nWidth, nHeight, &view.memDC2, ptOrigin.x, ptOrigin.y, SRCCOPY);
            ::SetWindowOrgEx(hMemDC, 0, 0, nullptr);
        }
    }
    m_pScrollV->Draw(dc, rcUpdate);
    m_pScrollH->Draw(dc, rcUpdate);
    // Stored even when nothing was composed, so a skipped paint still counts as the last offset.
    m_nVirtualTop = dy;
    m_nVirtualLeft = dx;
}

void CDuiPanel::SetControlRect(CRect rc)
{
    m_rc = rc;
    if (m_bEnableScroll) {
        // m_rc2 is the whole virtual area, starting at rc's top-left and never smaller than rc.
        // For example, rc (10,20,310,220) with virtual height 500 gives (10,20,310,520). It is
        // empty when nothing overflows, and left untouched when scrolling is off.
        m_rc2 = CRect();
        if (m_nVirtualHeight > rc.Height() || m_nVirtualWidth > rc.Width()) {
            m_rc2 = rc;
            m_rc2.bottom = std::max(m_rc2.bottom, static_cast<LONG>(rc.top + m_nVirtualHeight));
            m_rc2.right = std::max(m_rc2.right, static_cast<LONG>(rc.left + m_nVirtualWidth));
        }
    }
    if (m_pPlugin)
        m_pPlugin->SetRect(rc);
    // Each bar spans the panel's full height or width, so the two overlap in the bottom-right
    // corner.
    m_pScrollV->SetControlRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
    m_pScrollH->SetControlRect(CRect(rc.left, rc.bottom - m_nScrollWidth, rc.right, rc.bottom));
    ApplyScrollRanges();
}

void CDuiPanel::SetControlVisible(BOOL bIsVisible)
{
    // Only the panel's flag, its native windows and its plug-in change; the children keep their
    // own flags.
    m_bIsVisible = bIsVisible;
    SetControlWndVisible(bIsVisible);
    if (m_pPlugin)
        m_pPlugin->SetVisible(bIsVisible);
}

void CDuiPanel::SetControlDisable(BOOL bIsDisable)
{
    m_bIsDisable = bIsDisable;
    // Every child, the two bars included, takes the same state before the native windows are
    // enabled or disabled to match.
    for (CControlBase* pChild : GetControls())
        pChild->SetControlDisable(bIsDisable);
    EnableNativeWindows();
    if (m_pPlugin)
        m_pPlugin->SetDisable(bIsDisable);
}

CControlBase* CDuiPanel::PressedChild(CPoint point, CPoint ptShifted)
{
    // The router tests content with the scrolled point, but the bars do not scroll. Each bar is
    // tested with the unshifted window point, and a bar under it wins over the content below.
    CControlBase* pPressed = CChildInputRouter(*this).TopmostPressable(point, ptShifted);
    // A scroll bar lies over the content: it takes the press at its own place.
    if (m_bEnableScroll && GetControls().size() >= kFirstContentChild) {
        for (size_t i = 0; i < kFirstContentChild; ++i) {
            CControlBase* pBar = GetControls()[i];
            if (IsScrollBar(pBar) && CChildInputRouter::TakesPress(pBar, point))
                return pBar;
        }
    }
    return pPressed;
}

// A scrolling panel holds the mouse anywhere in its virtual area, and its current child is
// whatever lies under the press now (none when nothing does).
BOOL CDuiPanel::OnLButtonDown(UINT nFlags, CPoint point)
{
    CChildInputRouter router(*this);
    // While the router is gated, the press is refused before any state changes.
    if (router.IsGated())
        return FALSE;
    const CPoint pt = router.ContentPoint(point);
    // When scrolling, a press anywhere in the virtual area counts as the panel's, not only inside
    // its visible rectangle.
    const CRect rcArea = (m_bEnableScroll && !m_rc2.IsRectEmpty()) ? m_rc2 : m_rc;
    m_bMouseDown = rcArea.PtInRect(pt);
    if (m_bMouseDown)
        m_ptLastMouseDown = pt;
    // Becomes null when nothing is under the press, so the previous child stops being current.
    m_pControl = PressedChild(point, pt);
    // The final argument tells the router whether the press falls inside the panel's own
    // rectangle.
    return router.DeliverPress(CChildInputRouter::kLeft, nFlags, point, pt, m_rc.PtInRect(pt));
}

void CDuiPanel::AdjustPointForScroll(CPoint* pPoint)
{
    // A plug-in replaces the panel's own mapping entirely.
    if (m_pPlugin) {
        m_pPlugin->AdjustPointForScroll(pPoint);
        return;
    }
    if (!pPoint || !IsScrolling())
        return;
    // Window to virtual: adds the offsets that OnControlUpdate subtracts.
    pPoint->Offset(GetVirtualLeft(), GetVirtualTop());
}

BOOL CDuiPanel::OnCheckMouseResponse(UINT nFlags, CPoint point)
{
    return m_pPlugin ? m_pPlugin->OnCheckMouseResponse(nFlags, point) : TRUE;
}

// One row per wheel event, whatever the turn.
BOOL CDuiPanel::OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines)
{
    // The plug-in hears the wheel, but the panel still scrolls its own content afterwards.
    if (m_pPlugin)
        m_pPlugin->OnScroll(bVertical, nFlags, point, nLines);
    if (!m_bEnableScroll || m_nVirtualHeight < m_rc.Height())
        return FALSE;
    // An nFlags of 1 scrolls by +1 row and any other value by -1; nLines is not used. A bar that
    // did not move means the event is consumed with nothing repainted.
    if (!m_pScrollV->ScrollRow(nFlags == 1 ? 1 : -1))
        return TRUE;
    // Repaints both the panel and the vertical bar, whose thumb has moved.
    UpdateControl(TRUE);
    m_pScrollV->UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiPanel::OnCheckMouseLeave(UINT nFlags, CPoint point)
{
    // Only a split panel tracks the mouse itself, so that a drop target can redraw as the pointer
    // crosses its edge.
    if (!m_bSplitToTabs)
        return CControlBaseFont::OnCheckMouseLeave(nFlags, point);
    const BOOL bInside = PtInRect(point);
    // Repaints only when the inside state changes, not on every move.
    if (bInside != m_bMouseInside) {
        m_bMouseInside = bInside;
        OnControlUpdate(m_rc, TRUE, this);
    }
    return TRUE;
}

BOOL CDuiPanel::IsSplitToTabs()
{
    return m_bSplitToTabs;
}

// Removes the handler and every child but the two scroll bars.
void CDuiPanel::RemoveContent()
{
    // The panel's own handler goes to the registry first, then each child's handlers as it is
    // removed.
    RemoveOwnHandler();
    // Removes from the back until only indexes 0 and 1 remain, which keeps the bars.
    while (GetControls().size() > kFirstContentChild) {
        CControlBase* pChild = GetControls().back();
        pChild->RemoveDuiHandlers();
        RemoveControl(pChild);
    }
}

// The named file is read before anything is removed: a file that cannot be loaded leaves
// the panel as it was.
BOOL CDuiPanel::SplitToTabs(CString strXmlName, CString strMode)
{
    DuiXmlDoc xmlDoc;
    if (!DuiSystem::Instance()->LoadXmlFile(xmlDoc, strXmlName)) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed", strXmlName.GetString());
        return FALSE;
    }
    DuiXmlRef root = xmlDoc.child(L"div");
    if (!root) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, not found div node",
            strXmlName.GetString());
        return FALSE;
    }
    // A panel that is not split simply replaces its content with the file's root div.
    if (!IsSplitToTabs()) {
        RemoveContent();
        return LoadRoot(root, strXmlName, TRUE);
    }

    CString strTitle = root.attribute(L"title").value();
    if (strTitle.IsEmpty())
        strTitle = kDefaultTabTitle;
    CControlBase* pFirstPanel = nullptr;
    // The first child of class "div" is taken as the tab page built by an earlier split.
    for (CControlBase* pChild : GetControls()) {
        if (wcscmp(pChild->GetClassName(), L"div") == 0) {
            pFirstPanel = pChild;
            break;
        }
    }
    CDuiHandler* pPageHandler = pFirstPanel ? pFirstPanel->GetDuiHandler() : nullptr;
    // In tab mode, when that page already has the split-tab handler, the file is passed to it and
    // the panel is not rebuilt.
    if (strMode == L"tab" && pPageHandler
        && wcsncmp(pPageHandler->GetClassName(), kSplitTabHandlerClass, kSplitTabClassChars) == 0) {
        pPageHandler->Reserved4(strXmlName);
        return TRUE;
    }

    // The new tree is built before the content is removed, and loading it nests the file through
    // the "xml" attributes it names.
    DuiXmlBuilder builder;
    BuildSplitXml(builder, strMode, strTitle, strXmlName);
    RemoveContent();
    if (!Load(builder.GetRoot())) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, load div node fail",
            strXmlName.GetString());
        return FALSE;
    }
    return TRUE;
}

void CDuiPanel::BuildSplitXml(DuiXmlBuilder& builder, const CString& strMode, const CString& strTitle,
    const CString& strXmlName)
{
    // Any mode other than "tab" wraps the file in one div titled after the file's root, whose
    // single child div loads the file through its "xml" attribute.
    if (strMode != L"tab") {
        DuiXmlBuilder::Element root = builder.Root(L"div");
        root.Set(L"title", strTitle);
        root.Append(L"div").Set(L"name", L"split.view.panel").Set(L"pos", L"0,0,-0,-0").Set(L"xml", strXmlName);
        return;
    }
    DuiXmlBuilder::Element root = builder.Root(L"div");
    root.Set(L"title", kDefaultTabTitle);
    DuiXmlBuilder::Element page = root.Append(L"div");
    // The "handler" attribute is applied after the page's children by Load, so the handler is
    // created once the tab control and button exist.
    page.Set(L"title", kDefaultTabTitle).Set(L"pos", L"0,0,-0,-0").Set(L"handler", L"DuiHandlerSplitTab");
    DuiXmlBuilder::Element tabs = page.Append(L"functabctrl");
    tabs.Set(L"name", L"split.tab.controls").Set(L"tabbtnpos", L"-15,3").Set(L"font", L"bold")
        .Set(L"item-width", L"87").Set(L"tab-height", L"24").Set(L"crtext", L"FFFFFF").Set(L"crhover", L"FFFFFF")
        .Set(L"crpush", L"FFFFFF").Set(L"animate", L"0").Set(L"pos", L"0,0,-0,-0")
        .Set(L"img-tabbtn", L"skin:IDB_TAB_ICON_CLOSE");
    DuiXmlBuilder::Element tab = tabs.Append(L"tab");
    tab.Set(L"name", L"split.tab.control.1").Set(L"image", L"skin:IDB_TAB_EDIT").Set(L"title", strTitle)
        .Set(L"pos", L"0,25,-0,-0").Set(L"active", L"true");
    tab.Append(L"rect").Set(L"pos", L"0,0,-0,-0").Set(L"color", L"5B6164");
    // This div loads the file during the same Load, inside the panel's outer invalidation guard.
    tab.Append(L"div").Set(L"pos", L"1,1,-1,-1").Set(L"xml", strXmlName);
    page.Append(L"imgbtn").Set(L"name", L"split.tab.add.btn").Set(L"pos", L"90,2,109,21").Set(L"skin", L"IDB_TAB_ADD")
        .Set(L"showfocus", L"0").Set(L"show", L"1");
}

LRESULT CDuiPanel::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The first child with the id takes the message, the bars included. When none has the id, the
    // plug-in or the base answers.
    for (CControlBase* pChild : GetControls()) {
        if (pChild->GetID() == uID)
            return pChild->OnControlMessage(uID, uMsg, wParam, lParam);
    }
    if (m_pPlugin)
        return m_pPlugin->OnControlMessage(uID, uMsg, wParam, lParam);
    return CControlBaseFont::OnControlMessage(uID, uMsg, wParam, lParam);
}

// The input and state calls a plug-in object takes; without one they do what the base does.

void CDuiPanel::SetUpdate(BOOL bUpdate, COLORREF clr)
{
    // Both the panel and its plug-in are told, unlike the input calls, which go to one or the
    // other.
    CControlBaseFont::SetUpdate(bUpdate, clr);
    if (m_pPlugin)
        m_pPlugin->SetUpdate(bUpdate, clr);
}

BOOL CDuiPanel::OnFocus(BOOL bFocus)
{
    return m_pPlugin ? m_pPlugin->OnFocus(bFocus) : CControlBaseFont::OnFocus(bFocus);
}

BOOL CDuiPanel::OnControlMouseMove(UINT nFlags, CPoint point)
{
    return m_pPlugin ? m_pPlugin->OnMouseMove(nFlags, point) : CControlBaseFont::OnControlMouseMove(nFlags, point);
}

BOOL CDuiPanel::OnControlLButtonDown(UINT nFlags, CPoint point)
{
    return m_pPlugin ? m_pPlugin->OnLButtonDown(nFlags, point) : CControlBaseFont::OnControlLButtonDown(nFlags, point);
}

BOOL CDuiPanel::OnControlLButtonUp(UINT nFlags, CPoint point)
{
    return m_pPlugin ? m_pPlugin->OnLButtonUp(nFlags, point) : CControlBaseFont::OnControlLButtonUp(nFlags, point);
}

BOOL CDuiPanel::OnControlLButtonDblClk(UINT nFlags, CPoint point)
{
    return m_pPlugin ? m_pPlugin->OnLButtonDblClk(nFlags, point)
                     : CControlBaseFont::OnControlLButtonDblClk(nFlags, point);
}

BOOL CDuiPanel::OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers)
{
    return m_pPlugin ? m_pPlugin->OnKeyDown(nChar, nRepCnt, nModifiers)
                     : CControlBaseFont::OnControlKeyDown(nChar, nRepCnt, nModifiers);
}

BOOL CDuiPanel::OnControlRButtonDown(UINT nFlags, CPoint point)
{
    return m_pPlugin ? m_pPlugin->OnRButtonDown(nFlags, point) : CControlBaseFont::OnControlRButtonDown(nFlags, point);
}

BOOL CDuiPanel::OnControlRButtonUp(UINT nFlags, CPoint point)
{
    return m_pPlugin ? m_pPlugin->OnRButtonUp(nFlags, point) : CControlBaseFont::OnControlRButtonUp(nFlags, point);
}

BOOL CDuiPanel::OnControlRButtonDblClk(UINT nFlags, CPoint point)
{
    return m_pPlugin ? m_pPlugin->OnRButtonDblClk(nFlags, point)
                     : CControlBaseFont::OnControlRButtonDblClk(nFlags, point);
}

BOOL CDuiPanel::OnControlTimer()
{
    // A plug-in's timer is called with 0 and an empty name.
    return m_pPlugin ? m_pPlugin->OnTimer(0, L"") : CControlBaseFont::OnControlTimer();
}
