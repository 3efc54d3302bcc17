/*
 * Copies face, size and style from the skin font entry that a font attribute names, writing
 * nothing when the name is empty or unknown.
 */
#include "framework/objects/DuiFontAttribute.h"
#include "framework/objects/CDuiObject.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiFontInfo.h"

HRESULT SetFontAttribute(const CString& strValue, BOOL bLoading, CString& strFont, int& nSize, int& nStyle)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    const DuiFontInfo* pInfo = DuiSystem::Instance()->GetFont(strValue);
    if (!pInfo)
        return E_FAIL;
    strFont = pInfo->strFont;
    nSize = pInfo->nFontWidth;
    nStyle = pInfo->nFontStyle;
    return CDuiObject::LoadingResult(bLoading);
}
