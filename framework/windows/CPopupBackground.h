#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CDC.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/CStringT.h"
#include <gdiplus.h>
#include <memory>

// What a popup window is drawn on: its background attributes ("bkmode", "bkimg", "bkalpha",
// "translucent"), the picture they load, and the drawing of that picture (whole, as a frame
// or as a nine-grid), or of the plain bordered fill when there is none.
class DUIKIT_API CPopupBackground
{
public:
    // What the window must follow after an attribute was taken.
    enum Change
    {
        ChangeNone,
        ChangeMode,      // "bkmode": an image background sizes the window to the picture
        ChangeImage,     // "bkimg": a new picture to show
    };

    // construction: the decode mode of the popup's images ("ecm"), read when a picture loads
    explicit CPopupBackground(const int& nImageEcm) : m_nImageEcm(nImageEcm) {}
    CPopupBackground(const CPopupBackground&) = delete;
    CPopupBackground& operator=(const CPopupBackground&) = delete;

    // attributes
    int GetMode() const { return m_enBackMode; }
    BOOL IsImageMode() const { return m_enBackMode == kModeImage; }
    BOOL IsAlpha() const { return m_nBackAlpha != 0; }
    BYTE GetTranslucent() const { return m_nTranslucent; }
    BOOL HasImage() const { return m_pImage != nullptr; }
    CSize GetImageSize() const { return CSize(m_nBackWidth, m_nBackHeight); }
    // How UpdateLayeredWindow blends the picture: per-pixel alpha needs a background
    // picture; without one black is the see-through colour.
    DWORD GetLayeredFlags() const;

    // operations
    // One of the background attributes; E_FAIL for a name that is none of them or a value
    // that is not taken (an unknown mode, a picture that cannot be loaded: the one the popup
    // has stays). change tells what the window must follow.
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading, Change& change);
    void Draw(CDC& dc, const CRect& rcClient, int nFrameSize, const CRect& rcCorners) const;

private:
    static const int kModeImage = 0;
    static const int kModeFrame = 1;
    static const int kModeMid = 2;

    HRESULT OnAttributeBkMode(const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeBkImage(const CString& strValue, BOOL bLoading);

    const int& m_nImageEcm;
    std::unique_ptr<Gdiplus::Image> m_pImage;
    int m_nBackWidth { 0 };
    int m_nBackHeight { 0 };
    int m_enBackMode { kModeFrame };
    int m_nBackAlpha { 1 };
    BYTE m_nTranslucent { 255 };
    Change m_change { ChangeNone };        // what the attribute being set changed
};
