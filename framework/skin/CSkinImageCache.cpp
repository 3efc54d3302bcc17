#include "framework/skin/CSkinImageCache.h"
#include <algorithm>
#include <cstddef>
#include <new>

namespace {

// The pixels of one picture, 32-bit ARGB (the form GDI+ draws from), rows top down.
struct PixelBlock
{
    int nWidth { 0 };
    int nHeight { 0 };
    std::unique_ptr<BYTE[]> pBits;
};

// A GDI+ bitmap over a block's pixels, holding the block while it lives: GDI+ draws from
// memory it is given without copying it.
class PixelView : public Gdiplus::Bitmap
{
public:
    explicit PixelView(const std::shared_ptr<PixelBlock>& pBlock)
        : Gdiplus::Bitmap(pBlock->nWidth, pBlock->nHeight, pBlock->nWidth * 4, PixelFormat32bppARGB, pBlock->pBits.get()),
          m_pBlock(pBlock)
    {
    }
    const std::shared_ptr<PixelBlock>& Block() const { return m_pBlock; }

private:
    std::shared_ptr<PixelBlock> m_pBlock;
};

// The shown frame of the decode as a block of its own; null when it cannot be had (no
// memory, a decode that gives no pixels).
std::shared_ptr<PixelBlock> PixelsOf(Gdiplus::Image& image)
{
    if (image.GetType() != Gdiplus::ImageTypeBitmap)
        return nullptr;
    const int nWidth = static_cast<int>(image.GetWidth()), nHeight = static_cast<int>(image.GetHeight());
    if (nWidth <= 0 || nHeight <= 0 || nWidth > 0x7FFFFFFF / 4 / nHeight)
        return nullptr;
    std::shared_ptr<PixelBlock> pBlock = std::make_shared<PixelBlock>();
    pBlock->nWidth = nWidth;
    pBlock->nHeight = nHeight;
    pBlock->pBits.reset(new (std::nothrow) BYTE[static_cast<size_t>(nWidth) * nHeight * 4]);
    if (!pBlock->pBits)
        return nullptr;
    // GDI+ converts straight into the block: no second copy of the picture is made.
    Gdiplus::Rect rcAll(0, 0, nWidth, nHeight);
    Gdiplus::BitmapData data {};
    data.Width = static_cast<UINT>(nWidth);
    data.Height = static_cast<UINT>(nHeight);
    data.Stride = nWidth * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pBlock->pBits.get();
    Gdiplus::Bitmap& bitmap = static_cast<Gdiplus::Bitmap&>(image);
    if (bitmap.LockBits(&rcAll, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
            PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return nullptr;
    bitmap.UnlockBits(&data);
    return pBlock;
}

std::unique_ptr<PixelView> NewPixelView(const std::shared_ptr<PixelBlock>& pBlock)
{
    std::unique_ptr<PixelView> pView(new PixelView(pBlock));
    if (!pView || pView->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return pView;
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
    if (m_nKeepsBeforeFailure >= 0 && m_nKeepsBeforeFailure-- == 0)
        return nullptr;
    const std::shared_ptr<PixelBlock> pBlock = PixelsOf(*pDecoded);
    if (!pBlock)
        return nullptr;
    std::unique_ptr<PixelView> pView = NewPixelView(pBlock);
    if (!pView)
        return nullptr;
    pDecoded.reset();
    m_pLast.reset();
    std::shared_ptr<Gdiplus::Image>& pKept = m_mapImages[KeyOf(strName, bUseIcm)];
    pKept.reset(pView.release());
    return pKept;
}

Gdiplus::Image* CSkinImageCache::NewView(const std::shared_ptr<Gdiplus::Image>& pKept)
{
    const PixelView* pView = dynamic_cast<const PixelView*>(pKept.get());
    return pView ? NewPixelView(pView->Block()).release() : nullptr;
}

void CSkinImageCache::Clear()
{
    m_pLast.reset();
    m_mapImages.clear();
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
