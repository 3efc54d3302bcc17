/*
 * Draws a page's background images onto a GDI device context for litehtml's background layers,
 * blending only the cells that meet both the layer's clip box and the context's clip. For repeated
 * layers, TileOf copies the image several times into one cached tile bitmap (built by MakeTile),
 * so that one blend covers many cells. Tiles are keyed by URL, made again when the cell or tile
 * size changes, and the least recently drawn tile is deleted when the cache is full. One memory
 * context, made in the constructor, is where every source bitmap is selected for blending. Forget
 * must be called when an image changes, or its old tile keeps being drawn.
 */
#include "CImageTiles.h"

#include "CPageImages.h"

#include <litehtml.h>

#include <algorithm>
#include <cstring>

namespace {

const int kTileSpan = 256;      // a small image is repeated to about this many pixels before blending
const long long kMinCells = 16;  // fewer cells to a tile are not worth its bitmap

// The largest multiple of step at or below value (floor division of 64-bit values).
long long AlignDown(long long value, long long origin, long long step)
{
    const long long offset = value - origin;
    // Division rounds towards zero, so a negative offset is rounded away from zero by hand: with
    // value -5, origin 0 and step 4, cells is -((5+3)/4) = -2 and the result is -8; with value 5
    // it is 4. step must be positive.
    const long long cells = offset >= 0 ? offset / step : -((-offset + step - 1) / step);
    return origin + cells * step;
}

RECT ToRect(const litehtml::position& pos)
{
    // litehtml gives a position and size, while a RECT holds exclusive right and bottom edges.
    return RECT { pos.x, pos.y, pos.x + pos.width, pos.y + pos.height };
}

} // namespace

// A memory context compatible with the screen; the destructor checks it for null.
CImageTiles::CImageTiles()
    : m_hImageDC(::CreateCompatibleDC(nullptr))
{
}

CImageTiles::~CImageTiles()
{
    // The tile bitmaps are deleted before the context they were blended through.
    Forget();
    if (m_hImageDC)
        ::DeleteDC(m_hImageDC);
}

long long CImageTiles::Pixels() const
{
    long long pixels = 0;
    for (const auto& tile : m_tiles)
        pixels += static_cast<long long>(tile.second.size.cx) * tile.second.size.cy;
    return pixels;
}

void CImageTiles::Forget(const std::wstring& url)
{
    const auto found = m_tiles.find(url);
    if (found == m_tiles.end())
        return;
    ::DeleteObject(found->second.bitmap);
    m_tiles.erase(found);
}

void CImageTiles::Forget()
{
    for (auto& tile : m_tiles)
        ::DeleteObject(tile.second.bitmap);
    m_tiles.clear();
}

void CImageTiles::ReleaseOldestTile()
{
    // lastDrawn comes from a counter that only grows, so the smallest value is the tile drawn
    // longest ago; on an empty map nothing is released.
    const auto oldest = std::min_element(m_tiles.begin(), m_tiles.end(),
        [](const std::pair<const std::wstring, CTile>& a, const std::pair<const std::wstring, CTile>& b) {
            return a.second.lastDrawn < b.second.lastDrawn;
        });
    if (oldest == m_tiles.end())
        return;
    ::DeleteObject(oldest->second.bitmap);
    m_tiles.erase(oldest);
}

// One cell drawn at its size, then copied across and down.
HBITMAP CImageTiles::MakeTile(HBITMAP image, SIZE imageSize, SIZE cell, SIZE count)
{
    // TileOf keeps across * down * cell area within kMaxTilePixels, so this product stays within
    // that bound.
    const int tileWidth = cell.cx * count.cx, tileHeight = cell.cy * count.cy;
    CImageBitmap tile;
    if (!tile.Create(tileWidth, tileHeight))
        return nullptr;
    const HDC hTileDC = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ oldTile = ::SelectObject(hTileDC, tile.Handle());
    const HGDIOBJ oldImage = ::SelectObject(m_hImageDC, image);
    // AC_SRC_ALPHA blends with per-pixel alpha, and the blend scales the image from its own size
    // to the cell's size.
    const BLENDFUNCTION copy { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    ::AlphaBlend(hTileDC, 0, 0, cell.cx, cell.cy, m_hImageDC, 0, 0, imageSize.cx, imageSize.cy, copy);
    ::SelectObject(m_hImageDC, oldImage);
    ::SelectObject(hTileDC, oldTile);
    ::DeleteDC(hTileDC);
    ::GdiFlush();
    uint32_t* pixels = tile.Bits();
    // The first band of rows is filled across from the first cell: with cell.cx 10, x 23 copies
    // from x 3, which is already drawn.
    for (int y = 0; y < cell.cy; ++y)
        for (int x = cell.cx; x < tileWidth; ++x)
            pixels[static_cast<size_t>(y) * tileWidth + x] = pixels[static_cast<size_t>(y) * tileWidth + x % cell.cx];
    // Each further row copies a complete row from the first band, 4 bytes a pixel.
    for (int y = cell.cy; y < tileHeight; ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * tileWidth, pixels + static_cast<size_t>(y % cell.cy) * tileWidth,
            static_cast<size_t>(tileWidth) * 4);
    // m_tiles holds the handle once TileOf stores it, and Forget or ReleaseOldestTile deletes it.
    return tile.Detach();
}

HBITMAP CImageTiles::TileOf(const std::wstring& url, HBITMAP image, bool repeatX, bool repeatY, SIZE& cell,
    SIZE& source)
{
    // A cell 20 wide gives 256/20 = 12 across; a cell wider than 256 gives 1.
    long long across = repeatX ? std::max(1L, kTileSpan / static_cast<long>(cell.cx)) : 1;
    long long down = repeatY ? std::max(1L, kTileSpan / static_cast<long>(cell.cy)) : 1;
    // A cell may be scaled to any size: the tile holds as many cells as its bytes allow.
    const long long cells = kMaxTilePixels / (static_cast<long long>(cell.cx) * cell.cy);
    // With too many cells, across is cut first and down after. A 1000x1000 cell gives cells = 0,
    // so across and down stay 1 and the check below returns the image.
    if (across * down > cells) {
        across = std::max(1LL, std::min(across, cells / down));
        down = std::max(1LL, std::min(down, cells / across));
    }
    // With a 200x200 cell, across and down are both 1, fewer than kMinCells, so each cell is
    // blended from the image itself.
    if (across * down < kMinCells || across * down > cells)
        return image;
    const SIZE size { static_cast<LONG>(cell.cx * across), static_cast<LONG>(cell.cy * down) };
    auto found = m_tiles.find(url);
    // A tile made for another cell size, as after the page rescales its background, is thrown away
    // and made again.
    if (found != m_tiles.end() && (found->second.cell.cx != cell.cx || found->second.cell.cy != cell.cy
        || found->second.size.cx != size.cx || found->second.size.cy != size.cy)) {
        ::DeleteObject(found->second.bitmap);
        m_tiles.erase(found);
        found = m_tiles.end();
    }
    if (found == m_tiles.end()) {
        // Evicting before inserting keeps the tile count at or below kMaxTiles.
        if (m_tiles.size() >= kMaxTiles)
            ReleaseOldestTile();
        const HBITMAP tile = MakeTile(image, source, cell, SIZE { static_cast<LONG>(across), static_cast<LONG>(down) });
        if (!tile)
            return image;
        found = m_tiles.emplace(url, CTile { tile, cell, size, 0 }).first;
    }
    found->second.lastDrawn = ++m_nDraws;
    // The caller then blends the tile one to one, stepping by the tile's size: a 20x30 cell
    // repeated both ways gives a 240x240 tile.
    cell = source = size;
    return found->second.bitmap;
}

// Only the cells that meet the area being painted are blended.
void CImageTiles::Draw(HDC hDC, CPageImages& images, const std::wstring& url, const litehtml::background_paint& layer)
{
    SIZE source {};
    if (!images.Size(url, source))
        return;
    // An image_size of zero or less means the image's own size.
    const int width = layer.image_size.width > 0 ? layer.image_size.width : source.cx;
    const int height = layer.image_size.height > 0 ? layer.image_size.height : source.cy;
    if (width <= 0 || height <= 0)
        return;
    RECT painted {}, area {};
    const RECT clip = ToRect(layer.clip_box);
    // Nothing is drawn when the context has no clip box or the layer's box misses it.
    if (::GetClipBox(hDC, &painted) == ERROR || !::IntersectRect(&area, &clip, &painted))
        return;
    HBITMAP bitmap = images.Bitmap(url);
    if (!bitmap)
        return;
    const bool repeatX = layer.repeat == litehtml::background_repeat_repeat
        || layer.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY = layer.repeat == litehtml::background_repeat_repeat
        || layer.repeat == litehtml::background_repeat_repeat_y;
    SIZE cell { width, height };
    if (repeatX || repeatY)
        bitmap = TileOf(url, bitmap, repeatX, repeatY, cell, source);
    // litehtml gives the image's place in the page already.
    const long long left = repeatX ? AlignDown(area.left, layer.position_x, cell.cx) : layer.position_x;
    const long long top = repeatY ? AlignDown(area.top, layer.position_y, cell.cy) : layer.position_y;
    const long long right = repeatX ? area.right : left + 1;
    const long long bottom = repeatY ? area.bottom : top + 1;
    // The extra clip keeps cells that overhang the area from drawing outside it; RestoreDC removes
    // the clip again.
    const int saved = ::SaveDC(hDC);
    ::IntersectClipRect(hDC, area.left, area.top, area.right, area.bottom);
    const HGDIOBJ old = ::SelectObject(m_hImageDC, bitmap);
    const BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    for (long long y = top; y < bottom; y += cell.cy)
        for (long long x = left; x < right; x += cell.cx) {
            ::AlphaBlend(hDC, static_cast<int>(x), static_cast<int>(y), cell.cx, cell.cy, m_hImageDC, 0, 0, source.cx,
                source.cy, blend);
            ++m_nBlends;
        }
    ::SelectObject(m_hImageDC, old);
    ::RestoreDC(hDC, saved);
}
