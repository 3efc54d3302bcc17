// A page's images drawn as backgrounds: only the cells that meet the area being painted are
// blended, and a small image is first repeated into a tile, so that it is blended a few times per
// paint rather than once a cell. A tile is bounded in bytes whatever size the page scales its cells
// to; past that bound the cells are blended one by one. A page keeps a few tiles, the least
// recently drawn given up first.
#pragma once

#include <windows.h>

#include <map>
#include <string>

class CPageImages;
namespace litehtml {
class background_paint;
}

class CImageTiles {
public:
    static constexpr long long kMaxTilePixels = 256 * 1024;  // 1 MB a tile
    static constexpr size_t kMaxTiles = 16;

    // construction
    CImageTiles();
    ~CImageTiles();
    CImageTiles(const CImageTiles&) = delete;
    CImageTiles& operator=(const CImageTiles&) = delete;

    // attributes
    // The blends so far (one per cell drawn): the work the paints cost.
    long long Blends() const { return m_nBlends; }
    size_t Count() const { return m_tiles.size(); }
    // The pixels of the tiles held.
    long long Pixels() const;

    // operations
    // Draws the image of url (one of images) as the layer places it, within hDC's clip.
    void Draw(HDC hDC, CPageImages& images, const std::wstring& url, const litehtml::background_paint& layer);
    // The image of url changed: its tile is made again when it is next drawn.
    void Forget(const std::wstring& url);
    void Forget();

private:
    struct CTile {
        HBITMAP bitmap { nullptr };
        SIZE cell {};
        SIZE size {};
        unsigned long long lastDrawn { 0 };
    };

    // The bitmap to blend for cells of cell's size: the image itself (source, of its own size), or
    // its repeated tile, whose size goes to cell and source.
    HBITMAP TileOf(const std::wstring& url, HBITMAP image, bool repeatX, bool repeatY, SIZE& cell, SIZE& source);
    HBITMAP MakeTile(HBITMAP image, SIZE imageSize, SIZE cell, SIZE count);
    void ReleaseOldestTile();

    // state
    HDC m_hImageDC { nullptr };
    std::map<std::wstring, CTile> m_tiles;  // by the image's address
    long long m_nBlends { 0 };
    unsigned long long m_nDraws { 0 };
};
