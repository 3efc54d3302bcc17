#include "framework/controls/DuiControlImage.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/runtime/DuiSystem.h"

namespace {

const WCHAR kSkinPrefix[] = L"skin:";

} // namespace

BOOL LoadControlImage(const CString& strValue, BOOL bUseIcm, Gdiplus::Image*& pImage)
{
    pImage = nullptr;
    CString strImage = strValue;
    if (strImage.Find(kSkinPrefix) == 0)
        strImage = DuiSystem::Instance()->GetSkin(strValue);
    if (strImage.IsEmpty())
        return FALSE;
    if (strImage.Find(L'.') >= 0)
        return DuiSystem::Instance()->LoadImageFile(strImage, bUseIcm, pImage) && pImage;
    const UINT nResourceID = static_cast<UINT>(_wtoi(strImage));
    if (LoadImageFromResource(nResourceID, L"PNG", bUseIcm, pImage))
        return TRUE;
    return LoadImageFromResource(nResourceID, L"BMP", bUseIcm, pImage);
}
