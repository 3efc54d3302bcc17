#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/CStringT.h"
#include <gdiplus.h>

// An image at a text field's edge (the edits' "left-image", "right-image", "small-image")
// with the frames it holds: an image at least three times as wide as high is a strip of
// four state frames, which makes a side button; a narrower one holds square frames.
class DUIKIT_API DuiSideImage
{
public:
    // construction
    DuiSideImage() = default;
    ~DuiSideImage();
    DuiSideImage(const DuiSideImage&) = delete;
    DuiSideImage& operator=(const DuiSideImage&) = delete;

    // attributes
    BOOL IsEmpty() const { return !m_pImage || m_nFrames <= 0; }
    // Four state frames: the image is a button.
    BOOL IsStrip() const { return m_bStrip; }
    CSize GetFrameSize() const { return m_sizeFrame; }
    int GetFrameCount() const { return m_nFrames; }

    // operations
    // The image reference (see LoadControlImage) takes the place of the image held; FALSE,
    // and no image, when it loads nothing.
    BOOL Load(const CString& strValue, BOOL bUseIcm);
    // Load as an attribute's value: E_FAIL when it loads nothing, else the result of an
    // accepted attribute (CDuiObject::LoadingResult).
    HRESULT LoadAttribute(const CString& strValue, BOOL bUseIcm, BOOL bLoading);
    void Clear();
    // The frame-sized place at nX, centred on the control's height; empty without an image.
    CRect PlaceAt(const CRect& rcControl, int nX) const;
    // The x at which the image stands nGap pixels in from the control's right edge.
    int RightX(const CRect& rcControl, int nGap) const { return rcControl.right - m_sizeFrame.cx - nGap; }
    // A field's text area: inside the control, clear of its left image and of its small image
    // at the right edge.
    static CRect TextArea(const CRect& rcControl, const DuiSideImage& imageLeft, const DuiSideImage& imageSmall);
    // The frame of the state there; a state the image has no frame for shows frame 0.
    void Draw(Gdiplus::Graphics& graphics, const CRect& rcControl, int nX, int nState) const;
    // The frame that shows a state in an image of nFrames state frames (the side images and a
    // field's background alike): a state the image has no frame for shows frame 0.
    static int FrameOf(int nState, int nFrames) { return (nState >= 0 && nState < nFrames) ? nState : 0; }

private:
    // state
    Gdiplus::Image* m_pImage { nullptr };   // owned
    CSize m_sizeFrame { 0, 0 };
    int m_nFrames { 0 };
    BOOL m_bStrip { FALSE };
};
