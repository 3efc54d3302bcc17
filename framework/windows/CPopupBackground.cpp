/*
 * Reads a popup's background attributes, loads the picture they name and draws the background.
 * SetAttribute clears m_change, lets a static attribute table either call OnAttributeBkMode or
 * OnAttributeBkImage or store a number straight into a field, and then hands the recorded change
 * back to the caller. A value that is refused leaves the current mode and picture as they were.
 * Draw shows the picture whole, as a frame or as a nine-grid, and without a picture it paints a
 * one-pixel border around a solid fill.
 */
#include "framework/windows/CPopupBackground.h"
#include "framework/objects/CDuiObject.h"
#include "framework/objects/DuiAttributeTable.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/windows/CDuiWindowAttributes.h"
#include <cstdlib>

namespace {

const WCHAR kSkinPrefix[] = L"skin:";
const COLORREF kBorderColour = RGB(0, 147, 209);
const COLORREF kFillColour = RGB(255, 255, 255);

} // namespace

DWORD CPopupBackground::GetLayeredFlags() const
{
    // An alpha of 0 asks for no layered blending at all; any other value picks the flag by whether
    // a picture is loaded.
    if (m_nBackAlpha == 0)
        return 0;
    return m_pImage ? ULW_ALPHA : ULW_COLORKEY;
}

HRESULT CPopupBackground::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading,
    Change& change)
{
    typedef DuiAttributeTable<CPopupBackground> Table;
    static const Table table {
        Table::Method(L"bkmode", &CPopupBackground::OnAttributeBkMode),
        Table::Method(L"bkimg", &CPopupBackground::OnAttributeBkImage),
        Table::Number(L"bkalpha", &CPopupBackground::m_nBackAlpha, S_OK, &CDuiWindowAttributes::ReadNumber),
        Table::Number(L"translucent", &CPopupBackground::m_nTranslucent, S_OK, &CDuiWindowAttributes::ReadOpacity),
    };
    // Cleared before dispatch so that a numeric attribute, which no handler marks, reports
    // ChangeNone rather than the previous call's change.
    m_change = ChangeNone;
    const HRESULT hr = table.Set(*this, strName, strValue, bLoading);
    change = m_change;
    return hr;
}

HRESULT CPopupBackground::OnAttributeBkMode(const CString& strValue, BOOL bLoading)
{
    int nMode = -1;
    if (strValue == L"image")
        nMode = kModeImage;
    else if (strValue == L"frame")
        nMode = kModeFrame;
    else if (strValue == L"mid")
        nMode = kModeMid;
    if (nMode < 0)
        return E_FAIL;
    m_enBackMode = nMode;
    m_change = ChangeMode;
    return CDuiObject::LoadingResult(bLoading);
}

HRESULT CPopupBackground::OnAttributeBkImage(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strImage = strValue;
    // Only a value that starts with the prefix is looked up in the skin; an empty lookup result
    // fails instead of loading nothing.
    if (strImage.Find(kSkinPrefix) == 0) {
        strImage = DuiSystem::Instance()->GetSkin(strImage);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    Gdiplus::Image* pImage = nullptr;
    BOOL bLoaded = FALSE;
    // A value with no dot is read as a numeric PNG resource id ("130" gives 130); any dot means a
    // file path. Text that is not a number gives 0 from _wtoi.
    if (strImage.Find(L'.') < 0)
        bLoaded = LoadImageFromResource(static_cast<UINT>(_wtoi(strImage)), L"PNG", m_nImageEcm, pImage);
    else
        bLoaded = DuiSystem::Instance()->LoadImageFile(strImage, m_nImageEcm, pImage);
    // Takes ownership at once, so a load that reports failure but still returns a picture has that
    // picture freed.
    std::unique_ptr<Gdiplus::Image> loaded(pImage);
    if (!bLoaded || !loaded)
        return E_FAIL;
    // The previous picture is replaced only after a successful load.
    m_pImage = std::move(loaded);
    m_nBackWidth = static_cast<int>(m_pImage->GetWidth());
    m_nBackHeight = static_cast<int>(m_pImage->GetHeight());
    m_change = ChangeImage;
    return CDuiObject::LoadingResult(bLoading);
}

void CPopupBackground::Draw(CDC& dc, const CRect& rcClient, int nFrameSize, const CRect& rcCorners) const
{
    if (!m_pImage) {
        // The whole rectangle is filled in the border colour and then inset by one pixel: a 100x50
        // client gets a 98x48 inner fill inside a 1-pixel edge.
        dc.FillSolidRect(&rcClient, kBorderColour);
        CRect rcInside = rcClient;
        rcInside.DeflateRect(1, 1);
        dc.FillSolidRect(&rcInside, kFillColour);
        return;
    }
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    Gdiplus::Image* pImage = m_pImage.get();
    if (m_enBackMode == kModeFrame) {
        DrawImageFrame(graphics, pImage, rcClient, 0, 0, m_nBackWidth, m_nBackHeight, nFrameSize);
    } else if (m_enBackMode == kModeMid) {
        DrawImageFrameEx(graphics, pImage, rcClient, 0, 0, m_nBackWidth, m_nBackHeight, rcCorners.left,
            rcCorners.top, rcCorners.right, rcCorners.bottom);
    } else {
        // The image mode draws the picture at its own size from the client origin, not stretched
        // to rcClient.
        graphics.DrawImage(pImage, Gdiplus::Rect(0, 0, m_nBackWidth, m_nBackHeight), 0, 0, m_nBackWidth,
            m_nBackHeight, Gdiplus::UnitPixel);
    }
}
