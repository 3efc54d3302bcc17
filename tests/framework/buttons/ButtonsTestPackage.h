#pragma once
#include "TestImages.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CBitmap.h"
#include "platform/CDC.h"
#include <gdiplus.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

// The colours of the state frames that the fixture's pictures hold, one per frame.
namespace FrameColors
{
const COLORREF kNormal = RGB(200, 40, 40);
const COLORREF kHover = RGB(40, 180, 40);
const COLORREF kDown = RGB(40, 40, 200);
const COLORREF kDisabled = RGB(150, 150, 150);
const COLORREF kHoverChecked = RGB(200, 160, 0);
const COLORREF kDisabledChecked = RGB(90, 60, 120);
const COLORREF kBackground = RGB(255, 255, 255);
}

// A parent that records what its controls tell it and, like a dialog, hands each
// notification back to the control that sent it, so that its handler gets it.
class TestParent : public CDuiObject
{
public:
    struct Message
    {
        UINT uID;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };

    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;

    // The control whose messages go back to its OnControlMessage.
    void Route(CControlBase* pControl) { m_routes.push_back(pControl); }
    // The codes received so far, in order.
    std::vector<UINT> Codes() const;
    void Clear() { m_messages.clear(); m_nUpdates = 0; m_nRebuilds = 0; }

    std::vector<Message> m_messages;
    std::vector<CControlBase*> m_routes;
    int m_nUpdates { 0 };
    int m_nRebuilds { 0 };              // updates that asked for the face to be redrawn
};

// A handler that records the events it receives and may run code on each.
class TestHandler : public CDuiHandler
{
public:
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        m_events.push_back({ uID, uMsg, wParam, lParam });
        if (m_fnOnEvent)
            m_fnOnEvent(uID, strName, uMsg);
        return 0;
    }

    std::vector<TestParent::Message> m_events;
    std::function<void(UINT, const CString&, UINT)> m_fnOnEvent;
};

// A 32-bit memory target that controls draw into, white until something is drawn.
class MemoryTarget
{
public:
    MemoryTarget(int nWidth, int nHeight);
    ~MemoryTarget();
    MemoryTarget(const MemoryTarget&) = delete;
    MemoryTarget& operator=(const MemoryTarget&) = delete;

    CDC& DC() { return m_dc; }
    COLORREF Pixel(int x, int y) const { return m_dc.GetPixel(x, y); }
    void Fill(COLORREF cr) { m_dc.FillSolidRect(0, 0, m_nWidth, m_nHeight, cr); }
    HBITMAP Bitmap() const { return static_cast<HBITMAP>(m_bitmap.GetSafeHandle()); }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // The picture for a person to look at, as tests-bin\screens\<strFile>.
    bool SaveScreenshot(const std::wstring& strFile);

private:
    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_hOld { nullptr };
    int m_nWidth;
    int m_nHeight;
};

// A hidden top-level window that hosts the native windows of the controls, one for the
// whole test program (every window closed under the display costs time).
HWND TestHostWindow();

// A skin package in a folder of its own, written by the test: pictures of state strips
// (4 and 6 frames of the FrameColors, an edit frame, side images of four frames and of
// square frames, an icon) and the program's DuiSystem on it.
class ButtonsTest : public ::testing::Test
{
public:
    // The file name of a fixture picture, as the attributes take it.
    static CString Picture(LPCTSTR lpszName);

protected:
    void SetUp() override;
    void TearDown() override;

    // A PNG of frames laid side by side; fnFrame paints frame i into (x, 0, w, h).
    static void WriteStrip(const std::wstring& strPath, int nFrameWidth, int nHeight, int nFrames,
        const TestImages::FrameFunction& fnFrame);
    std::wstring m_strFolder;       // the package folder, with a trailing backslash
    DuiSystem* m_pSystem { nullptr };
};
