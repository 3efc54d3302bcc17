/*
 * Draws the control's image in one of five show modes into a kept memory image, its face, and
 * copies that face to the screen at each paint. DrawControl rebuilds the face only while m_bUpdate
 * is clear. DrawFace sets that flag, charges the face's pixels through ChargeFace, prepares the
 * memory image and hands drawing to the mode's drawer. DropFace gives back the charge and the
 * memory image together, so a face is copied only while both are held.
 */
#include "framework/controls/CDuiPicture.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/runtime/DuiSystem.h"
#include <iterator>
#include <memory>
#include <new>

namespace {

void DrawCell(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, int x, int y, int nWidth, int nHeight, int nSrcWidth,
    int nSrcHeight)
{
    graphics.DrawImage(pImage, Gdiplus::Rect(x, y, nWidth, nHeight), 0, 0, nSrcWidth, nSrcHeight, Gdiplus::UnitPixel);
}

} // namespace

// construction

CDuiPicture::CDuiPicture(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    SetImageCount(1);
}

CDuiPicture::CDuiPicture(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, CString(), bIsVisible)
{
    SetImageCount(1);
}

CDuiPicture::~CDuiPicture() = default;

// operations

BOOL CDuiPicture::SetShowMode(int nShowMode, int nFrameSize)
{
    // Nothing changes, and FALSE comes back with no update, when the mode is the same and either
    // it is not the frame mode or the frame size is the same. For example, MODE_TILE over
    // MODE_TILE with size 5 keeps the old size 3. A new mode stores the given frame size whatever
    // that mode is.
    if (nShowMode == m_nShowMode) {
        if (nShowMode != MODE_FRAME || nFrameSize == m_nFrameSize)
            return FALSE;
        m_nFrameSize = nFrameSize;
    } else {
        m_nShowMode = nShowMode;
        m_nFrameSize = nFrameSize;
    }
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL CDuiPicture::SetShowModeMid(int nWLT, int nHLT, int nWRB, int nHRB)
{
    m_nWLT = nWLT;
    m_nHLT = nHLT;
    m_nWRB = nWRB;
    m_nHRB = nHRB;
    m_nShowMode = MODE_MID;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

// overrides

BOOL CDuiPicture::IsClass(LPCTSTR lpszName)
{
    if (lpszName && wcscmp(lpszName, L"img") == 0)
        return TRUE;
    return CControlBaseFont::IsClass(lpszName);
}

LPCTSTR CDuiPicture::GetClassName()
{
    return L"img";
}

LPCTSTR CDuiPicture::GetBaseClassName()
{
    return L"controlfont";
}

HRESULT CDuiPicture::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttributeUncopied(strName, strValue, bLoading);
    if (SUCCEEDED(hr))
        return hr;

    // StrToIntW reads only leading digits, so text that is not a number stores 0; these values are
    // stored without an update.
    if (strName == L"framesize")
        m_nFrameSize = ::StrToIntW(strValue);
    else if (strName == L"width-lt")
        m_nWLT = ::StrToIntW(strValue);
    else if (strName == L"height-lt")
        m_nHLT = ::StrToIntW(strValue);
    else if (strName == L"width-rb")
        m_nWRB = ::StrToIntW(strValue);
    else if (strName == L"height-rb")
        m_nHRB = ::StrToIntW(strValue);
    else if (strName == L"mode") {
        // Each name's index is its show mode, so "frame" is index 3, MODE_FRAME. An unknown name
        // fails and leaves the mode as it was.
        static const LPCTSTR modes[] = { L"normal", L"tile", L"extrude", L"frame", L"mid" };
        for (int i = 0; i < static_cast<int>(std::size(modes)); ++i) {
            if (strValue == modes[i]) {
                m_nShowMode = i;
                return S_OK;
            }
        }
        return E_FAIL;
    } else
        return E_FAIL;
    return S_FALSE;
}

void CDuiPicture::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // A clear m_bUpdate asks for a new face. If building it runs out of memory, the partial face
    // is dropped and logged when the runtime exists. DrawFace has already set m_bUpdate, so later
    // paints show no face until the flag is cleared again, instead of retrying each time.
    if (!m_bUpdate) {
        try {
            DrawFace(dc, nWidth, nHeight);
        } catch (const std::bad_alloc&) {
            DropFace();
            if (DuiSystem* pSystem = DuiSystem::Instance())
                pSystem->GetSkinPackage().LogImageOutOfMemory(L"of the picture " + GetName());
        }
    }
    // A face is kept exactly while its charge is held and its memory image was made.
    if (m_pFaceCharge && m_memBitmap.GetSafeHandle())
        dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, 0, 0, SRCCOPY);
}

// The face is the background under the control with the image drawn over it, kept until
// the control or what lies under it changes. Without an image it would be the background
// alone, which lies under the control already: nothing is kept.
void CDuiPicture::DrawFace(CDC& dc, int nWidth, int nHeight)
{
    // Set before any check, so a picture with no image, or whose face does not fit the budget, is
    // not tried again at every paint; only a failed bitmap below clears it.
    m_bUpdate = TRUE;
    if (!m_pImage || m_sizeImage.cx <= 0 || m_sizeImage.cy <= 0 || !ChargeFace(nWidth, nHeight)) {
        DropFace();
        return;
    }
    if (!PrepareMemDC(dc, nWidth, nHeight)) {
        // No bitmap to hold the face: its charge goes back, and the next paint tries again.
        DropFace();
        m_bUpdate = FALSE;
        return;
    }
    // The face starts as a copy of what the target already holds under the control, so the image's
    // transparent parts show that background.
    m_memDC.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    // Stretched skin pieces keep their exact colours up to their edges; smoothing would
    // blend the edges with the transparent outside of the source.
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    const CRect rcFace(0, 0, nWidth, nHeight);
    // A mode outside the enumeration draws nothing over the copied background, which is still kept
    // and charged as the face.
    switch (m_nShowMode) {
    case MODE_NORMAL:
        DrawNormal(graphics, nWidth, nHeight);
        break;
    case MODE_TILE:
        DrawTiled(graphics, nWidth, nHeight);
        break;
    case MODE_EXTRUDE:
        DrawCell(graphics, m_pImage, 0, 0, nWidth, nHeight, m_sizeImage.cx, m_sizeImage.cy);
        break;
    case MODE_FRAME:
        DrawImageFrame(graphics, m_pImage, rcFace, 0, 0, m_sizeImage.cx, m_sizeImage.cy, m_nFrameSize);
        break;
    case MODE_MID:
        DrawImageFrameEx(graphics, m_pImage, rcFace, 0, 0, m_sizeImage.cx, m_sizeImage.cy, m_nWLT, m_nHLT, m_nWRB,
            m_nHRB);
        break;
    default:
        break;
    }
}

BOOL CDuiPicture::ChargeFace(int nWidth, int nHeight)
{
    // Counted in 64 bits so that a large face, say 50000 by 50000 pixels, does not overflow. The
    // charge object is made on first use, and a charge already of this pixel count is kept as it
    // is. With no runtime instance the face is accepted without charging.
    const unsigned long long nPixels = static_cast<unsigned long long>(nWidth) * static_cast<unsigned long long>(nHeight);
    if (!m_pFaceCharge)
        m_pFaceCharge = std::make_unique<CSkinImageBudget::CopyCharge>();
    DuiSystem* pSystem = DuiSystem::Instance();
    if (!pSystem || m_pFaceCharge->GetPixels() == nPixels)
        return TRUE;
    return pSystem->GetSkinPackage().ChargeImageCopy(L"of the picture " + GetName(), nPixels, *m_pFaceCharge);
}

void CDuiPicture::DropFace()
{
    m_pFaceCharge.reset();
    ReleaseMemDC(m_memDC, m_memBitmap, m_hOldMemBitmap);
    m_sizeMemDC = CSize(0, 0);
}

void CDuiPicture::DrawNormal(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    // Right alignment puts the image at the right edge, left puts it at 0, and every other value
    // centres it: a 101-pixel control and a 40-pixel image give x = 30. An image larger than the
    // control gets a negative offset and is cut at the face's edges.
    const int cw = m_sizeImage.cx, ch = m_sizeImage.cy;
    int x = 0, y = 0;
    if (m_uAlignment == DUI_ALIGN_RIGHT)
        x = nWidth - cw;
    else if (m_uAlignment != DUI_ALIGN_LEFT)
        x = (nWidth - cw) / 2;
    if (m_uVAlignment == DUI_VALIGN_BOTTOM)
        y = nHeight - ch;
    else if (m_uVAlignment != DUI_VALIGN_TOP)
        y = (nHeight - ch) / 2;
    DrawCell(graphics, m_pImage, x, y, cw, ch, cw, ch);
}

// The last row and column are cut, not scaled.
void CDuiPicture::DrawTiled(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    DrawImageTiled(graphics, m_pImage, CRect(0, 0, nWidth, nHeight), 0, 0, m_sizeImage.cx, m_sizeImage.cy);
}
