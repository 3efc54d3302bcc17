#pragma once
#include "framework/DuiKitApi.h"
#include "platform/CDC.h"
#include "platform/CBitmap.h"
#include "platform/CRect.h"
#include "platform/CSize.h"

// A dialog's background: the colour in use and, when an image is set, the image prepared
// once with its right and bottom edges faded into its own average colour, from which every
// paint copies.
class DUIKIT_API CDlgBackground
{
public:
    // construction
    CDlgBackground() = default;
    ~CDlgBackground();
    CDlgBackground(const CDlgBackground&) = delete;
    CDlgBackground& operator=(const CDlgBackground&) = delete;

    // attributes
    COLORREF GetColour() const { return m_clrBK; }
    // The colour becomes the background; an image is no longer drawn.
    void SetColour(COLORREF clr);
    BOOL HasImage() const { return m_bDrawImage; }
    CSize GetImageSize() const { return m_sizeImage; }
    void SetImageSize(CSize size) { m_sizeImage = size; }
    // The widths of the faded right and bottom edges of the image.
    CSize GetFade() const { return CSize(m_nFadeX, m_nFadeY); }

    // operations
    // Works out the fades for a dialog of sizeDialog and, when the bitmap has a handle,
    // prepares it as the background (its average colour becomes the colour in use). TRUE
    // when an image was prepared. The bitmap must not be selected into any DC.
    BOOL Prepare(CBitmap& bitmap, CSize sizeDialog, CDC& dcReference);
    // Fills the rectangle with the colour and copies the prepared image where it lies.
    void Paint(CDC& dc, CRect rcUpdate);
    void Release();

private:
    void CopyWithFades(CDC& dcImage);

    COLORREF m_clrBK { 0x202020 };
    BOOL m_bDrawImage { FALSE };
    CSize m_sizeImage { 100, 100 };
    int m_nFadeX { 0 };
    int m_nFadeY { 0 };
    CDC m_memDC;
    CBitmap m_memBitmap;
    HGDIOBJ m_hOldBitmap { nullptr };
};
