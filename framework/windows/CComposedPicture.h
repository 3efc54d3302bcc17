#pragma once
#include "framework/DuiKitApi.h"
#include "platform/CDC.h"
#include "platform/CBitmap.h"
#include "platform/CRgn.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include <functional>

// A window's picture as last composed, kept between paints, with the part whose content
// changed since. A paint composes only that part again (clipped to it) and copies from the
// picture, so an unchanged expose is one copy and a change costs its own area.
class DUIKIT_API CComposedPicture
{
public:
    // Draws the picture's content of the box into the DC, whose clipping limits it to the
    // part being composed.
    typedef std::function<void(CDC& dc, CRect rcBox)> Painter;

    // construction
    CComposedPicture() = default;
    ~CComposedPicture();
    CComposedPicture(const CComposedPicture&) = delete;
    CComposedPicture& operator=(const CComposedPicture&) = delete;

    // attributes
    BOOL IsReady() const { return m_dc.GetSafeHdc() != nullptr; }
    CDC& GetDC() { return m_dc; }
    CSize GetSize() const { return m_size; }

    // operations
    // A picture of the size, compatible with dcReference (or a 32-bit DIB section, whose
    // alpha a layered window shows). A new picture is wholly out of date.
    BOOL Prepare(CDC& dcReference, CSize size, BOOL bDibSection);
    // Records changed content; null means the whole picture. Nothing before Prepare: a new
    // picture is composed whole anyway.
    void MarkDirty(LPCRECT lpRect);
    // Composes the out-of-date part of rcUpdate; returns the box composed (empty: nothing).
    CRect ComposeDirtyPart(CRect rcUpdate, const Painter& paint);
    void Release();

private:
    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap { nullptr };
    CSize m_size { 0, 0 };
    CRgn m_rgnDirty;
};
