/*
 * Draws an edit box itself (frame strip, back fill, left, right and side images, and the text or
 * its hint) and opens a native edit window over the text area only while the box has focus. The
 * native window's text is copied back into m_strTitle whenever the window hides or is destroyed,
 * so drawing and GetEditText see what was typed. DuiSideStates tracks the hover, pressed and
 * active states of the body and the small side image, and the mouse handlers turn its results into
 * repaints and part notifications. Changing the rectangle or the font, or disabling the box,
 * destroys the native window so that the next showing recreates it with the current settings.
 */
#include "framework/controls/CDuiEdit.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CAuctionEdit.h"
#include "framework/controls/CColorEdit.h"
#include "framework/controls/DuiControlImage.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDraw.h"
#include "platform/CEdit.h"

namespace {

using States = DuiSideStates;
// This is passed to DrawImageFrame as the frame border of the strip image.
const int kFrameBorder = 4;
const int kBackInset = 2;
const int kLeftImageX = 4;
const int kRightImageGap = 10;
const int kSmallImageGap = 2;
const int kTextTopShift = 2;
// A single-line native edit is placed as if it were this high, centred in the control.
const int kSingleLineHeight = 24;
const int kLargeFont = 12;
const int kStripFrames = 4;
const Gdiplus::ARGB kDefaultText = 0xFF000000;
const WCHAR kPasswordChar = L'*';

// The alpha channel is dropped because GDI colors carry none.
COLORREF RgbOf(const Gdiplus::Color& clr)
{
    return RGB(clr.GetR(), clr.GetG(), clr.GetB());
}

} // namespace

// construction

CDuiEdit::CDuiEdit(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_bTabStop = TRUE;
    m_strTitle.Empty();
    m_rc.SetRectEmpty();
    // The background strip holds four state frames.
    SetImageCount(kStripFrames);
}

CDuiEdit::~CDuiEdit()
{
    // The native window goes first because it was given m_fontTemp through WM_SETFONT.
    DestroyEditWnd();
    m_fontTemp.DeleteObject();
}

// CDuiObject overrides

BOOL CDuiEdit::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"edit") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiEdit::GetClassName()
{
    return L"edit";
}

HRESULT CDuiEdit::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    // Each boolean attribute maps to its member and is parsed with ParseBool; a match returns
    // S_FALSE.
    const struct { LPCTSTR lpszName; BOOL CDuiEdit::*pFlag; } flags[] = {
        { L"password", &CDuiEdit::m_bPassWord }, { L"multiline", &CDuiEdit::m_bMultiLine },
        { L"wantreturn", &CDuiEdit::m_bWantReturn }, { L"autohscroll", &CDuiEdit::m_bAutoHScroll },
        { L"autovscroll", &CDuiEdit::m_bAutoVScroll }, { L"hscroll", &CDuiEdit::m_bHScroll },
        { L"vscroll", &CDuiEdit::m_bVScroll }, { L"number", &CDuiEdit::m_bNumber },
        { L"readonly", &CDuiEdit::m_bReadOnly },
    };
    for (const auto& flag : flags) {
        if (strName == flag.lpszName) {
            this->*flag.pFlag = ParseBool(strValue);
            return S_FALSE;
        }
    }
    if (strName == L"maxchar") {
        m_nMaxChar = _wtoi(strValue);
        return S_FALSE;
    }
    if (strName == L"left-image")
        return m_imageLeft.LoadAttribute(strValue, m_nImageEcm, bLoading);
    if (strName == L"right-image")
        return m_imageRight.LoadAttribute(strValue, m_nImageEcm, bLoading);
    if (strName == L"small-image") {
        const HRESULT hrSmall = m_imageSmall.LoadAttribute(strValue, m_nImageEcm, bLoading);
        // Only a strip of four frames makes a side button that takes clicks.
        m_bSmallImageStrip = m_imageSmall.IsStrip();
        return hrSmall;
    }
    if (strName == L"crtext") {
        ParseColor(m_clrText, strValue, m_clrText);
        return S_FALSE;
    }
    if (strName == L"crtip") {
        ParseColor(m_clrTooltip, strValue, m_clrTooltip);
        return S_FALSE;
    }
    // An empty value fails. Otherwise the fill is switched on, which also makes NewEditWnd pick a
    // color edit.
    if (strName == L"crback") {
        if (strValue.IsEmpty())
            return E_FAIL;
        ParseColor(m_clrBack, strValue, m_clrBack);
        m_bBack = TRUE;
        return LoadingResult(bLoading);
    }
    if (strName == L"editalign" || strName == L"editauction") {
        ParseDuiString(strValue);
        (strName == L"editalign" ? m_strEditAlign : m_strEditAuction) = strValue;
        return S_FALSE;
    }
    return E_FAIL;
}

// attributes

CString CDuiEdit::GetEditText()
{
    // Text typed into an open native window is copied in first.
    CopyEditText();
    return m_strTitle;
}

CRect CDuiEdit::GetSmallImageRect() const
{
    // The side image is placed at the right, kSmallImageGap from the edge.
    return m_imageSmall.PlaceAt(m_rc, m_imageSmall.RightX(m_rc, kSmallImageGap));
}

// drawing

void CDuiEdit::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    if (m_rc.IsRectEmpty())
        return;
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    if (m_pImage) {
        // The frame comes from the button state and the picture count, and its source x is the
        // frame times the frame width; for example, frame 2 of 40-pixel frames starts at x 80.
        const int nFrame = DuiSideImage::FrameOf(m_buttonState, m_nImagePicCount);
        DrawImageFrame(graphics, m_pImage, m_rc, nFrame * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy,
            kFrameBorder);
    }
    if (m_bBack) {
        Gdiplus::SolidBrush brushBack(m_clrBack);
        graphics.FillRectangle(&brushBack, m_rc.left + kBackInset, m_rc.top + kBackInset,
            m_rc.Width() - 2 * kBackInset, m_rc.Height() - 2 * kBackInset);
    }
    m_imageLeft.Draw(graphics, m_rc, m_rc.left + kLeftImageX, m_enButtonState);
    m_imageRight.Draw(graphics, m_rc, m_imageRight.RightX(m_rc, kRightImageGap), m_enButtonState);
    m_imageSmall.Draw(graphics, m_rc, m_imageSmall.RightX(m_rc, kSmallImageGap), m_enButtonState);
    DrawText(graphics);
}

void CDuiEdit::DrawText(Gdiplus::Graphics& graphics)
{
    CString strText;
    Gdiplus::Color clrText = m_clrText;
    // An empty box shows its tooltip as a hint, in the tooltip color.
    if (m_strTitle.IsEmpty()) {
        strText = GetTooltip();
        clrText = m_clrTooltip;
    } else {
        // A password field shows one mark per character, never the text itself.
        strText = m_bPassWord ? CString(kPasswordChar, m_strTitle.GetLength()) : m_strTitle;
    }
    if (strText.IsEmpty())
        return;

    std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    if (m_strEditAlign == L"center")
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
    else if (m_strEditAlign == L"right")
        format.SetAlignment(Gdiplus::StringAlignmentFar);
    else
        format.SetAlignment(Gdiplus::StringAlignmentNear);
    // Multiline text wraps from the top. A single line is centred vertically without wrapping, and
    // trailing spaces count in its measure.
    if (m_bMultiLine) {
        format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    } else {
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
    // The layout starts 2 pixels lower and is 2 pixels shorter than the text area.
    const Gdiplus::RectF rcLayout(static_cast<Gdiplus::REAL>(m_rcText.left),
        static_cast<Gdiplus::REAL>(m_rcText.top + kTextTopShift), static_cast<Gdiplus::REAL>(m_rcText.Width()),
        static_cast<Gdiplus::REAL>(m_rcText.Height() - kTextTopShift));
    Gdiplus::SolidBrush brush(clrText);
    graphics.DrawString(strText.GetString(), strText.GetLength(), pFont.get(), rcLayout, &format, &brush);
}

// the native edit

void CDuiEdit::CreateEditFont()
{
    if (m_fontTemp.GetSafeHandle())
        return;
    // The font width acts as the point size. For example, 12 gives a height of 18, while 14 gives
    // 21 minus 2, which is 19.
    int nHeight = m_nFontWidth * 18 / 12;
    if (m_nFontWidth > kLargeFont)
        nHeight -= 2;
    // The texts are Traditional Chinese: the character set must carry those glyphs.
    m_fontTemp.CreateFont(nHeight, 0, 0, 0, (m_fontStyle & 1) ? FW_BOLD : FW_NORMAL, (m_fontStyle & 2) ? 1 : 0,
        (m_fontStyle & 4) ? 1 : 0, (m_fontStyle & 8) ? 1 : 0, CHINESEBIG5_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, m_strFont.GetString());
}

CRect CDuiEdit::EditWndRect()
{
    // For a single line, a 30-pixel control puts the top 3 pixels below the text area, and one
    // pixel higher when the font is above 12.
    CRect rc = m_rcText;
    if (m_bMultiLine)
        rc.top = m_rcText.top + 2;
    else
        rc.top = m_rcText.top + (m_rc.Height() - kSingleLineHeight) / 2 - (m_nFontWidth > kLargeFont ? 1 : 0);
    // Inside a scrolled container the text area is in content coordinates; the native
    // window lives in the window's.
    CDuiObject* pParent = GetParent();
    if (pParent && pParent->IsClass(L"control")) {
        CPoint pt = rc.TopLeft();
        static_cast<CControlBase*>(pParent)->AdjustPointForScroll(&pt);
        // The rectangle moves opposite to the shift that AdjustPointForScroll gives its corner.
        rc.OffsetRect(-(pt.x - rc.left), -(pt.y - rc.top));
    }
    return rc;
}

DWORD CDuiEdit::EditWndStyle() const
{
    DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (m_bMultiLine)
        dwStyle |= ES_MULTILINE;
    if (m_bWantReturn)
        dwStyle |= ES_WANTRETURN;
    if (m_bAutoHScroll)
        dwStyle |= ES_AUTOHSCROLL;
    if (m_bAutoVScroll)
        dwStyle |= ES_AUTOVSCROLL;
    if (m_bNumber)
        dwStyle |= ES_NUMBER;
    // A real password field: the system then refuses its text to other processes.
    if (m_bPassWord)
        dwStyle |= ES_PASSWORD;
    if (m_strEditAlign == L"center")
        dwStyle |= ES_CENTER;
    else if (m_strEditAlign == L"right")
        dwStyle |= ES_RIGHT;
    return dwStyle;
}

CEdit* CDuiEdit::NewEditWnd()
{
    const COLORREF crBack = RgbOf(m_clrBack);
    const COLORREF crText = RgbOf(m_clrText);
    // A back color with zero alpha asks the native edit to draw transparently.
    const BOOL bTransparent = (m_clrBack.GetA() == 0);
    // A number field always gets the filtering edit, so that pasted text is filtered too.
    if (!m_strEditAuction.IsEmpty() || m_bNumber)
        return new CAuctionEdit(crBack, crText, bTransparent, m_strEditAuction);
    // A color edit is used when a fill is set or the text color differs from kDefaultText;
    // otherwise the plain edit is used.
    if (m_bBack || m_clrText.GetValue() != kDefaultText)
        return new CColorEdit(crBack, crText, bTransparent);
    return new CEdit;
}

void CDuiEdit::ShowEditWnd()
{
    // Under a disabled container no window opens to take what is typed.
    if (m_bReadOnly || !IsControlEnabled())
        return;
    if (!m_pEdit) {
        TestMainThread();
        if (!::IsWindow(m_hWnd))
            return;
        // If Create fails, the unique_ptr frees the edit and m_pEdit stays null, so the next focus
        // tries again.
        std::unique_ptr<CEdit> pEdit(NewEditWnd());
        if (!pEdit->Create(EditWndStyle(), EditWndRect(), CWnd::FromHandle(m_hWnd), m_uID))
            return;
        m_pEdit = std::move(pEdit);
        // The keyboard belongs in the edit's own window while it shows (CInputRouter).
        m_hNativeWnd = m_pEdit->GetSafeHwnd();
        // The font is made once and reused until SetFont deletes it.
        CreateEditFont();
        m_pEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_fontTemp.GetSafeHandle()), TRUE);
        m_pEdit->SetWindowText(m_strTitle);
        if (m_bPassWord)
            m_pEdit->SetPasswordChar(kPasswordChar);
        if (m_nMaxChar > 0)
            m_pEdit->LimitText(m_nMaxChar);
        // Selecting from the text's length places the caret after the last character.
        m_pEdit->SetSel(m_strTitle.GetLength(), -1);
    } else {
        // An existing window is moved only when its rectangle, in client coordinates, differs from
        // the computed one.
        m_pEdit->ShowWindow(SW_SHOWNORMAL);
        const CRect rc = EditWndRect();
        CRect rcWindow;
        m_pEdit->GetWindowRect(&rcWindow);
        CWnd::FromHandle(m_hWnd)->ScreenToClient(&rcWindow);
        if (rcWindow != rc)
            m_pEdit->MoveWindow(&rc, TRUE);
    }
    ::ShowScrollBar(m_pEdit->GetSafeHwnd(), SB_VERT, m_bVScroll);
    ::ShowScrollBar(m_pEdit->GetSafeHwnd(), SB_HORZ, m_bHScroll);
    // The window is enabled, made writable and focused on every showing.
    m_pEdit->EnableWindow(TRUE);
    m_pEdit->SetReadOnly(FALSE);
    m_pEdit->SetFocus();
}

void CDuiEdit::CopyEditText()
{
    if (m_pEdit && m_pEdit->IsWindow())
        m_pEdit->GetWindowText(m_strTitle);
}

void CDuiEdit::HideEditWnd()
{
    if (!m_pEdit)
        return;
    CopyEditText();
    // A window that is already hidden needs no repaint.
    if (!m_pEdit->IsWindow() || !(m_pEdit->GetStyle() & WS_VISIBLE))
        return;
    m_pEdit->ShowWindow(SW_HIDE);
    // The window's picture under the native edit is still the one drawn before the typing
    // (an empty edit's hint); the text area is composed anew with the text now copied.
    UpdateControl();
}

void CDuiEdit::DestroyEditWnd()
{
    if (!m_pEdit)
        return;
    CopyEditText();
    // The handle is cleared before the window is destroyed, so no keyboard routing reaches a dying
    // window.
    m_hNativeWnd = nullptr;
    if (m_pEdit->IsWindow())
        m_pEdit->DestroyWindow();
    m_pEdit.reset();
}

// overridables: geometry and state

BOOL CDuiEdit::HitTestSmallImage(CPoint point)
{
    return m_sideStates.IsHoverChangeDue(GetSmallImageRect().PtInRect(point));
}

void CDuiEdit::SetControlRect(CRect rc)
{
    const CRect rcOld = m_rc;
    m_rc = rc;
    // The text area lies between the left image and the side image.
    m_rcText = DuiSideImage::TextArea(rc, m_imageLeft, m_imageSmall);
    // The next showing creates the native edit at the new place.
    if (rc != rcOld)
        DestroyEditWnd();
}

// Hidden, the edit hides its own window with it (the text kept); shown, the window opens
// again only when the edit takes the focus.
void CDuiEdit::SetControlVisible(BOOL bIsVisible)
{
    m_bIsVisible = bIsVisible;
    // This checks IsControlVisible rather than the flag just set.
    if (!IsControlVisible())
        HideEditWnd();
}

void CDuiEdit::SetControlWndVisible(BOOL bIsVisible)
{
    if (bIsVisible)
        ShowEditWnd();
    else
        HideEditWnd();
}

BOOL CDuiEdit::SetStates(int nSideState, int nFrameState)
{
    // This returns whether either state changed.
    return m_sideStates.Set(nSideState, nFrameState);
}

void CDuiEdit::SetControlDisable(BOOL bIsDisable)
{
    if (m_bIsDisable == bIsDisable)
        return;
    m_bIsDisable = bIsDisable;
    m_sideStates.SetResting(bIsDisable, m_bIsActive);
    if (bIsDisable)
        DestroyEditWnd();
    InvalidateRect(&m_rc, TRUE);
}

BOOL CDuiEdit::OnFocus(BOOL bFocus)
{
    CControlBaseFont::OnFocus(bFocus);
    m_bIsActive = bFocus ? TRUE : FALSE;
    // The native window is shown or hidden on each focus change; only a state change repaints.
    const BOOL bChanged = m_sideStates.SetResting(FALSE, m_bIsActive);
    if (bFocus)
        ShowEditWnd();
    else
        HideEditWnd();
    if (!bChanged)
        return FALSE;
    InvalidateRect(&m_rc, TRUE);
    return TRUE;
}

// overridables: input

BOOL CDuiEdit::OnControlMouseMove(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    BOOL bLeftButton = FALSE;
    const BOOL bChanged = m_sideStates.Move(m_rc.PtInRect(point), GetSmallImageRect().PtInRect(point), &bLeftButton);
    if (bChanged)
        UpdateControl();
    // Move reports a left-button release over the side part, which is passed on as a release
    // notification.
    if (bLeftButton)
        SendMessage(DuiKit::kNotifyEditMouse, States::kPartButton, States::kReleased);
    return bChanged;
}

BOOL CDuiEdit::OnControlLButtonDown(UINT /*nFlags*/, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    // A press outside resets both states to normal.
    if (!m_rc.PtInRect(point)) {
        const BOOL bChanged = SetStates(States::kNormal, States::kNormal);
        if (bChanged)
            UpdateControl();
        return bChanged;
    }
    // A press on the body leaves the active state, shows hover with the frame state kept, and
    // opens the native edit.
    if (!GetSmallImageRect().PtInRect(point)) {
        BOOL bChanged = FALSE;
        if (m_bIsActive) {
            m_bIsActive = FALSE;
            bChanged = SetStates(States::kHover, m_buttonState);
        }
        ShowEditWnd();
        if (bChanged)
            UpdateControl();
        SendMessage(DuiKit::kNotifyPart, States::kPartElsewhere, States::kPressed);
        return bChanged;
    }
    // A side button of square frames takes no clicks.
    if (!m_bSmallImageStrip)
        return FALSE;
    // A press on the side button toggles the active flag and hides the native edit so the typed
    // text is copied back.
    m_bSmallDown = TRUE;
    m_bIsActive = !m_bIsActive;
    const BOOL bChanged = m_sideStates.PressButton(m_bIsActive);
    HideEditWnd();
    if (bChanged)
        UpdateControl();
    SendMessage(DuiKit::kNotifyPart, States::kPartButton, States::kPressed);
    return bChanged;
}

BOOL CDuiEdit::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    // This is cleared even while disabled, so no side press stays latched.
    m_bSmallDown = FALSE;
    if (m_bIsDisable)
        return FALSE;
    WPARAM wPart = 0;
    // Release names the part to notify, and 0 means none.
    const BOOL bChanged = m_sideStates.Release(m_rc.PtInRect(point), GetSmallImageRect().PtInRect(point),
        m_bSmallImageStrip, m_bIsActive, &wPart);
    if (bChanged)
        UpdateControl();
    if (wPart != 0)
        SendMessage(DuiKit::kNotifyPart, wPart, States::kReleased);
    return bChanged;
}

BOOL CDuiEdit::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nFlags)
{
    if (nChar != VK_RETURN)
        return FALSE;
    // Enter is passed on to the native window. The key counts as handled only when the box wants
    // returns.
    if (m_pEdit && m_pEdit->IsWindow())
        m_pEdit->SendMessage(WM_CHAR, VK_RETURN, nFlags);
    return m_bWantReturn;
}

LRESULT CDuiEdit::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return CControlBaseFont::OnControlMessage(uID, uMsg, wParam, lParam);
}

// overridables: text and font

void CDuiEdit::SetTitle(CString strTitle)
{
    // An open native window gets the new text with the caret at the end.
    m_strTitle = strTitle;
    if (!m_pEdit || !m_pEdit->IsWindow())
        return;
    m_pEdit->SetWindowText(strTitle);
    m_pEdit->SetSel(strTitle.GetLength(), -1);
}

void CDuiEdit::SetFont(CString strFont, int nFontWidth, int nFontStyle)
{
    // Deleting the font makes CreateEditFont, which returns early while a font exists, build one
    // from the new settings.
    DestroyEditWnd();
    m_fontTemp.DeleteObject();
    CControlBaseFont::SetFont(strFont, nFontWidth, nFontStyle);
}
