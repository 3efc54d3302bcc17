#include "framework/skin/CSkinImageCache.h"
#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// A picture larger than this is not kept: the cache would hold it for the package's life.
const unsigned long long kMaxKeptImageBytes = 4ull * 1024 * 1024;
// All kept pictures together; beyond it pictures are decoded for each asker, as they were.
const unsigned long long kMaxKeptBytes = 64ull * 1024 * 1024;

unsigned long long PixelBytesOf(Gdiplus::Image& image)
{
    return 4ull * image.GetWidth() * image.GetHeight();
}

bool IsStill(Gdiplus::Image& image)
{
    if (image.GetType() != Gdiplus::ImageTypeBitmap)
        return false;
    const UINT nDimensions = image.GetFrameDimensionsCount();
    if (nDimensions == 0)
        return true;
    std::vector<GUID> dimensions(nDimensions);
    if (image.GetFrameDimensionsList(dimensions.data(), nDimensions) != Gdiplus::Ok)
        return false;
    for (const GUID& dimension : dimensions) {
        if (image.GetFrameCount(&dimension) > 1)
            return false;
    }
    return true;
}

} // namespace

// construction

CSkinImageCache::~CSkinImageCache()
{
    Clear();
}

// operations

std::shared_ptr<Gdiplus::Image> CSkinImageCache::Find(const CString& strName, BOOL bUseIcm)
{
    if (m_pLast && m_bLastUseIcm == bUseIcm
        && m_strLastName.compare(0, std::wstring::npos, strName.GetString(), static_cast<size_t>(strName.GetLength()))
            == 0)
        return m_pLast;
    const auto it = m_mapImages.find(KeyOf(strName, bUseIcm));
    if (it == m_mapImages.end())
        return nullptr;
    m_strLastName.assign(strName.GetString(), static_cast<size_t>(strName.GetLength()));
    m_bLastUseIcm = bUseIcm;
    m_pLast = it->second;
    return m_pLast;
}

std::shared_ptr<Gdiplus::Image> CSkinImageCache::Keep(const CString& strName, BOOL bUseIcm,
    std::unique_ptr<Gdiplus::Image>& pDecoded)
{
    if (!pDecoded)
        return nullptr;
    const unsigned long long nBytes = PixelBytesOf(*pDecoded);
    if (nBytes > kMaxKeptImageBytes || m_nKeptBytes + nBytes > kMaxKeptBytes || !IsStill(*pDecoded))
        return nullptr;
    m_pLast.reset();
    std::shared_ptr<Gdiplus::Image>& pKept = m_mapImages[KeyOf(strName, bUseIcm)];
    if (pKept)
        m_nKeptBytes -= PixelBytesOf(*pKept);
    pKept.reset(pDecoded.release());
    m_nKeptBytes += nBytes;
    return pKept;
}

void CSkinImageCache::Clear()
{
    m_pLast.reset();
    m_mapImages.clear();
    m_nKeptBytes = 0;
}

const std::wstring& CSkinImageCache::KeyOf(const CString& strName, BOOL bUseIcm)
{
    // One file by any spelling the package accepts: either case, either slash.
    m_strKey.assign(bUseIcm ? L"icm|" : L"|");
    const size_t nPrefix = m_strKey.size();
    m_strKey.append(strName.GetString(), static_cast<size_t>(strName.GetLength()));
    CStringTraits<wchar_t>::MakeLower(&m_strKey[nPrefix], strName.GetLength());
    std::replace(m_strKey.begin() + static_cast<std::ptrdiff_t>(nPrefix), m_strKey.end(), L'/', L'\\');
    return m_strKey;
}
