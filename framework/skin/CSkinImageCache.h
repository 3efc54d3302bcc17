#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <objidl.h>
#include <gdiplus.h>
#include <memory>
#include <string>
#include <unordered_map>

// The decoded pictures of one skin package, so that an image file that many controls name
// is read and decoded once. A kept picture is shared: whoever holds it draws it and never
// changes it, and it lives as long as its last holder (after the cache is emptied, too).
// Pictures are kept by the name asked for and by the colour-management flag, which
// changes the decode. Only still pictures are kept (a copy of an animation would keep its
// first frame only) and only within a memory budget. User-interface thread only.
class DUIKIT_API CSkinImageCache
{
public:
    // construction
    CSkinImageCache() = default;
    ~CSkinImageCache();
    CSkinImageCache(const CSkinImageCache&) = delete;
    CSkinImageCache& operator=(const CSkinImageCache&) = delete;

    // attributes
    size_t GetCount() const { return m_mapImages.size(); }

    // operations
    // The picture kept for the name, or null.
    std::shared_ptr<Gdiplus::Image> Find(const CString& strName, BOOL bUseIcm);
    // Takes a picture just decoded for the name when it may be kept, and returns it as
    // kept; returns null and leaves it with the caller otherwise.
    std::shared_ptr<Gdiplus::Image> Keep(const CString& strName, BOOL bUseIcm, std::unique_ptr<Gdiplus::Image>& pDecoded);
    // Forgets every kept picture; holders keep theirs. Runs before GDI+ shuts down.
    void Clear();

private:
    // The key of the name in m_strKey, which is kept between look-ups: every picture of a
    // dialog of many asks, and a fresh key apiece would cost an allocation apiece.
    const std::wstring& KeyOf(const CString& strName, BOOL bUseIcm);

    // state
    std::unordered_map<std::wstring, std::shared_ptr<Gdiplus::Image>> m_mapImages;
    unsigned long long m_nKeptBytes { 0 };
    std::wstring m_strKey;
    // The picture found last, by the name as it was asked for: the pictures of a dialog ask
    // for one image many times in a row, and the name then needs no key made of it.
    std::wstring m_strLastName;
    BOOL m_bLastUseIcm { FALSE };
    std::shared_ptr<Gdiplus::Image> m_pLast;
};
