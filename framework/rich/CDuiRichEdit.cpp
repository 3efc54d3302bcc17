/*
 * A text field built on windowless rich-edit text services held by a CTxtWinHost. Attributes
 * collected while loading become edit style and property bits when OnInit creates the host, which
 * then loads any file text and places the selection. Mouse, key and character input is passed on
 * through OnTxMessage, which keeps the host referenced during each call; steps that follow such a
 * call are wrapped in StaysAlive, paired with the m_pAlive flag the destructor clears, since a
 * notification may delete the control. Painting draws the background frame and side images with
 * GDI+, the text with TxDraw, then the control's own scroll bars, refreshed from the text
 * services. m_sideStates tracks the hover, press and latch states of the side images and small
 * button.
 */
#include "framework/rich/CDuiRichEdit.h"
#include "framework/DuiDefines.h"
#include "framework/controls/DuiControlImage.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/rich/CTxtWinHost.h"
#include "framework/rich/RichTextFile.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <imm.h>
#include <vector>
#include <cwchar>

namespace {

using States = DuiSideStates;
const int kFrameBorder = 4;
const int kLeftImageX = 2;
const int kSmallImageGap = 2;
const int kScrollBarWidth = 10;
// The background image is cut into this many frames, chosen by state in DrawControl.
const int kStripFrames = 4;
// Size of LOGFONTW::lfFaceName, so a face name keeps at most 31 characters plus its terminator.
const int kFaceChars = 32;
// Turned on in CreateHost, while IMF_AUTOFONT is turned off.
const DWORD kLangOptionsOn = IMF_AUTOKEYBOARD | IMF_DUALFONT;

// The rich-edit notifications the dialog window hears of; every other code stays here.
bool IsReportedNotification(DWORD dwCode)
{
    // The range test takes every code from EN_SAVECLIPBOARD to EN_DRAGDROPDONE inclusive.
    return dwCode == EN_MSGFILTER || dwCode == EN_SELCHANGE || dwCode == EN_DROPFILES || dwCode == EN_PROTECTED
        || dwCode == EN_STOPNOUNDO || (dwCode >= EN_SAVECLIPBOARD && dwCode <= EN_DRAGDROPDONE);
}

// Keys whose press the keyboard layout turns into a character: the space bar, the digits and
// letters, the number pad and the punctuation keys. Their character is left to the system's
// translation, which knows the layout, Shift, Caps Lock and Num Lock.
bool IsCharacterKey(UINT nChar)
{
    return nChar == VK_SPACE || (nChar >= '0' && nChar <= '9') || (nChar >= 'A' && nChar <= 'Z')
        || (nChar >= VK_NUMPAD0 && nChar <= VK_DIVIDE) || (nChar >= VK_OEM_1 && nChar <= VK_OEM_3)
        || (nChar >= VK_OEM_4 && nChar <= VK_OEM_8) || nChar == VK_OEM_102;
}

// Keys whose lParam gets the extended-key bit 24 in OnControlKeyDown.
bool IsExtendedKey(UINT nChar)
{
    return (nChar >= VK_PRIOR && nChar <= VK_DOWN) || nChar == VK_INSERT || nChar == VK_DELETE;
}

bool IsKeyDown(int nVirtKey)
{
    // The high bit of GetKeyState marks a key held down, which makes the SHORT negative.
    return ::GetKeyState(nVirtKey) < 0;
}

} // namespace

// construction

CDuiRichEdit::CDuiRichEdit(HWND hWnd, CDuiObject* pParent) : CDuiPanel(hWnd, pParent)
{
    m_bTabStop = TRUE;
    m_bDblClk = TRUE;
    // Sets the background strip to kStripFrames frames.
    SetImageCount(kStripFrames);
}

CDuiRichEdit::~CDuiRichEdit()
{
    *m_pAlive = false;
    if (m_pTxtWinHost) {
        CTxtWinHost* pHost = m_pTxtWinHost;
        // The member is emptied before detaching, so any call made meanwhile finds no host and
        // OnTxMessage returns S_FALSE.
        m_pTxtWinHost = nullptr;
        // The host gives its text services back when its last reference goes.
        pHost->DetachOwner();
        pHost->Release();
    }
}

// CDuiObject overrides

BOOL CDuiRichEdit::IsClass(LPCTSTR lpszName)
{
    if (lpszName && (wcscmp(lpszName, L"richedit") == 0 || wcscmp(lpszName, L"div") == 0))
        return TRUE;
    // Both "richedit" and "div" match; other names go to CControlBaseFont, not to CDuiPanel.
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiRichEdit::GetClassName()
{
    return L"richedit";
}

LPCTSTR CDuiRichEdit::GetBaseClassName()
{
    return L"div";
}

HRESULT CDuiRichEdit::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    // The panel sees each attribute first; only names it rejects reach the tables below. Names
    // handled here return S_FALSE and unknown ones E_FAIL. Most flags are read only in CreateHost,
    // so setting them once the host exists changes only the checks made later, such as wantreturn
    // in OnTxMessage and the scroll bar tests in drawing.
    const HRESULT hr = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    const struct { LPCTSTR lpszName; BOOL CDuiRichEdit::*pFlag; } flags[] = {
        { L"password", &CDuiRichEdit::m_bPassword }, { L"multiline", &CDuiRichEdit::m_bMultiLine },
        { L"wantreturn", &CDuiRichEdit::m_bWantReturn }, { L"wantctrlreturn", &CDuiRichEdit::m_bWantCtrlReturn },
        { L"hscrollbar", &CDuiRichEdit::m_bHScrollBar }, { L"vscrollbar", &CDuiRichEdit::m_bVScrollBar },
        { L"autohscroll", &CDuiRichEdit::m_bAutoHScroll }, { L"autovscroll", &CDuiRichEdit::m_bAutoVScroll },
        { L"readonly", &CDuiRichEdit::m_bReadOnly }, { L"number", &CDuiRichEdit::m_bNumber },
        { L"rich", &CDuiRichEdit::m_bRich }, { L"wordwrap", &CDuiRichEdit::m_bWordWrap },
    };
    for (const auto& flag : flags) {
        if (strName == flag.lpszName) {
            this->*flag.pFlag = ParseBool(strValue);
            return S_FALSE;
        }
    }
    const struct { LPCTSTR lpszName; int CDuiRichEdit::*pNumber; } numbers[] = {
        { L"maxchar", &CDuiRichEdit::m_nMaxChar }, { L"startchar", &CDuiRichEdit::m_nStartChar },
        { L"endchar", &CDuiRichEdit::m_nEndChar },
    };
    for (const auto& number : numbers) {
        if (strName == number.lpszName) {
            // _wtoi gives 0 for text that is not a number.
            this->*number.pNumber = _wtoi(strValue);
            return S_FALSE;
        }
    }
    if (strName == L"file") {
        ParseDuiString(strValue);
        // The path is read only in LoadFileText, during host creation.
        m_strFile = strValue;
        return S_FALSE;
    }
    if (strName == L"crtext") {
        // The current colour is passed as the value to fall back on.
        ParseColor(m_clrText, strValue, m_clrText);
        return S_FALSE;
    }
    if (strName == L"left-image")
        return m_imageLeft.LoadAttribute(strValue, m_nImageEcm, bLoading);
    if (strName == L"small-image")
        return m_imageSmall.LoadAttribute(strValue, m_nImageEcm, bLoading);
    return E_FAIL;
}

BOOL CDuiRichEdit::OnInit()
{
    // Runs once: m_bHostCreated is set at the start of CreateHost, even when creation fails, so a
    // failed host is never tried again.
    if (!m_bHostCreated)
        CreateHost();
    return TRUE;
}

// attributes

COLORREF CDuiRichEdit::GetTextColorRef() const
{
    // The alpha of the GDI+ colour is dropped.
    return RGB(m_clrText.GetR(), m_clrText.GetG(), m_clrText.GetB());
}

CRect CDuiRichEdit::GetSmallImageRect() const
{
    // The small image sits at the right edge, kSmallImageGap pixels in.
    return m_imageSmall.PlaceAt(m_rc, m_imageSmall.RightX(m_rc, kSmallImageGap));
}

LOGFONTW CDuiRichEdit::GetTextLogFont() const
{
    // Starting from the stock GUI font keeps its values in every field not set below, including
    // the weight when bold is off.
    LOGFONTW lf {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    if (!m_strFont.IsEmpty()) {
        wcsncpy(lf.lfFaceName, m_strFont.GetString(), kFaceChars - 1);
        lf.lfFaceName[kFaceChars - 1] = L'\0';
    }
    // A negative lfHeight asks GDI for that character height rather than cell height.
    lf.lfHeight = -m_nFontWidth;
    lf.lfCharSet = DEFAULT_CHARSET;
    // m_fontStyle bits: 1 bold, 2 italic, 4 underline; a style of 5 gives bold underlined text.
    if (m_fontStyle & 1)
        lf.lfWeight = FW_BOLD;
    lf.lfItalic = (m_fontStyle & 2) ? TRUE : FALSE;
    lf.lfUnderline = (m_fontStyle & 4) ? TRUE : FALSE;
    return lf;
}

// operations

void CDuiRichEdit::ReplaceText(LONG nStart, LONG nEnd, const CString& strText)
{
    // (0, -1) selects the whole text, so it is all replaced.
    CHARRANGE range { nStart, nEnd };
    LRESULT lResult = 0;
    // The replacement is skipped when the selection call destroyed the control. FALSE makes the
    // replacement not undoable.
    if (StaysAlive([&] { OnTxMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &lResult); }))
        OnTxMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(strText.GetString()), &lResult);
}

void CDuiRichEdit::TakeDialogFocus()
{
    // In a dialog, focus goes through the dialog so it tracks the focused control.
    if (CDlgBase* pDialog = GetParentDialog(FALSE))
        pDialog->SetFocusControl(this);
    else
        SetControlFocus(TRUE);
}

void CDuiRichEdit::OnTxScrollBarChange()
{
    // The scroll bars are drawn by this control, so a change reported by the text services needs a
    // repaint to show.
    if (m_bHostCreated && (m_bVScrollBar || m_bHScrollBar))
        InvalidateRect(&m_rc, TRUE);
}

void CDuiRichEdit::CreateHost()
{
    m_bHostCreated = TRUE;
    // Builds on the style already held, so bits set elsewhere stay.
    DWORD dwStyle = m_dwEditStyle;
    if (m_bVScrollBar)
        dwStyle |= WS_VSCROLL | ES_DISABLENOSCROLL;
    if (m_bHScrollBar)
        dwStyle |= WS_HSCROLL | ES_DISABLENOSCROLL;
    if (m_bAutoVScroll)
        dwStyle |= ES_AUTOVSCROLL;
    if (m_bAutoHScroll)
        dwStyle |= ES_AUTOHSCROLL;
    if (!m_bMultiLine)
        dwStyle &= ~ES_MULTILINE;
    if (m_bReadOnly)
        dwStyle |= ES_READONLY;
    if (m_bPassword)
        dwStyle |= ES_PASSWORD;
    // Both alignment bits are cleared first so that at most one is set.
    dwStyle &= ~(ES_CENTER | ES_RIGHT);
    if (m_uAlignment == DUI_ALIGN_CENTER)
        dwStyle |= ES_CENTER;
    else if (m_uAlignment == DUI_ALIGN_RIGHT)
        dwStyle |= ES_RIGHT;
    // Stored so OnControlScroll can test ES_MULTILINE later.
    m_dwEditStyle = dwStyle;

    CREATESTRUCTW cs {};
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = m_rc.left;
    cs.y = m_rc.top;
    cs.cx = m_rc.Width();
    cs.cy = m_rc.Height();
    // The title becomes the initial text; a file named by "file" replaces it further down.
    cs.lpszName = m_strTitle.GetString();
    m_pTxtWinHost = CTxtWinHost::Create(this, &cs);
    if (!m_pTxtWinHost) {
        // The field then shows its background and images and takes no input.
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Rich edit \"%s\": no text services, the field stays empty",
            m_strName.GetString());
        // m_pTxtWinHost stays null, and every method that needs the host checks for that.
        return;
    }
    ITextServices* pServices = m_pTxtWinHost->GetTextServices();
    // A transparent background lets the images drawn in DrawControl show behind the text.
    m_pTxtWinHost->SetTransparent(TRUE);
    pServices->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);

    LRESULT lOptions = 0;
    OnTxMessage(EM_GETLANGOPTIONS, 0, 0, &lOptions);
    LRESULT lResult = 0;
    // Read, change and write back, so other language options keep their values.
    OnTxMessage(EM_SETLANGOPTIONS, 0, (static_cast<DWORD>(lOptions) & ~IMF_AUTOFONT) | kLangOptionsOn, &lResult);

    // The flag is set before activation and cleared if it fails, so TxDraw then uses the inactive
    // view.
    m_pTxtWinHost->SetInPlaceActive(TRUE);
    if (FAILED(pServices->OnTxInPlaceActivate(nullptr)))
        m_pTxtWinHost->SetInPlaceActive(FALSE);

    m_pTxtWinHost->SetRichText(m_bRich);
    pServices->OnTxPropertyBitsChange(TXTBIT_RICHTEXT, m_bRich ? TXTBIT_RICHTEXT : 0);
    // Words wrap when asked to, and whenever the field cannot scroll sideways.
    const BOOL bWrap = m_bWordWrap || !(dwStyle & (WS_HSCROLL | ES_AUTOHSCROLL));
    m_pTxtWinHost->SetWordWrap(bWrap);
    pServices->OnTxPropertyBitsChange(TXTBIT_WORDWRAP, bWrap ? TXTBIT_WORDWRAP : 0);

    m_pTxtWinHost->SetTextColor(GetTextColorRef());
    m_pTxtWinHost->SetFontFormat(GetTextLogFont());
    // A field that starts disabled gets the disabled text look from the start.
    if (m_bIsDisable)
        m_pTxtWinHost->SetTextDisabled(TRUE, GetTextColorRef());
    pServices->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);

    m_pTxtWinHost->SetMaxLength(static_cast<DWORD>(GetMaxChar()));
    pServices->OnTxPropertyBitsChange(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);

    // The file text goes in before the selection is placed, so startchar and endchar apply to it.
    LoadFileText();

    CHARRANGE range { m_nStartChar, m_nEndChar };
    OnTxMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &lResult);

    // Last, so the client rect given to the host leaves out the side images and scroll bars.
    SetControlRect(m_rc);
}

void CDuiRichEdit::LoadFileText()
{
    if (m_strFile.IsEmpty())
        return;
    std::vector<BYTE> buffer;
    if (!DuiSystem::Instance()->LoadFileToBuffer(m_strFile, buffer)) {
        // Nothing is lost for a file that cannot be read: the field keeps the text it has.
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Rich edit \"%s\": file \"%s\" is missing or unreadable",
            m_strName.GetString(), m_strFile.GetString());
        return;
    }
    // The limit is applied here as well; with maxchar 100 and a 150-character file, the first 100
    // characters are kept and an info line is logged.
    CString strText = DecodeTextFile(buffer);
    // The limit holds for a file as for typing: the text services take whatever code gives.
    if (strText.GetLength() > GetMaxChar()) {
        DuiSystem::LogEvent(LOG_LEVEL_INFO, L"Rich edit \"%s\": file \"%s\" cut to %d characters",
            m_strName.GetString(), m_strFile.GetString(), GetMaxChar());
        strText = strText.Left(GetMaxChar());
    }
    // Replaces the whole text, including the title given at creation.
    ReplaceText(0, -1, strText);
}

// overridables

HRESULT CDuiRichEdit::OnTxMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    // Without host or services nothing is sent, S_FALSE comes back and *plResult is left as it
    // was.
    if (!m_pTxtWinHost || !m_pTxtWinHost->GetTextServices())
        return S_FALSE;
    LRESULT lIgnored = 0;
    // Callers may pass null when they want no result.
    LRESULT* pl = plResult ? plResult : &lIgnored;
    // A notification inside the call may make the parent delete this control: the host, and with
    // it the text services, stay until the call has returned.
    struct CHold
    {
        CTxtWinHost* pHost;
        ~CHold() { pHost->Release(); }
    } hold { m_pTxtWinHost };
    m_pTxtWinHost->AddRef();
    // From here on only the local pointers are used, since the destructor can empty m_pTxtWinHost
    // during a send.
    ITextServices* pServices = m_pTxtWinHost->GetTextServices();
    if (uMsg == WM_KEYDOWN && wParam == VK_RETURN) {
        // An unwanted Return is swallowed with S_OK, so nothing is typed; Ctrl+Return needs
        // wantctrlreturn as well as wantreturn.
        if (!m_bWantReturn || (IsKeyDown(VK_CONTROL) && !m_bWantCtrlReturn))
            return S_OK;
        // Some text services break the line on the key, others on its character: the
        // character follows only when the key changed nothing, so the break comes once.
        LRESULT lBefore = 0, lAfter = 0;
        pServices->TxSendMessage(WM_GETTEXTLENGTH, 0, 0, &lBefore);
        const HRESULT hr = pServices->TxSendMessage(WM_KEYDOWN, wParam, lParam, pl);
        pServices->TxSendMessage(WM_GETTEXTLENGTH, 0, 0, &lAfter);
        if (lAfter != lBefore)
            return hr;
        // VK_RETURN equals the carriage return character 0x0D, so wParam carries over unchanged as
        // the character.
        uMsg = WM_CHAR;
    }
    return pServices->TxSendMessage(uMsg, wParam, lParam, pl);
}

void CDuiRichEdit::OnTxNotify(DWORD dwCode, void* pData)
{
    // Null data, unlisted codes and a window already gone are dropped.
    if (!pData || !IsReportedNotification(dwCode) || !::IsWindow(m_hWnd))
        return;
    NMHDR* pHeader = static_cast<NMHDR*>(pData);
    const UINT_PTR uId = static_cast<UINT_PTR>(::GetWindowLongW(m_hWnd, GWL_ID));
    pHeader->hwndFrom = m_hWnd;
    pHeader->idFrom = uId;
    pHeader->code = dwCode;
    ::SendMessageW(m_hWnd, WM_NOTIFY, uId, reinterpret_cast<LPARAM>(pData));
}

// text

void CDuiRichEdit::SetTitle(CString strTitle)
{
    // Before the host exists the title is only stored and becomes the initial text at creation.
    m_strTitle = strTitle;
    if (m_pTxtWinHost)
        ReplaceText(0, -1, strTitle);
}

// With a host the text is read back from the services, and m_strTitle is updated to match, even
// when the text is empty.
CString CDuiRichEdit::GetTitle()
{
    if (!m_pTxtWinHost)
        return m_strTitle;
    LRESULT lLength = 0;
    OnTxMessage(WM_GETTEXTLENGTH, 0, 0, &lLength);
    CString strText;
    if (lLength > 0) {
        const int nLength = static_cast<int>(lLength);
        LRESULT lCopied = 0;
        // One more character than the length leaves room for the terminator; with length 5 the
        // buffer holds 6.
        OnTxMessage(WM_GETTEXT, static_cast<WPARAM>(nLength + 1),
            reinterpret_cast<LPARAM>(strText.GetBuffer(nLength + 1)), &lCopied);
        // A copied count outside 0 to nLength is not trusted, and the full length is used instead.
        strText.ReleaseBuffer(lCopied >= 0 && lCopied <= nLength ? static_cast<int>(lCopied) : nLength);
    }
    m_strTitle = strText;
    return m_strTitle;
}

// geometry and drawing

void CDuiRichEdit::SetControlRect(CRect rc)
{
    m_rc = rc;
    // The side images come off first; the scroll bars then take their room from what is left, so
    // the order matters.
    m_rcText = DuiSideImage::TextArea(rc, m_imageLeft, m_imageSmall);
    LayoutScrollBars();
    if (m_pTxtWinHost)
        m_pTxtWinHost->SetClientRect(m_rcText);
}

// The bars take their room from the text area.
void CDuiRichEdit::LayoutScrollBars()
{
    CRect rcV, rcH;
    if (m_bVScrollBar && m_rcText.Width() > kScrollBarWidth) {
        // A bar is placed only when the text area is wider (or taller) than the bar, else its rect
        // stays empty and is still set so an old rect goes away.
        rcV = CRect(m_rcText.right - kScrollBarWidth, m_rcText.top, m_rcText.right, m_rcText.bottom);
        m_rcText.right -= kScrollBarWidth;
    }
    if (m_bHScrollBar && m_rcText.Height() > kScrollBarWidth) {
        rcH = CRect(m_rcText.left, m_rcText.bottom - kScrollBarWidth, m_rcText.right, m_rcText.bottom);
        m_rcText.bottom -= kScrollBarWidth;
        // With both bars the corner stays free: from a text area of (0,0,100,20) the vertical bar
        // gets (90,0,100,10), the horizontal (0,10,90,20) and the text (0,0,90,10).
        if (!rcV.IsRectEmpty())
            rcV.bottom = m_rcText.bottom;
    }
    m_scrollV.SetRect(rcV);
    m_scrollH.SetRect(rcH);
}

void CDuiRichEdit::SyncScrollBars()
{
    if (!m_pTxtWinHost)
        return;
    ITextServices* pServices = m_pTxtWinHost->GetTextServices();
    LONG lMin = 0, lMax = 0, lPos = 0, lPage = 0;
    WINBOOL bEnabled = FALSE;
    // Each bar is updated only when its query succeeds; otherwise it keeps its last state.
    if (m_bVScrollBar && SUCCEEDED(pServices->TxGetVScroll(&lMin, &lMax, &lPos, &lPage, &bEnabled)))
        m_scrollV.SetState(lMin, lMax, lPage, lPos, bEnabled);
    if (m_bHScrollBar && SUCCEEDED(pServices->TxGetHScroll(&lMin, &lMax, &lPos, &lPage, &bEnabled)))
        m_scrollH.SetState(lMin, lMax, lPage, lPos, bEnabled);
}

void CDuiRichEdit::DrawControl(CDC& dc, CRect rcUpdate)
{
    if (m_rc.IsRectEmpty())
        return;
    {
        // The GDI+ object lives only in this block, so it gives the device context back before
        // TxDraw.
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        if (m_pImage && m_sizeImage.cx > 0) {
            // The frame picks its slice of the strip: frame 2 of frames 30 pixels wide starts at x
            // 60.
            const int nFrame = DuiSideImage::FrameOf(m_nBackState, m_nImagePicCount);
            DrawImageFrame(graphics, m_pImage, m_rc, nFrame * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy,
                kFrameBorder);
        }
        m_imageLeft.Draw(graphics, m_rc, m_rc.left + kLeftImageX, m_nImageState);
        m_imageSmall.Draw(graphics, m_rc, m_imageSmall.RightX(m_rc, kSmallImageGap), m_nImageState);
    }
    if (!m_pTxtWinHost)
        return;
    CRect rcMeet;
    // The text is drawn only when the update rect meets the control, and only within that overlap.
    if (rcMeet.IntersectRect(&m_rc, &rcUpdate)) {
        // GDI+ has let go of the device context: the text services draw with GDI.
        const CRect rcClient = m_pTxtWinHost->GetClientRect();
        RECTL rclBounds { rcClient.left, rcClient.top, rcClient.right, rcClient.bottom };
        m_pTxtWinHost->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc.GetSafeHdc(), nullptr,
            &rclBounds, nullptr, &rcMeet, nullptr, 0,
            m_pTxtWinHost->IsInPlaceActive() ? TXTVIEW_ACTIVE : TXTVIEW_INACTIVE);
    }
    if (m_bVScrollBar || m_bHScrollBar) {
        // The bars are refreshed from the text services at every paint, then drawn with a new GDI+
        // object.
        SyncScrollBars();
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        if (m_bVScrollBar)
            m_scrollV.Draw(graphics);
        if (m_bHScrollBar)
            m_scrollH.Draw(graphics);
    }
}

BOOL CDuiRichEdit::HitTestSmallImage(CPoint point)
{
    // Whether the point lies over the small image goes to m_sideStates, whose answer is returned.
    return m_sideStates.IsHoverChangeDue(GetSmallImageRect().PtInRect(point));
}

// focus and disabling

void CDuiRichEdit::SetControlDisable(BOOL bIsDisable)
{
    // Setting the same state again does nothing, not even a repaint.
    if (m_bIsDisable == bIsDisable)
        return;
    m_bIsDisable = bIsDisable;
    m_sideStates.SetResting(bIsDisable, m_bFocus);
    InvalidateRect(&m_rc, TRUE);
    if (!m_pTxtWinHost)
        return;
    ApplyTextColor();
}

// The default format takes the colour, and so does the text already there, which keeps a
// format of its own in a rich field.
void CDuiRichEdit::ApplyTextColor()
{
    // Callers must have a host. The default format takes the enabled or disabled look first, then
    // its colour is applied to all text already there.
    m_pTxtWinHost->SetTextDisabled(m_bIsDisable, GetTextColorRef());
    m_pTxtWinHost->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    CHARFORMAT2W format {};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_COLOR;
    format.crTextColor = m_pTxtWinHost->GetCharFormat().crTextColor;
    LRESULT lResult = 0;
    OnTxMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format), &lResult);
}

BOOL CDuiRichEdit::OnFocus(BOOL bFocus)
{
    CDuiPanel::OnFocus(bFocus);
    m_bFocus = bFocus;
    // Returns TRUE, after a repaint, only when the resting state changed.
    const BOOL bChanged = m_sideStates.SetResting(FALSE, bFocus);
    if (m_pTxtWinHost) {
        ITextServices* pServices = m_pTxtWinHost->GetTextServices();
        // Activation is run again on each focus change, gain or loss, before the focus message
        // goes straight to the services.
        m_pTxtWinHost->SetInPlaceActive(TRUE);
        if (FAILED(pServices->OnTxInPlaceActivate(nullptr)))
            m_pTxtWinHost->SetInPlaceActive(FALSE);
        LRESULT lResult = 0;
        pServices->TxSendMessage(bFocus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, &lResult);
    }
    if (!bChanged)
        return FALSE;
    InvalidateRect(&m_rc, TRUE);
    return TRUE;
}

// mouse

BOOL CDuiRichEdit::InTextArea(CPoint point) const
{
    // m_rcText leaves out the side images and the scroll bars.
    return m_rcText.PtInRect(point);
}

LRESULT CDuiRichEdit::SendMouse(UINT uMsg, UINT nFlags, CPoint point)
{
    LRESULT lResult = 0;
    // The point is packed into lParam as in window mouse messages; without a host 0 is returned.
    OnTxMessage(uMsg, nFlags, MAKELPARAM(point.x, point.y), &lResult);
    return lResult;
}

BOOL CDuiRichEdit::PressScrollBar(CRichScrollBar& bar, CPoint point)
{
    // Synced first so the hit test uses the current thumb position.
    SyncScrollBars();
    const CRichScrollBar::Part part = bar.HitTest(point);
    if (part == CRichScrollBar::kNone)
        return bar.GetRect().PtInRect(point);
    if (part == CRichScrollBar::kThumb) {
        bar.BeginDrag(point);
        // Remembered so mouse moves drag this bar until the press ends.
        m_pDragBar = &bar;
        return TRUE;
    }
    const WORD wCode = part == CRichScrollBar::kPageBack ? SB_PAGEUP : SB_PAGEDOWN;
    LRESULT lResult = 0;
    // A track press pages the text by one page up or down.
    if (StaysAlive([&] { OnTxMessage(bar.IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(wCode, 0), 0, &lResult); }))
        InvalidateRect(&m_rc, TRUE);
    return TRUE;
}

BOOL CDuiRichEdit::OnControlMouseMove(UINT nFlags, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    if (m_pDragBar) {
        POINT ptScroll { 0, 0 };
        LRESULT lResult = 0;
        if (!StaysAlive([&] { OnTxMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&ptScroll), &lResult); }))
            return TRUE;
        (m_pDragBar->IsVertical() ? ptScroll.y : ptScroll.x) = m_pDragBar->DragTo(point);
        if (StaysAlive([&] { OnTxMessage(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&ptScroll), &lResult); }))
            InvalidateRect(&m_rc, TRUE);
        return TRUE;
    }
    if (m_bTextPressed)
        SendMouse(WM_MOUSEMOVE, nFlags | MK_LBUTTON, point);
    const BOOL bChanged = m_sideStates.Move(m_rc.PtInRect(point), GetSmallImageRect().PtInRect(point));
    if (bChanged)
        UpdateControl();
    return bChanged;
}

BOOL CDuiRichEdit::OnControlSetCursor(UINT nFlags, CPoint point)
{
    // The I-beam shows only over the text area of an enabled field with a host.
    if (!m_bIsDisable && m_pTxtWinHost && InTextArea(point)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
        return TRUE;
    }
    return CDuiPanel::OnControlSetCursor(nFlags, point);
}

BOOL CDuiRichEdit::OnControlLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    if (!m_rc.PtInRect(point)) {
        // A press outside the control returns both side states to normal.
        const BOOL bChanged = m_sideStates.Set(States::kNormal, States::kNormal);
        if (bChanged)
            UpdateControl();
        return bChanged;
    }
    if (GetSmallImageRect().PtInRect(point)) {
        // A small image of square frames is only a picture.
        if (!m_imageSmall.IsStrip())
            return FALSE;
        // m_bFocus serves as the latch of the small button here, flipped on each press.
        m_bFocus = !m_bFocus;
        const BOOL bChanged = m_sideStates.PressButton(m_bFocus);
        if (bChanged)
            UpdateControl();
        SendMessage(DuiKit::kNotifyPart, States::kPartButton, States::kPressed);
        return bChanged;
    }
    BOOL bChanged = FALSE;
    if (m_bFocus && m_nImageState == States::kActive && m_imageSmall.IsStrip()) {
        // A press elsewhere lets a latched small button go, and the release must not latch
        // it again.
        m_bFocus = FALSE;
        bChanged = m_sideStates.Set(States::kHover, m_nBackState);
    }
    // The vertical bar is tried first; the horizontal one only when it did not take the press.
    if (PressScrollBar(m_scrollV, point) || PressScrollBar(m_scrollH, point)) {
        bChanged = TRUE;
    } else if (m_pTxtWinHost && InTextArea(point)) {
        m_bTextPressed = TRUE;
        if (!StaysAlive([&] { SendMouse(WM_LBUTTONDOWN, nFlags | MK_LBUTTON, point); }))
            return TRUE;
    }
    if (bChanged)
        UpdateControl();
    // Sent for every press inside the control that is not on the small image.
    SendMessage(DuiKit::kNotifyPart, States::kPartElsewhere, States::kPressed);
    return bChanged;
}

void CDuiRichEdit::OnControlPressEnd()
{
    // Ends the text press and any drag without sending a button release to the services; a repaint
    // follows only after a drag.
    m_bTextPressed = FALSE;
    if (!m_pDragBar)
        return;
    m_pDragBar->EndDrag();
    m_pDragBar = nullptr;
    UpdateControl();
}

BOOL CDuiRichEdit::OnControlLButtonUp(UINT nFlags, CPoint point)
{
    const BOOL bWasDragging = m_pDragBar != nullptr;
    // A drag ends before the disabled check, so disabling during a drag still ends it.
    if (m_pDragBar) {
        m_pDragBar->EndDrag();
        m_pDragBar = nullptr;
    }
    if (m_bTextPressed) {
        m_bTextPressed = FALSE;
        if (!StaysAlive([&] { SendMouse(WM_LBUTTONUP, nFlags, point); }))
            return TRUE;
    }
    if (m_bIsDisable)
        return FALSE;
    WPARAM wPart = 0;
    const BOOL bChanged = m_sideStates.Release(m_rc.PtInRect(point), GetSmallImageRect().PtInRect(point),
                              m_imageSmall.IsStrip(), m_bFocus, &wPart)
        || bWasDragging;
    if (bChanged)
        UpdateControl();
    // wPart stays 0 when the release concerns no part, and then nothing is sent.
    if (wPart != 0)
        SendMessage(DuiKit::kNotifyPart, wPart, States::kReleased);
    return bChanged;
}

BOOL CDuiRichEdit::OnControlLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    // The small button and the scroll bars take a quick second press as a press.
    if (!InTextArea(point) || !m_pTxtWinHost)
        return OnControlLButtonDown(nFlags, point);
    // Set so the moves and release that follow go to the services as for a single press.
    m_bTextPressed = TRUE;
    SendMouse(WM_LBUTTONDBLCLK, nFlags | MK_LBUTTON, point);
    return TRUE;
}

BOOL CDuiRichEdit::OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines)
{
    if (m_bIsDisable || !m_pTxtWinHost || !bVertical || !m_rc.PtInRect(point) || !(m_dwEditStyle & ES_MULTILINE))
        return FALSE;
    // nFlags tells the direction: 1 towards the end of the text.
    const int nDelta = (nFlags ? -WHEEL_DELTA : WHEEL_DELTA) * static_cast<int>(nLines ? nLines : 1);
    LRESULT lResult = 0;
    if (StaysAlive([&] {
            // The delta goes in the high word as a signed short, as in a real wheel message.
            OnTxMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(nDelta))),
                MAKELPARAM(point.x, point.y), &lResult);
        }))
        InvalidateRect(&m_rc, TRUE);
    return TRUE;
}

// keyboard

BOOL CDuiRichEdit::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    if (!m_pTxtWinHost || !IsShownAndEnabled() || !IsFocusControl())
        return FALSE;
    // The input method turns this key into its own messages, a packet key carries a character
    // of its own, and Alt keys belong to the dialog: the translation of each is left alone.
    if (nChar == VK_PROCESSKEY || nChar == VK_PACKET || (IsKeyDown(VK_MENU) && !IsKeyDown(VK_CONTROL)))
        return FALSE;
    UINT uScan = ::MapVirtualKeyW(nChar, MAPVK_VK_TO_VSC);
    // Repeat count 1, the scan code in bits 16 to 23 and the extended bit 24, as in a real key
    // message.
    const LPARAM lParam = 1 | (static_cast<LPARAM>(uScan & 0xFF) << 16) | (IsExtendedKey(nChar) ? (1 << 24) : 0);
    LRESULT lResult = 0;
    OnTxMessage(WM_KEYDOWN, nChar, lParam, &lResult);
    // Return is always handled here, whether it was typed or swallowed in OnTxMessage.
    if (nChar == VK_RETURN)
        return TRUE;
    // A command (Ctrl+C, Ctrl+Z...) is done; AltGr (Ctrl+Alt) still types a character.
    const BOOL bCommand = IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU);
    // A character key without Ctrl returns FALSE so its translation brings a WM_CHAR to
    // OnControlChar: 'A' alone types, Ctrl+A does not.
    if (IsCharacterKey(nChar) && !bCommand)
        return FALSE;
    // F keys stay the dialog's as well; every other key typed nothing and is done.
    if (nChar >= VK_F1 && nChar <= VK_F24)
        return FALSE;
    return TRUE;
}

// characters and the input method

BOOL CDuiRichEdit::OnControlChar(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    if (!m_pTxtWinHost || !IsShownAndEnabled() || !IsFocusControl())
        return FALSE;
    switch (uMsg) {
    case WM_CHAR:
        // Control characters of the keys above were handled as keys already.
        if (wParam < 0x20 && wParam != L'\t')
            return TRUE;
        OnTxMessage(WM_CHAR, wParam, lParam, &lResult);
        return TRUE;
    case WM_IME_CHAR:
        // Taken here, the character is not sent once more as WM_CHAR by the default handling.
        OnTxMessage(WM_CHAR, wParam, lParam, &lResult);
        return TRUE;
    case WM_IME_STARTCOMPOSITION:
        // The composition window is placed at the caret; the window's default handling opens it.
        if (HIMC hImc = ::ImmGetContext(m_hWnd)) {
            // The text area's top left is the starting value, used unless GetCaretPos replaces it.
            POINT ptCaret { m_rcText.left, m_rcText.top };
            ::GetCaretPos(&ptCaret);
            COMPOSITIONFORM form {};
            form.dwStyle = CFS_POINT;
            form.ptCurrentPos = ptCaret;
            ::ImmSetCompositionWindow(hImc, &form);
            ::ImmReleaseContext(m_hWnd, hImc);
        }
        return FALSE;
    default:
        return FALSE;
    }
}
