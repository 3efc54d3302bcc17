/*
 * Creates and paints the hidden child window that a module hands to a view control. CreateView
 * makes the window with an empty rectangle and leaves sizing and showing to the control. Each
 * paint fills the client area with the dark panel and draws a frame, a top accent strip, the type
 * as a bold title and the parameter as wrapped, muted text below it. Both fonts are built at the
 * first paint, scaled from 96 DPI to the device's DPI, and reused after that.
 */
#include "modules/common/CModuleView.h"
#include "platform/CPaintDC.h"
#include "platform/CBrush.h"

namespace {

// The dark main-window palette.
const COLORREF kPanel = RGB(0x1E, 0x24, 0x2B);
const COLORREF kGridLine = RGB(0x2C, 0x34, 0x3D);
const COLORREF kText = RGB(0xD8, 0xDE, 0xE4);
const COLORREF kMutedText = RGB(0xA3, 0xAE, 0xB2);
const COLORREF kAccent = RGB(0x0C, 0x8B, 0xCF);
const wchar_t kUiFont[] = L"微軟正黑體";

} // namespace

BEGIN_MESSAGE_MAP(CModuleView, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
END_MESSAGE_MAP()

// construction

CModuleView::CModuleView(const CStringW& strType, const CStringW& strParam)
    : m_strType(strType), m_strParam(strParam)
{
}

CModuleView::~CModuleView() = default;

CModuleView* CModuleView::CreateView(CWnd* pParent, const wchar_t* pszType, const wchar_t* pszParam)
{
    // A null or destroyed parent returns null before anything is allocated.
    if (!pParent || !::IsWindow(pParent->GetSafeHwnd()))
        return nullptr;
    auto* pView = new CModuleView(pszType ? pszType : L"", pszParam ? pszParam : L"");
    const CRect rcEmpty(0, 0, 0, 0);
    // If the window cannot be made, nothing owns the object yet, so it is deleted here.
    if (!pView->CreateEx(0, nullptr, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rcEmpty, pParent, 0)) {
        delete pView;
        return nullptr;
    }
    return pView;
}

// message handlers

void CModuleView::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    PaintPanel(dc, rcClient);
}

BOOL CModuleView::OnEraseBkgnd(CDC*)
{
    return TRUE;   // the paint covers every pixel
}

void CModuleView::OnSize(UINT, int, int)
{
    Invalidate(FALSE);
}

void CModuleView::PaintPanel(CDC& dc, const CRect& rcClient)
{
    dc.FillSolidRect(&rcClient, kPanel);
    if (rcClient.Width() >= 2 && rcClient.Height() >= 2) {
        CBrush brushLine;
        brushLine.CreateSolidBrush(kGridLine);
        dc.FrameRect(&rcClient, &brushLine);
    }
    // The padding is 16 pixels at 96 DPI; at 144 DPI, MulDiv(16, 144, 96) gives 24.
    const int nPad = ::MulDiv(16, dc.GetDeviceCaps(LOGPIXELSY), 96);
    // The accent strip is 3 pixels high, or the whole height when the client area is shorter.
    dc.FillSolidRect(rcClient.left, rcClient.top, rcClient.Width(), std::min<int>(3, rcClient.Height()), kAccent);

    dc.SetBkMode(TRANSPARENT);
    CRect rcTitle(rcClient.left + nPad, rcClient.top + nPad, rcClient.right - nPad, rcClient.bottom - nPad);
    CFont* pOldFont = dc.SelectObject(&FontFor(dc, m_fontTitle, 16, FW_BOLD));
    dc.SetTextColor(kText);
    const CStringW strTitle = m_strType.IsEmpty() ? CStringW(L"(未指定類型)") : m_strType;
    dc.DrawText(strTitle, &rcTitle, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The parameter starts one title height plus half the padding lower, which adds 8 pixels at 96
    // DPI.
    const int nLine = dc.GetTextExtent(strTitle).cy + nPad / 2;

    CRect rcParam = rcTitle;
    rcParam.top += nLine;
    dc.SelectObject(&FontFor(dc, m_fontText, 13, FW_NORMAL));
    dc.SetTextColor(kMutedText);
    const CStringW strParam = m_strParam.IsEmpty() ? CStringW(L"參數：（無）") : CStringW(L"參數：") + m_strParam;
    dc.DrawText(strParam, &rcParam, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The original font goes back so that neither member font stays selected in the paint DC.
    dc.SelectObject(pOldFont);
}

// The fonts follow the screen's DPI and are made once.
CFont& CModuleView::FontFor(CDC& dc, CFont& font, int nPixels, int nWeight)
{
    if (!font.GetSafeHandle()) {
        // A negative height asks for the character height; 16 pixels at 120 DPI gives -20.
        const int nHeight = -::MulDiv(nPixels, dc.GetDeviceCaps(LOGPIXELSY), 96);
        font.CreateFont(nHeight, 0, 0, 0, nWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kUiFont);
    }
    return font;
}
