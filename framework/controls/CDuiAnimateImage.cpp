#include "framework/controls/CDuiAnimateImage.h"
#include "framework/runtime/DuiSystem.h"
#include <algorithm>
#include <new>

namespace {

const int kDefaultFrames = 10;
const WCHAR kSkinPrefix[] = L"skin:";

// Frame counts and ticks per frame below 1 would divide by zero or never advance.
int AtLeastOne(int n)
{
    return n < 1 ? 1 : n;
}

} // namespace

// construction

CDuiAnimateImage::CDuiAnimateImage(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    SetImageCount(kDefaultFrames);
}

CDuiAnimateImage::~CDuiAnimateImage() = default;

// CDuiObject overrides

BOOL CDuiAnimateImage::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"animateimg") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiAnimateImage::GetClassName()
{
    return L"animateimg";
}

LPCTSTR CDuiAnimateImage::GetBaseClassName()
{
    return L"controlfont";
}

HRESULT CDuiAnimateImage::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;
    if (strName == L"img-gif")
        return OnAttributeGif(strValue, bLoading);
    if (strName == L"maxindex")
        return OnAttributeMaxIndex(strValue, bLoading);
    if (strName == L"run")
        return OnAttributeRun(strValue, bLoading);
    if (strName == L"index")
        m_nIndex = ::StrToIntW(strValue);
    else if (strName == L"timer-count")
        m_nTimerCount = AtLeastOne(::StrToIntW(strValue));
    else
        return E_FAIL;
    return S_FALSE;
}

HRESULT CDuiAnimateImage::OnAttributeGif(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strFile = strValue;
    if (strValue.Find(kSkinPrefix) == 0) {
        strFile = DuiSystem::Instance()->GetSkin(strValue);
        if (strFile.IsEmpty())
            return E_FAIL;
    }
    if (!SetGifFile(strFile))
        return E_FAIL;
    if (bLoading)
        return S_FALSE;
    UpdateControl(TRUE);
    return S_OK;
}

HRESULT CDuiAnimateImage::OnAttributeMaxIndex(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty() || (!m_pImage && !m_bGifMode))
        return E_FAIL;
    m_nMaxIndex = AtLeastOne(_wtoi(strValue));
    // Drawing takes one GIF frame per band: there are no more bands than frames.
    if (m_bGifMode && m_nMaxIndex > static_cast<int>(GetGifFrames().size()))
        m_nMaxIndex = static_cast<int>(GetGifFrames().size());
    SetImageCount(m_nMaxIndex);
    if (!m_bGifMode && m_pImage)
        m_sizeImage = CSize(static_cast<int>(m_pImage->GetWidth()) / m_nMaxIndex, static_cast<int>(m_pImage->GetHeight()));
    UpdateControl(TRUE);
    return bLoading ? S_FALSE : S_OK;
}

HRESULT CDuiAnimateImage::OnAttributeRun(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    if (!m_bIsDisable) {
        const BOOL bRun = (strValue == L"1");
        const BOOL bChanged = (bRun != m_bRunTime);
        m_bRunTime = bRun;
        if (m_bIsVisible && bChanged)
            UpdateControl(FALSE);
    }
    return bLoading ? S_FALSE : S_OK;
}

// operations

int CDuiAnimateImage::TicksOfDelay(int nDelay)
{
    return nDelay > 1 ? (nDelay - 1) / 3 + 1 : nDelay / 3 + 1;
}

BOOL CDuiAnimateImage::SetGifFile(CString strFile)
{
    if (strFile.Find(L'.') < 0)
        return TRUE;
    return LoadGifFrames(strFile);
}

BOOL CDuiAnimateImage::LoadGifFrames(CString strFile)
{
    ClearFrames();
    m_strFile = strFile;
    // Within the bounds of the skin's images: an animation of too many frames comes cut. The
    // frames are the package's, made once for every animation of the file.
    std::shared_ptr<const CGifFrameSet> pFrames;
    if (!DuiSystem::Instance()->GetSkinPackage().ShareGifFrames(strFile, m_nImageEcm, pFrames))
        return FALSE;
    SetImageCount(1);
    if (!pFrames) {
        SetImage(strFile);
        return TRUE;
    }
    m_bGifMode = TRUE;
    m_spFrames = pFrames;
    m_sizeImage = pFrames->GetScreenSize();
    // Only the frames that were read have bands to show.
    m_nMaxIndex = static_cast<int>(pFrames->GetFrames().size());
    SetImageCount(m_nMaxIndex);
    m_nTimerCount = TicksOfDelay(pFrames->GetFrames().front().nDelay);
    return TRUE;
}

const std::vector<CDuiAnimateImage::GifFrame>& CDuiAnimateImage::GetGifFrames() const
{
    static const std::vector<GifFrame> kNone;
    return m_spFrames ? m_spFrames->GetFrames() : kNone;
}

void CDuiAnimateImage::ClearFrames()
{
    m_spFrames.reset();
    m_bGifMode = FALSE;
}

// CControlBase overrides

void CDuiAnimateImage::DrawControl(CDC& dc, CRect rcUpdate)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    if (!m_bUpdate) {
        try {
            DrawBands(dc, nWidth, nHeight);
        } catch (const std::bad_alloc&) {
            // Without the memory for its picture the control shows nothing of its own.
            m_bShown = FALSE;
            m_bUpdate = TRUE;
            if (DuiSystem* pSystem = DuiSystem::Instance())
                pSystem->GetSkinPackage().LogImageOutOfMemory(m_strFile.IsEmpty() ? L"of the animation " + GetName() : m_strFile);
        }
    }
    if (!m_bShown)
        return;
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, 0, 0, SRCCOPY);
    const int nShown = ShownIndex();
    if (nShown < m_nBands && !m_rcBand.IsRectEmpty()) {
        PrepareBand(dc, rcUpdate, nShown);
        const CPoint ptBand = BandOrigin(nShown);
        dc.BitBlt(m_rc.left + m_rcBand.left, m_rc.top + m_rcBand.top, m_rcBand.Width(), m_rcBand.Height(), &m_memDC,
            ptBand.x, ptBand.y, SRCCOPY);
    }
}

// A band is drawn when its frame is first shown after the background under the control was
// taken, over the background of its area as the paint has just composed it. A paint that
// composes only part of the area shows only that part: the band is drawn for it and kept
// as still to be drawn, since elsewhere the target holds an older picture (an earlier frame
// among it).
void CDuiAnimateImage::PrepareBand(CDC& dc, CRect rcUpdate, int nBand)
{
    if (static_cast<size_t>(nBand) >= m_vecBandDrawn.size() || m_vecBandDrawn[nBand])
        return;
    CRect rcArea = m_rcBand;
    rcArea.OffsetRect(m_rc.TopLeft());
    DrawBand(dc, nBand);
    CRect rcComposed;
    m_vecBandDrawn[nBand] = rcComposed.IntersectRect(&rcArea, &rcUpdate) && rcComposed == rcArea;
}

// The background under the control is copied; the bands are drawn as their frames come to
// be shown (PrepareBand), so that a new background costs one frame's drawing, not every frame's.
void CDuiAnimateImage::DrawBands(CDC& dc, int nWidth, int nHeight)
{
    const int cw = m_sizeImage.cx, ch = m_sizeImage.cy;
    int x = 0, y = 0;
    if (m_uAlignment == DUI_ALIGN_RIGHT)
        x = nWidth - cw;
    else if (m_uAlignment == DUI_ALIGN_CENTER)
        x = (nWidth - cw) / 2;
    if (m_uVAlignment == DUI_VALIGN_BOTTOM)
        y = nHeight - ch;
    else if (m_uVAlignment == DUI_VALIGN_MIDDLE)
        y = (nHeight - ch) / 2;
    m_ptCell = CPoint(x, y);
    m_rcBand = BandArea(nWidth, nHeight, m_ptCell);
    const int bw = m_rcBand.Width(), bh = m_rcBand.Height();
    // A band beside the background takes the background's height, one below it its width:
    // frames wide and low lie below, narrow and high ones beside.
    const unsigned long long nBeside = static_cast<unsigned long long>(bw) * static_cast<unsigned long long>(nHeight);
    const unsigned long long nBelow = static_cast<unsigned long long>(nWidth) * static_cast<unsigned long long>(bh);
    m_bBandsBelow = nBelow < nBeside;
    m_bUpdate = TRUE;
    m_nBands = ChargeBands(AtLeastOne(m_nMaxIndex),
        static_cast<unsigned long long>(nWidth) * static_cast<unsigned long long>(nHeight), std::min(nBeside, nBelow));
    m_bShown = m_nBands >= 0;
    if (!m_bShown) {
        m_nBands = 0;
        ReleaseMemDC(m_memDC, m_memBitmap, m_hOldMemBitmap);
        m_sizeMemDC = CSize(0, 0);
        return;
    }
    // Cut, the animation plays the frames that kept their bands.
    if (m_nBands > 0 && m_nBands < m_nMaxIndex)
        m_nMaxIndex = m_nBands;
    const CPoint ptEnd = BandOrigin(m_nBands);
    if (!PrepareMemDC(dc, m_bBandsBelow ? nWidth : ptEnd.x, m_bBandsBelow ? ptEnd.y : nHeight)) {
        // No bitmap to hold the bands: their charge goes back, and the next paint tries again.
        m_bShown = FALSE;
        m_nBands = 0;
        m_bandCharge.Release();
        m_bUpdate = FALSE;
        return;
    }
    m_memDC.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    m_vecBandDrawn.assign(static_cast<size_t>(m_nBands), false);
}

// Band i: the background of the bands' area as the target holds it now, and frame i over it.
void CDuiAnimateImage::DrawBand(CDC& dc, int i)
{
    const int cw = m_sizeImage.cx, ch = m_sizeImage.cy;
    const int bw = m_rcBand.Width(), bh = m_rcBand.Height();
    const CPoint ptBand = BandOrigin(i);
    m_memDC.BitBlt(ptBand.x, ptBand.y, bw, bh, &dc, m_rc.left + m_rcBand.left, m_rc.top + m_rcBand.top, SRCCOPY);
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    // A frame drawn where the band's area ends would spill into the next band.
    graphics.SetClip(Gdiplus::Rect(ptBand.x, ptBand.y, bw, bh));
    const int nOriginX = ptBand.x - m_rcBand.left + m_ptCell.x, nOriginY = ptBand.y - m_rcBand.top + m_ptCell.y;
    if (m_bGifMode) {
        const std::vector<GifFrame>& frames = GetGifFrames();
        if (i >= static_cast<int>(frames.size()) || !frames[i].pImage)
            return;
        const GifFrame& frame = frames[i];
        // Decoders differ: some give the frame on the whole logical screen, others only
        // the frame's own rectangle.
        const BOOL bWholeScreen = static_cast<int>(frame.pImage->GetWidth()) >= frame.nLeft + frame.nWidth
            && static_cast<int>(frame.pImage->GetHeight()) >= frame.nTop + frame.nHeight;
        graphics.DrawImage(frame.pImage.get(), Gdiplus::Rect(nOriginX + frame.nLeft, nOriginY + frame.nTop,
            frame.nWidth, frame.nHeight), bWholeScreen ? frame.nLeft : 0, bWholeScreen ? frame.nTop : 0,
            frame.nWidth, frame.nHeight, Gdiplus::UnitPixel);
    } else if (m_pImage) {
        graphics.DrawImage(m_pImage, Gdiplus::Rect(nOriginX, nOriginY, cw, ch), cw * i, 0, cw, ch, Gdiplus::UnitPixel);
    }
}

CPoint CDuiAnimateImage::BandOrigin(int i) const
{
    return m_bBandsBelow ? CPoint(0, m_rc.Height() + i * m_rcBand.Height())
                         : CPoint(m_rc.Width() + i * m_rcBand.Width(), 0);
}

CRect CDuiAnimateImage::BandArea(int nWidth, int nHeight, CPoint ptCell) const
{
    CRect rcArea(ptCell.x, ptCell.y, ptCell.x + m_sizeImage.cx, ptCell.y + m_sizeImage.cy);
    if (m_bGifMode) {
        for (const GifFrame& frame : GetGifFrames()) {
            const CRect rcFrame(ptCell.x + frame.nLeft, ptCell.y + frame.nTop, ptCell.x + frame.nLeft + frame.nWidth,
                ptCell.y + frame.nTop + frame.nHeight);
            if (!rcFrame.IsRectEmpty())
                rcArea.UnionRect(rcArea, rcFrame);
        }
    }
    CRect rcBand;
    if (!rcBand.IntersectRect(rcArea, CRect(0, 0, nWidth, nHeight)))
        return CRect();
    return rcBand;
}

int CDuiAnimateImage::ChargeBands(int nFrames, unsigned long long nBackground, unsigned long long nBandPixels)
{
    const int nWanted = nBandPixels == 0 ? 0 : nFrames;
    DuiSystem* pSystem = DuiSystem::Instance();
    if (!pSystem) {
        m_bandCharge.Release();
        return nWanted;
    }
    if (m_bandCharge.GetPixels() == nBackground + nBandPixels * static_cast<unsigned long long>(nWanted))
        return nWanted;
    CDuiSkinPackage& package = pSystem->GetSkinPackage();
    // What this control holds now is given back before its new picture is charged.
    m_bandCharge.Release();
    const unsigned long long nLeft = package.GetImageBudget().GetRemainingPixels();
    const CString strWhat = m_strFile.IsEmpty() ? L"of the animation " + GetName() : m_strFile;
    const unsigned long long nFit = (nBandPixels == 0 || nBackground > nLeft) ? 0 : (nLeft - nBackground) / nBandPixels;
    const int nBands = static_cast<int>(std::min<unsigned long long>(nFit, static_cast<unsigned long long>(nWanted)));
    if (nBands < nWanted && nBackground <= nLeft)
        package.LogImageCut(strWhat, nBands, nWanted);
    if (!package.ChargeImageCopy(strWhat, nBackground + nBandPixels * static_cast<unsigned long long>(nBands), m_bandCharge))
        return -1;
    return nBands;
}

// The band shown: an index set outside the frames (by "index") shows the first one.
int CDuiAnimateImage::ShownIndex() const
{
    return (m_nIndex >= 0 && m_nIndex < AtLeastOne(m_nMaxIndex)) ? m_nIndex : 0;
}

BOOL CDuiAnimateImage::OnControlTimer()
{
    if (!m_bRunTime || !m_bIsVisible)
        return FALSE;
    if (++m_nCount < m_nTimerCount)
        return FALSE;
    m_nIndex = (m_nIndex + 1 >= AtLeastOne(m_nMaxIndex)) ? 0 : m_nIndex + 1;
    m_nCount = 0;
    // Once the memory picture is made, a tick shows another band in the frames' area, and
    // what lies over that area is drawn again over the new frame.
    if (m_bUpdate && m_bShown && !m_rcBand.IsRectEmpty()) {
        CRect rcFrame = m_rcBand;
        rcFrame.OffsetRect(m_rc.TopLeft());
        UpdateFrame(rcFrame);
    } else if (!m_bUpdate) {
        UpdateControl(FALSE);
    }
    const std::vector<GifFrame>& frames = GetGifFrames();
    if (m_bGifMode && m_nIndex < static_cast<int>(frames.size()))
        m_nTimerCount = TicksOfDelay(frames[m_nIndex].nDelay);
    return TRUE;
}
