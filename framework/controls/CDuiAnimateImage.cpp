#include "framework/controls/CDuiAnimateImage.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/CGifFrameSplitter.h"
#include "framework/skin/DuiImageLoad.h"
#include <algorithm>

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
    if (m_bGifMode && m_nMaxIndex > static_cast<int>(m_vecFrames.size()))
        m_nMaxIndex = static_cast<int>(m_vecFrames.size());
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
    std::vector<BYTE> data;
    // Within the bounds of the skin's images: an animation of too many frames comes cut.
    if (!DuiSystem::Instance()->LoadImageBytes(strFile, data))
        return FALSE;
    SetImageCount(1);
    if (data.size() < 3 || data[0] != 'G' || data[1] != 'I' || data[2] != 'F') {
        SetImage(strFile);
        return TRUE;
    }
    CGifFrameSplitter splitter(data.data(), data.size());
    const int nCounted = splitter.CountFrames();
    if (nCounted == 0)
        return FALSE;
    if (nCounted == 1) {
        SetImage(strFile);
        return TRUE;
    }
    m_bGifMode = TRUE;
    m_sizeImage = splitter.GetScreenSize();
    GifFrameBytes frame;
    while (splitter.GetNextFrame(frame)) {
        GifFrame record;
        Gdiplus::Image* pImage = nullptr;
        // A frame that makes no image (only a plain text block) shows the background only.
        if (LoadImageFromMemory(frame.bytes.data(), static_cast<DWORD>(frame.bytes.size()), m_nImageEcm, pImage))
            record.pImage.reset(pImage);
        record.nWidth = frame.nWidth;
        record.nHeight = frame.nHeight;
        record.nLeft = frame.nLeft;
        record.nTop = frame.nTop;
        record.nDelay = frame.nDelay;
        m_vecFrames.push_back(std::move(record));
    }
    if (m_vecFrames.empty()) {
        m_bGifMode = FALSE;
        return FALSE;
    }
    // Only the frames that were read have bands to show.
    m_nMaxIndex = static_cast<int>(m_vecFrames.size());
    SetImageCount(m_nMaxIndex);
    m_nTimerCount = TicksOfDelay(m_vecFrames.front().nDelay);
    return TRUE;
}

void CDuiAnimateImage::ClearFrames()
{
    m_vecFrames.clear();
    m_bGifMode = FALSE;
}

// CControlBase overrides

void CDuiAnimateImage::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    if (!m_bUpdate)
        DrawBands(dc, nWidth, nHeight);
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, 0, 0, SRCCOPY);
    const int nShown = ShownIndex();
    if (nShown < m_nBands && !m_rcBand.IsRectEmpty())
        dc.BitBlt(m_rc.left + m_rcBand.left, m_rc.top + m_rcBand.top, m_rcBand.Width(), m_rcBand.Height(), &m_memDC,
            nWidth + nShown * m_rcBand.Width(), 0, SRCCOPY);
}

// The background under the control is copied once; every frame is drawn once, over the
// background of its area, into its own band after it.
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
    m_rcBand = BandArea(nWidth, nHeight, CPoint(x, y));
    const int bw = m_rcBand.Width(), bh = m_rcBand.Height();
    m_nBands = ChargeBands(AtLeastOne(m_nMaxIndex), m_rcBand.Size());
    // Cut, the animation plays the frames that kept their bands.
    if (m_nBands > 0 && m_nBands < m_nMaxIndex)
        m_nMaxIndex = m_nBands;
    PrepareMemDC(dc, nWidth + m_nBands * bw, nHeight);
    m_memDC.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    for (int i = 0; i < m_nBands; ++i) {
        const int nBandLeft = nWidth + i * bw;
        m_memDC.BitBlt(nBandLeft, 0, bw, bh, &dc, m_rc.left + m_rcBand.left, m_rc.top + m_rcBand.top, SRCCOPY);
        // A frame drawn where the band's area ends would spill into the next band.
        graphics.SetClip(Gdiplus::Rect(nBandLeft, 0, bw, bh));
        const int nOriginX = nBandLeft - m_rcBand.left + x, nOriginY = y - m_rcBand.top;
        if (m_bGifMode) {
            if (i >= static_cast<int>(m_vecFrames.size()) || !m_vecFrames[i].pImage)
                continue;
            const GifFrame& frame = m_vecFrames[i];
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
}

CRect CDuiAnimateImage::BandArea(int nWidth, int nHeight, CPoint ptCell) const
{
    CRect rcArea(ptCell.x, ptCell.y, ptCell.x + m_sizeImage.cx, ptCell.y + m_sizeImage.cy);
    if (m_bGifMode) {
        for (const GifFrame& frame : m_vecFrames) {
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

int CDuiAnimateImage::ChargeBands(int nFrames, CSize sizeBand)
{
    const unsigned long long nBandPixels = static_cast<unsigned long long>(std::max(0L, sizeBand.cx))
        * static_cast<unsigned long long>(std::max(0L, sizeBand.cy));
    DuiSystem* pSystem = DuiSystem::Instance();
    if (nBandPixels == 0 || !pSystem) {
        m_bandCharge.Release();
        return nBandPixels == 0 ? 0 : nFrames;
    }
    if (m_bandCharge.GetPixels() == nBandPixels * static_cast<unsigned long long>(nFrames))
        return nFrames;
    CDuiSkinPackage& package = pSystem->GetSkinPackage();
    // What this control holds now is given back before its new bands are charged.
    m_bandCharge.Release();
    const unsigned long long nFit = package.GetImageBudget().GetRemainingPixels() / nBandPixels;
    const int nBands = static_cast<int>(std::min<unsigned long long>(nFit, static_cast<unsigned long long>(nFrames)));
    const CString strWhat = m_strFile.IsEmpty() ? L"of the animation " + GetName() : m_strFile;
    if (nBands < nFrames)
        package.LogImageCut(strWhat, nBands, nFrames);
    if (nBands > 0 && !package.ChargeImageCopy(strWhat, nBandPixels * static_cast<unsigned long long>(nBands), m_bandCharge))
        return 0;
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
    UpdateControl(FALSE);
    if (m_bGifMode && m_nIndex < static_cast<int>(m_vecFrames.size()))
        m_nTimerCount = TicksOfDelay(m_vecFrames[m_nIndex].nDelay);
    return TRUE;
}
