#include "framework/skin/CImageFaceCache.h"
#include "framework/drawing/DuiDraw.h"
#include <cstring>

namespace {

// Every face kept, and one face alone: a control of the screen's size has room, a run of
// odd sizes cannot grow the process without end.
const unsigned long long kBudgetBytes = 32ull * 1024 * 1024;
const unsigned long long kLargestFaceBytes = 8ull * 1024 * 1024;

unsigned long long FaceBytes(CSize size)
{
    return static_cast<unsigned long long>(size.cx) * static_cast<unsigned long long>(size.cy) * 4;
}

} // namespace

bool CImageFaceCache::Key::operator==(const Key& other) const
{
    return pPicture == other.pPicture && layout == other.layout && cx == other.cx && cy == other.cy;
}

size_t CImageFaceCache::KeyHash::operator()(const Key& key) const
{
    size_t nHash = std::hash<const void*>()(key.pPicture);
    const auto mix = [&nHash](int n) { nHash = nHash * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(n)); };
    for (int n : key.layout)
        mix(n);
    mix(key.cx);
    mix(key.cy);
    return nHash;
}

// construction

CImageFaceCache::~CImageFaceCache()
{
    Clear();
}

// operations

BOOL CImageFaceCache::Blend(CDC& dc, CPoint ptDest, const std::shared_ptr<Gdiplus::Image>& spPicture,
    const Layout& layout, CSize size, const Painter& paint)
{
    if (!spPicture || size.cx <= 0 || size.cy <= 0 || FaceBytes(size) > kLargestFaceBytes)
        return FALSE;
    const Face* pFace = FindOrDraw(Key { spPicture.get(), layout, size.cx, size.cy }, spPicture, paint);
    if (!pFace)
        return FALSE;
    // The face stays selected after its blend (the DC holds nothing else, and goes before the
    // faces do): the controls of one picture and size blend it one after another.
    if (!m_dcFace.GetSafeHdc() && !m_dcFace.CreateCompatibleDC(nullptr))
        return FALSE;
    if (!::SelectObject(m_dcFace.GetSafeHdc(), pFace->bitmap.GetSafeHandle()))
        return FALSE;
    BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    return dc.AlphaBlend(ptDest.x, ptDest.y, size.cx, size.cy, &m_dcFace, 0, 0, size.cx, size.cy, blend);
}

void CImageFaceCache::Clear()
{
    // A face's bitmap is deleted only once no DC holds it.
    m_dcFace.DeleteDC();
    m_mapFaces.clear();
    m_nKeptBytes = 0;
}

const CImageFaceCache::Face* CImageFaceCache::FindOrDraw(const Key& key,
    const std::shared_ptr<Gdiplus::Image>& spPicture, const Painter& paint)
{
    auto it = m_mapFaces.find(key);
    if (it != m_mapFaces.end())
        return it->second.get();
    const CSize size(key.cx, key.cy);
    if (m_nKeptBytes + FaceBytes(size) > kBudgetBytes)
        return nullptr;
    std::unique_ptr<Face> pFace(new Face);
    pFace->spPicture = spPicture;
    if (!DrawFace(*pFace, size, paint))
        return nullptr;
    ++m_nDraws;
    m_nKeptBytes += FaceBytes(size);
    return m_mapFaces.emplace(key, std::move(pFace)).first->second.get();
}

// GDI+ draws on a canvas of its own, which keeps the alpha its drawing leaves; the pixels
// are then read premultiplied, as AlphaBlend takes them.
BOOL CImageFaceCache::DrawFace(Face& face, CSize size, const Painter& paint)
{
    Gdiplus::Bitmap canvas(size.cx, size.cy, PixelFormat32bppARGB);
    if (canvas.GetLastStatus() != Gdiplus::Ok)
        return FALSE;
    {
        Gdiplus::Graphics graphics(&canvas);
        if (graphics.GetLastStatus() != Gdiplus::Ok)
            return FALSE;
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        paint(graphics);
    }
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateTopDownDibSection32(size, pBits);
    if (!hBitmap || !face.bitmap.Attach(hBitmap))
        return FALSE;
    Gdiplus::Rect rcAll(0, 0, size.cx, size.cy);
    Gdiplus::BitmapData data {};
    if (canvas.LockBits(&rcAll, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
        return FALSE;
    const size_t nRowBytes = static_cast<size_t>(size.cx) * 4;
    for (int y = 0; y < size.cy; ++y) {
        std::memcpy(static_cast<BYTE*>(pBits) + nRowBytes * y,
            static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(data.Stride) * y, nRowBytes);
    }
    canvas.UnlockBits(&data);
    ::GdiFlush();
    return TRUE;
}
