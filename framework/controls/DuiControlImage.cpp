/*
 * Turns a control's image attribute into a GDI+ image, and draws a rectangle of an image at its
 * own size.
 */
#include "framework/controls/DuiControlImage.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/runtime/DuiSystem.h"
#include <memory>

namespace {

const WCHAR kSkinPrefix[] = L"skin:";

} // namespace

BOOL LoadControlImage(const CString& strValue, BOOL bUseIcm, Gdiplus::Image*& pImage)
{
    pImage = nullptr;
    CString strImage = strValue;
    // Only a prefix at the start counts. The whole value, prefix included, goes to GetSkin, and
    // its answer is then classified like any other value.
    if (strImage.Find(kSkinPrefix) == 0)
        strImage = DuiSystem::Instance()->GetSkin(strValue);
    if (strImage.IsEmpty())
        return FALSE;
    // Any dot marks a file; success needs both a TRUE return and a non-null image.
    if (strImage.Find(L'.') >= 0)
        return DuiSystem::Instance()->LoadImageFile(strImage, bUseIcm, pImage) && pImage;
    // Without a dot, the text is a resource number, tried as PNG and then as BMP. Non-numeric text
    // gives 0.
    const UINT nResourceID = static_cast<UINT>(_wtoi(strImage));
    if (LoadImageFromResource(nResourceID, L"PNG", bUseIcm, pImage))
        return TRUE;
    return LoadImageFromResource(nResourceID, L"BMP", bUseIcm, pImage);
}

void DrawImagePart(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, POINT ptDest, const RECT& rcPart)
{
    const int nWidth = rcPart.right - rcPart.left, nHeight = rcPart.bottom - rcPart.top;
    if (!pImage || nWidth <= 0 || nHeight <= 0)
        return;
    const Gdiplus::Rect rcDest(ptDest.x, ptDest.y, nWidth, nHeight);
    const bool bWhole = rcPart.left == 0 && rcPart.top == 0 && nWidth == static_cast<int>(pImage->GetWidth())
        && nHeight == static_cast<int>(pImage->GetHeight());
    // A bitmap part is cloned and drawn whole: rcPart (32,0,64,16) draws a 32×16 copy at ptDest.
    // The whole image, other image types or a failed clone draw from the source rectangle instead.
    if (!bWhole && pImage->GetType() == Gdiplus::ImageTypeBitmap) {
        Gdiplus::Bitmap& bitmap = static_cast<Gdiplus::Bitmap&>(*pImage);
        const std::unique_ptr<Gdiplus::Bitmap> pPart(
            bitmap.Clone(rcPart.left, rcPart.top, nWidth, nHeight, bitmap.GetPixelFormat()));
        if (pPart && pPart->GetLastStatus() == Gdiplus::Ok) {
            graphics.DrawImage(pPart.get(), rcDest, 0, 0, nWidth, nHeight, Gdiplus::UnitPixel);
            return;
        }
    }
    graphics.DrawImage(pImage, rcDest, rcPart.left, rcPart.top, nWidth, nHeight, Gdiplus::UnitPixel);
}
