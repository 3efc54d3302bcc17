#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include <gdiplus.h>
#include <memory>

// The picture a list row owns. A copy of the row gets a copy of the picture, so that no two
// rows ever hold the same one and each picture is deleted once, by the row that holds it;
// moving a row (the list growing) hands the picture over without copying it.
class DUIKIT_API CListImage
{
public:
    // construction
    CListImage() = default;
    explicit CListImage(Gdiplus::Image* pImage) : m_pImage(pImage) {}
    CListImage(const CListImage& other) : m_pImage(Clone(other.m_pImage.get())) {}
    CListImage(CListImage&& other) noexcept = default;
    CListImage& operator=(const CListImage& other)
    {
        if (this != &other)
            m_pImage.reset(Clone(other.m_pImage.get()));
        return *this;
    }
    CListImage& operator=(CListImage&& other) noexcept = default;

    // attributes
    Gdiplus::Image* Get() const { return m_pImage.get(); }
    explicit operator bool() const { return m_pImage != nullptr; }

    // operations
    void Reset(Gdiplus::Image* pImage = nullptr) { m_pImage.reset(pImage); }

private:
    static Gdiplus::Image* Clone(Gdiplus::Image* pImage) { return pImage ? pImage->Clone() : nullptr; }

    // state
    std::unique_ptr<Gdiplus::Image> m_pImage;
};
