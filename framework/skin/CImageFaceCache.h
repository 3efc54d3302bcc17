#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CBitmap.h"
#include "platform/CDC.h"
#include "platform/CSize.h"
#include <objidl.h>
#include <gdiplus.h>
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>

// Faces drawn from the skin's shared pictures, kept so that the controls that show one
// picture at one size scale it once: a stale face (a first paint, a new background) then
// costs a blend of the kept face over the background, not GDI+'s scaling of every piece of
// the picture again for each control. A face is drawn on transparency and kept
// premultiplied, so that AlphaBlend lays it over any background as GDI+ would have drawn it
// there. Faces are kept by their picture (held, so that no other picture can take its
// address while a face names it), by the numbers of the control's layout, and by their
// size; only within a memory budget. User-interface thread only.
class DUIKIT_API CImageFaceCache
{
public:
    // The numbers, besides the size, that the face's drawing depends on.
    typedef std::array<int, 6> Layout;
    // Draws the face on the transparent canvas of its size.
    typedef std::function<void(Gdiplus::Graphics& graphics)> Painter;

    // construction
    CImageFaceCache() = default;
    ~CImageFaceCache();
    CImageFaceCache(const CImageFaceCache&) = delete;
    CImageFaceCache& operator=(const CImageFaceCache&) = delete;

    // attributes
    size_t GetCount() const { return m_mapFaces.size(); }
    // How many faces have been drawn through their painter so far.
    UINT GetDrawCount() const { return m_nDraws; }

    // operations
    // Lays the face of the picture, layout and size over the DC at (x, y), drawing it with
    // paint first when it is not kept yet. FALSE, with nothing drawn, when the face cannot be
    // kept (over the budget, or no memory): the caller then draws it itself.
    BOOL Blend(CDC& dc, CPoint ptDest, const std::shared_ptr<Gdiplus::Image>& spPicture, const Layout& layout,
        CSize size, const Painter& paint);
    // Forgets every face, and with them the pictures they hold. Runs before GDI+ shuts down.
    void Clear();

private:
    struct Key
    {
        const Gdiplus::Image* pPicture;
        Layout layout;
        int cx;
        int cy;
        bool operator==(const Key& other) const;
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const;
    };
    struct Face
    {
        std::shared_ptr<Gdiplus::Image> spPicture;
        CBitmap bitmap;                            // a 32-bit premultiplied DIB section
    };

    const Face* FindOrDraw(const Key& key, const std::shared_ptr<Gdiplus::Image>& spPicture, const Painter& paint);
    static BOOL DrawFace(Face& face, CSize size, const Painter& paint);

    // state
    std::unordered_map<Key, std::unique_ptr<Face>, KeyHash> m_mapFaces;
    unsigned long long m_nKeptBytes { 0 };
    UINT m_nDraws { 0 };
    CDC m_dcFace;                                  // where a face is selected to be blended
};
