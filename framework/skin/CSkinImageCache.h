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
// is read and decoded once, whatever its size: what the package admits is charged against
// its bound once (CSkinImageBudget), and is kept once. A kept picture is one block of
// 32-bit pixels; whoever holds it draws it and never changes it, and it lives as long as its
// last holder (after the cache is emptied, too). Every image handed out is a view of the
// block: the cache's own view, shared, or a view of the asker's own that the asker deletes
// (a GDI+ bitmap over the block, a few bytes). Pictures are kept by the name asked for and by
// the colour-management flag, which changes the decode; an animation is kept as the frame
// it shows. User-interface thread only.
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
    // Keeps a picture just decoded for the name (the decode is let go) and returns it as
    // kept; returns null and leaves the decode with the caller when its pixels cannot be had.
    std::shared_ptr<Gdiplus::Image> Keep(const CString& strName, BOOL bUseIcm, std::unique_ptr<Gdiplus::Image>& pDecoded);
    // A view of a kept picture that the caller owns; it holds the pixels while it lives.
    static Gdiplus::Image* NewView(const std::shared_ptr<Gdiplus::Image>& pKept);
    // Forgets every kept picture; holders keep theirs. Runs before GDI+ shuts down.
    void Clear();
    // For tests of what a picture that cannot be kept gives back: the keep after nKeeps more
    // fails as if its pixels could not be had, once; a negative count fails none.
    void FailKeepAfter(int nKeeps) { m_nKeepsBeforeFailure = nKeeps; }

private:
    // The key of the name in m_strKey, which is kept between look-ups: every picture of a
    // dialog of many asks, and a fresh key apiece would cost an allocation apiece.
    const std::wstring& KeyOf(const CString& strName, BOOL bUseIcm);

    // state
    std::unordered_map<std::wstring, std::shared_ptr<Gdiplus::Image>> m_mapImages;
    std::wstring m_strKey;
    // The picture found last, by the name as it was asked for: the pictures of a dialog ask
    // for one image many times in a row, and the name then needs no key made of it.
    std::wstring m_strLastName;
    BOOL m_bLastUseIcm { FALSE };
    std::shared_ptr<Gdiplus::Image> m_pLast;
    int m_nKeepsBeforeFailure { -1 };
};
