#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/skin/CGifFrameSet.h"
#include "framework/skin/CSkinImageBudget.h"
#include <memory>
#include <vector>

// An animation ("animateimg"): the frames of its image read as a horizontal strip of equal
// cells, or the frames of an animated GIF split into single-frame images (once per file of
// the package, shared by every animation that shows it), each frame drawn once into its own
// band of the memory picture and shown in turn on the owner's animation tick. GIF frames stay
// as long as their own delays say. The memory picture holds the background under the control
// once and a band per frame only as large as the frames' area in the control, laid beside or
// below the background, whichever takes less: it is charged at its whole size against the
// skin package (CSkinImageBudget), and the animation is cut, with a log line, to the bands
// that fit. A band is drawn when its frame is first shown over the background taken last,
// so that a new background (a control under the animation changed) costs one frame. A tick
// shows the next band: what lies over the frame's area is drawn again over it, nothing
// under it.
class DUIKIT_API CDuiAnimateImage : public CControlBaseFont
{
public:
    typedef ::GifFrame GifFrame;

    // construction
    CDuiAnimateImage(HWND hWnd, CDuiObject* pParent);
    ~CDuiAnimateImage() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // attributes
    int GetIndex() const { return m_nIndex; }
    int GetMaxIndex() const { return m_nMaxIndex; }
    int GetTimerCount() const { return m_nTimerCount; }
    BOOL IsGifMode() const { return m_bGifMode; }
    BOOL IsRunning() const { return m_bRunTime; }
    const std::vector<GifFrame>& GetGifFrames() const;

    // operations
    // A name without "." is accepted and ignored; otherwise the GIF (or still image) is
    // loaded.
    BOOL SetGifFile(CString strFile);
    BOOL LoadGifFrames(CString strFile);
    // Ticks of the owner's 30 ms timer that a delay of nDelay hundredths of a second lasts.
    static int TicksOfDelay(int nDelay);

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlTimer() override;

protected:
    HRESULT OnAttributeGif(const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeMaxIndex(const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeRun(const CString& strValue, BOOL bLoading);
    void ClearFrames();
    void DrawBands(CDC& dc, int nWidth, int nHeight);
    void PrepareBand(CDC& dc, CRect rcUpdate, int nBand);
    void DrawBand(CDC& dc, int i);
    // The part of the control that the frames cover, the cell at its place and, for a GIF,
    // every frame's own rectangle, within the control.
    CRect BandArea(int nWidth, int nHeight, CPoint ptCell) const;
    // How many of the frames keep a band: those whose bands fit, after the background, in what
    // is left of the package's bound, charged to the control at the size they take.
    int ChargeBands(int nFrames, unsigned long long nBackground, unsigned long long nBandPixels);
    // Where band i lies in the memory picture.
    CPoint BandOrigin(int i) const;
    int ShownIndex() const;

    // state
    int m_nIndex { 0 };
    int m_nMaxIndex { 10 };
    int m_nCount { 0 };                     // ticks since the frame was shown
    int m_nTimerCount { 5 };                // ticks per frame
    BOOL m_bGifMode { FALSE };
    std::shared_ptr<const CGifFrameSet> m_spFrames;   // shared with the package
    CString m_strFile;                      // the GIF's file, for the log
    CRect m_rcBand;                         // the bands' area in the control
    CPoint m_ptCell;                        // where the cell lies in the control
    std::vector<bool> m_vecBandDrawn;       // the bands drawn over the background taken last
    int m_nBands { 0 };                     // bands kept in the memory picture
    BOOL m_bBandsBelow { FALSE };           // the bands lie below the background, not beside it
    BOOL m_bShown { FALSE };                // the memory picture could be had
    CSkinImageBudget::CopyCharge m_bandCharge;
};
