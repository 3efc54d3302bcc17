/*
 * Loads the one image of a bar control and keeps it with its pixel size. Each load first drops the
 * old image through Take(nullptr), then passes whatever pointer the loader filled in to Take,
 * which owns it and records its width and height; a null pointer leaves a size of 0×0 and a FALSE
 * result. OnAttribute resolves a "skin:" name first, then picks a file or a resource by whether
 * the name holds a dot.
 */
#include "framework/controls/CDuiBarImage.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/runtime/DuiSystem.h"

namespace {

const WCHAR kSkinPrefix[] = L"skin:";

} // namespace

BOOL CDuiBarImage::LoadFile(const CString& strFile, BOOL bUseIcm)
{
    Take(nullptr);
    Gdiplus::Image* pImage = nullptr;
    DuiSystem::Instance()->LoadImageFile(strFile, bUseIcm, pImage);
    return Take(pImage);
}

BOOL CDuiBarImage::LoadResource(UINT nResourceID, const CString& strType, BOOL bUseIcm)
{
    Take(nullptr);
    Gdiplus::Image* pImage = nullptr;
    LoadImageFromResource(nResourceID, strType, bUseIcm, pImage);
    return Take(pImage);
}

HRESULT CDuiBarImage::OnAttribute(const CString& strValue, BOOL bLoading, BOOL bUseIcm)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strImage = strValue;
    if (strValue.Find(kSkinPrefix) == 0) {
        strImage = DuiSystem::Instance()->GetSkin(strValue);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    BOOL bLoaded = FALSE;
    if (strImage.Find(L'.') >= 0) {
        bLoaded = LoadFile(strImage, bUseIcm);
    } else {
        const UINT nResourceID = static_cast<UINT>(_wtoi(strImage));
        // The resource is tried as "PNG" first; "BMP" is tried only when that fails, because ||
        // stops at the first success.
        bLoaded = LoadResource(nResourceID, L"PNG", bUseIcm) || LoadResource(nResourceID, L"BMP", bUseIcm);
    }
    if (!bLoaded)
        return E_FAIL;
    return bLoading ? S_FALSE : S_OK;
}

BOOL CDuiBarImage::Take(Gdiplus::Image* pImage)
{
    m_pImage.reset(pImage);
    m_size = pImage ? CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight())) : CSize(0, 0);
    return pImage ? TRUE : FALSE;
}
