#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CSize.h"
#include <gdiplus.h>
#include <memory>

// One owned image of a slider or a progress bar ("img-back", "img-fore", "img-thumb") with
// the size it was loaded with. Loading again drops the old image first; a failed load
// leaves none.
class CDuiBarImage
{
public:
    // attributes
    Gdiplus::Image* Get() const { return m_pImage.get(); }
    CSize GetSize() const { return m_size; }

    // operations
    BOOL LoadFile(const CString& strFile, BOOL bUseIcm);
    BOOL LoadResource(UINT nResourceID, const CString& strType, BOOL bUseIcm);
    // The image reference of an attribute: "skin:" name, a file when it holds a ".",
    // otherwise a resource number as "PNG", then "BMP". S_FALSE while loading, else S_OK;
    // E_FAIL for an empty value or an image that does not load.
    HRESULT OnAttribute(const CString& strValue, BOOL bLoading, BOOL bUseIcm);

private:
    BOOL Take(Gdiplus::Image* pImage);

    // state
    std::unique_ptr<Gdiplus::Image> m_pImage;
    CSize m_size { 0, 0 };
};
