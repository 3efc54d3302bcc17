/*
 * Hosts the windowless rich edit text services for a CDuiRichEdit. Create makes the host with one
 * reference; Init fills the character and paragraph formats from the owner and the creation style,
 * loads the creation function and keeps the ITextServices interface. From then on the services
 * call back through the ITextHost methods for geometry, formats, property bits, caret, cursor and
 * notifications, which answer from this object's fields or pass to the owner. Lifetime follows COM
 * counting: Release at zero deletes the host, whose destructor deactivates and releases the
 * services.
 */
#include "framework/rich/CTxtWinHost.h"
#include "framework/rich/CDuiRichEdit.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/RichEditLibrary.h"
#include "framework/windows/CDlgBase.h"
#include <imm.h>
#include <cwchar>

namespace {

// The interfaces' own identities, spelled out so that no import library has to carry them.
const IID kIidTextServices = { 0x8D33F740, 0xCF58, 0x11CE, { 0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5 } };
// QueryInterface answers this identity and IUnknown with the host interface.
const IID kIidTextHost = { 0xC5BDD8D0, 0xD26E, 0x11CE, { 0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5 } };

// Hundredths of a millimetre in an inch: 25.4 mm.
const LONG kHiMetricPerInch = 2540;
const LONG kTwipsPerInch = 1440;
// A default tab stop of half an inch, in twips.
const LONG kDefaultTabStop = 720;
const WCHAR kPasswordChar = L'*';
// The style bits passed on by TxGetScrollBars.
const DWORD kScrollBarStyles = WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;

// Pixels per logical inch of the screen, along x or y.
int ScreenDpi(int nIndex)
{
    HDC hdc = ::GetDC(nullptr);
    // 96 is used when no screen DC is had or it reports 0.
    const int nDpi = hdc ? ::GetDeviceCaps(hdc, nIndex) : 96;
    if (hdc)
        ::ReleaseDC(nullptr, hdc);
    return nDpi > 0 ? nDpi : 96;
}

} // namespace

// construction

CTxtWinHost* CTxtWinHost::Create(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs)
{
    if (!pOwner)
        return nullptr;
    CTxtWinHost* pHost = new CTxtWinHost;
    if (!pHost->Init(pOwner, pcs)) {
        // Whatever the text services took has been given back by now; only ours remains.
        pHost->Release();
        return nullptr;
    }
    return pHost;
}

CTxtWinHost::~CTxtWinHost()
{
    if (m_pTextServices) {
        ITextServices* pTextServices = m_pTextServices;
        // The pointer is cleared before the calls, so that anything called back during
        // deactivation, such as SetClientRect, finds no services.
        m_pTextServices = nullptr;
        pTextServices->OnTxInPlaceDeactivate();
        pTextServices->Release();
    }
}

BOOL CTxtWinHost::Init(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs)
{
    m_pOwner = pOwner;
    // The one reference belongs to the caller of Create.
    m_cRefs = 1;

    m_charFormat.cbSize = sizeof(m_charFormat);
    m_charFormat.dwMask = CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC
        | CFM_UNDERLINE;
    m_charFormat.crTextColor = pOwner->GetTextColorRef();
    SetFontFormat(pOwner->GetTextLogFont());

    m_paraFormat.cbSize = sizeof(m_paraFormat);
    m_paraFormat.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS
        | PFM_NUMBERING | PFM_RTLPARA | PFM_OFFSETINDENT;
    m_paraFormat.wAlignment = PFA_LEFT;
    m_paraFormat.cTabCount = 1;
    m_paraFormat.rgxTabs[0] = kDefaultTabStop;

    // Multiline when there is no creation style; a style given below replaces it wholly.
    m_dwStyle = ES_MULTILINE;
    SetRichText(pOwner->IsRich());
    m_dwMaxLength = static_cast<DWORD>(pOwner->GetMaxChar());
    if (pcs) {
        m_dwStyle = static_cast<DWORD>(pcs->style);
        // Without horizontal scrolling the text wraps.
        if (!(m_dwStyle & (WS_HSCROLL | ES_AUTOHSCROLL)))
            SetWordWrap(TRUE);
        // Centre wins over right when both bits are set.
        if (m_dwStyle & ES_CENTER)
            m_paraFormat.wAlignment = PFA_CENTER;
        else if (m_dwStyle & ES_RIGHT)
            m_paraFormat.wAlignment = PFA_RIGHT;
    }
    if (m_dwStyle & ES_PASSWORD)
        m_chPasswordChar = kPasswordChar;
    SetInPlaceActive(TRUE);

    DuiSystem::EnsureComInitialised();   // the text services hand out OLE objects
    const PCreateTextServices pfnCreate = LoadRichEditLibrary();
    if (!pfnCreate)
        return FALSE;
    IUnknown* pUnknown = nullptr;
    const HRESULT hrCreate = pfnCreate(nullptr, this, &pUnknown);
    // S_FALSE counts as a failure as well.
    if (FAILED(hrCreate) || hrCreate == S_FALSE || !pUnknown) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Rich edit: CreateTextServices failed (0x%08X)",
            static_cast<unsigned>(hrCreate));
        if (pUnknown)
            pUnknown->Release();
        return FALSE;
    }
    void* pServices = nullptr;
    const HRESULT hrQuery = pUnknown->QueryInterface(kIidTextServices, &pServices);
    // The initial reference is dropped; the pointer from QueryInterface holds one of its own.
    pUnknown->Release();
    if (FAILED(hrQuery) || !pServices) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Rich edit: the text services refuse ITextServices");
        return FALSE;
    }
    m_pTextServices = static_cast<ITextServices*>(pServices);

    // A non-empty window name becomes the initial text; a failure to set it fails Init, and the
    // destructor then releases the services.
    if (pcs && pcs->lpszName && *pcs->lpszName && FAILED(m_pTextServices->TxSetText(pcs->lpszName)))
        return FALSE;
    return TRUE;
}

// attributes

void CTxtWinHost::SetTextDisabled(BOOL bDisabled, COLORREF crEnabled)
{
    m_charFormat.dwMask |= CFM_COLOR | CFM_DISABLED;
    // The automatic colour is never left on: it would outlive the disabling and replace
    // the field's colour with the system's.
    m_charFormat.dwEffects &= ~(CFE_AUTOCOLOR | CFE_DISABLED);
    if (bDisabled) {
        m_charFormat.dwEffects |= CFE_DISABLED;
        // The disabled colour is the system's grey text colour.
        m_charFormat.crTextColor = ::GetSysColor(COLOR_GRAYTEXT);
    } else {
        m_charFormat.crTextColor = crEnabled;
    }
}

// operations

void CTxtWinHost::SetClientRect(const CRect& rc)
{
    m_rcClient = rc;
    // Example: 96 pixels wide at 96 dpi gives 96 * 2540 / 96 = 2540.
    m_sizelExtent.cx = ::MulDiv(rc.Width(), kHiMetricPerInch, ScreenDpi(LOGPIXELSX));
    m_sizelExtent.cy = ::MulDiv(rc.Height(), kHiMetricPerInch, ScreenDpi(LOGPIXELSY));
    if (m_pTextServices)
        m_pTextServices->OnTxPropertyBitsChange(TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE,
            TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE);
}

void CTxtWinHost::SetFontFormat(const LOGFONTW& lf)
{
    // The sign of lfHeight is dropped. Example: -16 at 96 dpi gives 16 * 1440 / 96 = 240 twips.
    m_charFormat.yHeight = ::MulDiv(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, kTwipsPerInch, ScreenDpi(LOGPIXELSY));
    m_charFormat.yOffset = 0;
    // The effects are cleared first, so a font without bold, italic or underline turns them off.
    m_charFormat.dwEffects &= ~(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE);
    if (lf.lfWeight >= FW_BOLD)
        m_charFormat.dwEffects |= CFE_BOLD;
    if (lf.lfItalic)
        m_charFormat.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline)
        m_charFormat.dwEffects |= CFE_UNDERLINE;
    m_charFormat.bCharSet = lf.lfCharSet;
    m_charFormat.bPitchAndFamily = lf.lfPitchAndFamily;
    // At most LF_FACESIZE - 1 characters are copied, and the name is always terminated.
    wcsncpy(m_charFormat.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
    m_charFormat.szFaceName[LF_FACESIZE - 1] = L'\0';
}

HWND CTxtWinHost::OwnerWindow() const
{
    return m_pOwner ? m_pOwner->GetHWND() : nullptr;
}

// IUnknown

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIidTextHost)) {
        AddRef();
        *ppvObject = static_cast<ITextHost*>(this);
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef()
{
    return ++m_cRefs;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::Release()
{
    // The count is kept in a local: after delete the members may no longer be read.
    const ULONG cRefs = --m_cRefs;
    if (cRefs == 0)
        delete this;
    return cRefs;
}

// ITextHost: device contexts and scroll bars

HDC CTxtWinHost::TxGetDC()
{
    // A screen DC, not one of the owner's window.
    return ::GetDC(nullptr);
}

INT CTxtWinHost::TxReleaseDC(HDC hdc)
{
    return ::ReleaseDC(nullptr, hdc);
}

// The control draws its own scroll bars from the text services' state; a change of that
// state only has the control drawn again.
WINBOOL CTxtWinHost::TxShowScrollBar(INT /*fnBar*/, WINBOOL /*fShow*/)
{
    // The bar arguments are ignored; the owner reads the state from the services when it draws.
    if (m_pOwner)
        m_pOwner->OnTxScrollBarChange();
    return TRUE;
}

WINBOOL CTxtWinHost::TxEnableScrollBar(INT /*fuSBFlags*/, INT /*fuArrowflags*/)
{
    if (m_pOwner)
        m_pOwner->OnTxScrollBarChange();
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollRange(INT /*fnBar*/, LONG /*nMinPos*/, INT /*nMaxPos*/, WINBOOL /*fRedraw*/)
{
    if (m_pOwner)
        m_pOwner->OnTxScrollBarChange();
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollPos(INT /*fnBar*/, INT /*nPos*/, WINBOOL /*fRedraw*/)
{
    if (m_pOwner)
        m_pOwner->OnTxScrollBarChange();
    return TRUE;
}

// ITextHost: painting, caret and cursor

void CTxtWinHost::TxInvalidateRect(LPCRECT prc, WINBOOL /*fMode*/)
{
    if (!m_pOwner)
        return;
    // Only what changed is drawn again, and never more than the text area.
    CRect rc = m_rcClient;
    if (prc)
        rc.IntersectRect(&m_rcClient, prc);
    if (!rc.IsRectEmpty())
        m_pOwner->InvalidateRect(&rc, TRUE);
}

void CTxtWinHost::TxViewChange(WINBOOL /*fUpdate*/)
{
    // Only a rich edit owner updates on a view change.
    if (m_pOwner && m_pOwner->IsRichEdit())
        m_pOwner->UpdateControl();
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight)
{
    // The caret belongs to the owner's window.
    return ::CreateCaret(OwnerWindow(), hbmp, xWidth, yHeight);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL fShow)
{
    return fShow ? ::ShowCaret(OwnerWindow()) : ::HideCaret(OwnerWindow());
}

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y)
{
    return ::SetCaretPos(x, y);
}

// No timer is started: the text services then do without one (no auto-scroll while a
// selection is dragged past the edge).
WINBOOL CTxtWinHost::TxSetTimer(UINT /*idTimer*/, UINT /*uTimeout*/)
{
    SetFlag(kTimerRequested, TRUE);
    return FALSE;
}

void CTxtWinHost::TxKillTimer(UINT /*idTimer*/)
{
    SetFlag(kTimerRequested, FALSE);
}

// Scroll requests move no pixels here.
void CTxtWinHost::TxScrollWindowEx(INT /*dx*/, INT /*dy*/, LPCRECT /*lprcScroll*/, LPCRECT /*lprcClip*/,
    HRGN /*hrgnUpdate*/, LPRECT /*lprcUpdate*/, UINT /*fuScroll*/)
{
}

// The dialog already routes every mouse move of a held button to the pressed control, so
// a capture only needs to be noted; taking the window's capture would steal the dialog's.
void CTxtWinHost::TxSetCapture(WINBOOL fCapture)
{
    SetFlag(kCaptured, fCapture);
}

void CTxtWinHost::TxSetFocus()
{
    if (m_pOwner)
        m_pOwner->TakeDialogFocus();
}

void CTxtWinHost::TxSetCursor(HCURSOR hcur, WINBOOL /*fText*/)
{
    ::SetCursor(hcur);
}

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT lppt)
{
    return ::ScreenToClient(OwnerWindow(), lppt);
}

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT lppt)
{
    return ::ClientToScreen(OwnerWindow(), lppt);
}

HRESULT CTxtWinHost::TxActivate(LONG* /*plOldState*/)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxDeactivate(LONG /*lNewState*/)
{
    return S_OK;
}

// ITextHost: geometry and formats

HRESULT CTxtWinHost::TxGetClientRect(LPRECT prc)
{
    if (!prc)
        return E_INVALIDARG;
    *prc = m_rcClient;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT prc)
{
    if (!prc)
        return E_INVALIDARG;
    ::SetRectEmpty(prc);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** ppCF)
{
    if (!ppCF)
        return E_INVALIDARG;
    *ppCF = reinterpret_cast<const CHARFORMATW*>(&m_charFormat);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** ppPF)
{
    if (!ppPF)
        return E_INVALIDARG;
    *ppPF = reinterpret_cast<const PARAFORMAT*>(&m_paraFormat);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int nIndex)
{
    return ::GetSysColor(nIndex);
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* pstyle)
{
    if (!pstyle)
        return E_INVALIDARG;
    *pstyle = (m_dwFlags & kTransparent) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* plength)
{
    if (!plength)
        return E_INVALIDARG;
    *plength = m_dwMaxLength;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* pdwScrollBar)
{
    if (!pdwScrollBar)
        return E_INVALIDARG;
    *pdwScrollBar = m_dwStyle & kScrollBarStyles;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* pch)
{
    if (!pch)
        return E_INVALIDARG;
    *pch = m_chPasswordChar;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pcp)
{
    if (!pcp)
        return E_INVALIDARG;
    *pcp = m_lAccelPos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL lpExtent)
{
    if (!lpExtent)
        return E_INVALIDARG;
    *lpExtent = m_sizelExtent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW* /*pcf*/)
{
    return S_OK;
}

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT* /*ppf*/)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits)
{
    if (!pdwBits)
        return E_INVALIDARG;
    // Style bits and host flags are mapped one for one onto property bits.
    const BOOL bRich = (m_dwFlags & kRichText) != 0;
    DWORD dwBits = 0;
    if (m_dwStyle & ES_MULTILINE)
        dwBits |= TXTBIT_MULTILINE;
    if (bRich)
        dwBits |= TXTBIT_RICHTEXT;
    if (m_dwStyle & ES_READONLY)
        dwBits |= TXTBIT_READONLY;
    if (m_dwStyle & ES_PASSWORD)
        dwBits |= TXTBIT_USEPASSWORD;
    // The selection is hidden on losing focus unless ES_NOHIDESEL is set.
    if (!(m_dwStyle & ES_NOHIDESEL))
        dwBits |= TXTBIT_HIDESELECTION;
    if (m_dwFlags & kAutoWordSelect)
        dwBits |= TXTBIT_AUTOWORDSEL;
    if (m_dwFlags & kWordWrap)
        dwBits |= TXTBIT_WORDWRAP;
    if (m_dwFlags & kAllowBeep)
        dwBits |= TXTBIT_ALLOWBEEP;
    if (m_dwFlags & kSaveSelection)
        dwBits |= TXTBIT_SAVESELECTION;
    *pdwBits = dwBits & dwMask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD iNotify, void* pv)
{
    if (iNotify == EN_REQUESTRESIZE && pv) {
        const REQRESIZE* pResize = static_cast<const REQRESIZE*>(pv);
        // The top-left corner stays and the requested size is applied. Example: client at (10,
        // 20), request right 200 and bottom 50 gives (10, 20, 210, 70).
        SetClientRect(CRect(m_rcClient.left, m_rcClient.top, m_rcClient.left + pResize->rc.right,
            m_rcClient.top + pResize->rc.bottom));
    }
    // Every notification reaches the owner, the resize request included.
    if (m_pOwner)
        m_pOwner->OnTxNotify(iNotify, pv);
    return S_OK;
}

// ITextHost: input method

HIMC CTxtWinHost::TxImmGetContext()
{
    // The input method context of the owner's window.
    return ::ImmGetContext(OwnerWindow());
}

void CTxtWinHost::TxImmReleaseContext(HIMC himc)
{
    ::ImmReleaseContext(OwnerWindow(), himc);
}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* lSelBarWidth)
{
    if (!lSelBarWidth)
        return E_INVALIDARG;
    *lSelBarWidth = m_lSelBarWidth;
    return S_OK;
}
