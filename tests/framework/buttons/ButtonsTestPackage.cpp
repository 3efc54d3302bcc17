/*
 * Shared fixture for the button tests. For each test it releases any earlier DuiSystem, writes a
 * scratch btntest_pkg folder holding resource.xml and PNG state strips painted with GDI+, and
 * makes a new DuiSystem that reads that resource file. TestParent stands in for a dialog: it logs
 * every message, hands each one to a routed control with the same ID, and counts update requests.
 * MemoryTarget keeps a 32-bit DIB selected into a memory DC, for drawing and for reading pixels
 * back. TestHostWindow makes one hidden popup window on first use, and a global gtest environment
 * destroys it when the program ends.
 */
#include "ButtonsTestPackage.h"
#include "TestFiles.h"
#include "platform/CWnd.h"
#include "TestImages.h"
#include <memory>

namespace {

// Beside the log settings, it gives the resource names IDB_BTN and IDB_ICON to two of the
// pictures. Dialog XML refers to them through "skin" and "skin:" values.
const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"cfg\" name=\"logfile\" value=\"btntest_pkg\\btn.log\"/>\n"
    "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
    "  <res type=\"img\" name=\"IDB_BTN\" file=\"btntest_pkg\\btn4.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_ICON\" file=\"btntest_pkg\\icon.png\"/>\n"
    "</root>\n";

Gdiplus::Color ColorOf(COLORREF cr, BYTE alpha = 255)
{
    // GDI+ takes alpha first and then red, green and blue, while a COLORREF is split with the
    // Get*Value macros. The default alpha of 255 makes the colour opaque.
    return Gdiplus::Color(alpha, GetRValue(cr), GetGValue(cr), GetBValue(cr));
}


// Indexed by frame number. Every strip written here has at most six frames, so frame i always
// takes colour i.
const COLORREF kStateColors[] = { FrameColors::kNormal, FrameColors::kHover, FrameColors::kDown,
    FrameColors::kDisabled, FrameColors::kHoverChecked, FrameColors::kDisabledChecked };

// A frame filled with its state colour inside a darker border.
void PaintStateFrame(Gdiplus::Graphics& graphics, int nFrame, const Gdiplus::Rect& rc)
{
    Gdiplus::SolidBrush brush(ColorOf(kStateColors[nFrame]));
    graphics.FillRectangle(&brush, rc);
    Gdiplus::Pen pen(Gdiplus::Color(255, 40, 40, 40), 1.0f);
    // A 1-pixel pen outline of width w covers w+1 pixels, so shrinking by one keeps the border
    // inside rc.
    graphics.DrawRectangle(&pen, rc.X, rc.Y, rc.Width - 1, rc.Height - 1);
}

// A check box or radio mark: frames 2, 4 and 5 are the checked looks.
void PaintMarkFrame(Gdiplus::Graphics& graphics, int nFrame, const Gdiplus::Rect& rc, bool bRound)
{
    Gdiplus::SolidBrush brush(ColorOf(kStateColors[nFrame]));
    Gdiplus::Pen pen(Gdiplus::Color(255, 30, 30, 30), 1.0f);
    if (bRound) {
        graphics.FillEllipse(&brush, rc.X, rc.Y, rc.Width - 1, rc.Height - 1);
        graphics.DrawEllipse(&pen, rc.X, rc.Y, rc.Width - 1, rc.Height - 1);
    } else {
        graphics.FillRectangle(&brush, rc);
        graphics.DrawRectangle(&pen, rc.X, rc.Y, rc.Width - 1, rc.Height - 1);
    }
    // The white dot is inset 5 px on each side. On a 16x16 frame it covers columns and rows 5 to
    // 10, so pixels nearer the edge keep the state colour.
    if (nFrame == 2 || nFrame == 4 || nFrame == 5) {
        Gdiplus::SolidBrush brushMark(Gdiplus::Color(255, 255, 255, 255));
        graphics.FillEllipse(&brushMark, rc.X + 5, rc.Y + 5, rc.Width - 10, rc.Height - 10);
    }
}

std::unique_ptr<CWnd>& HostWindowObject()
{
    // A function-local static, so the pointer exists from first use. It stays null until
    // TestHostWindow makes the window.
    static std::unique_ptr<CWnd> s_pHost;
    return s_pHost;
}

// The host window lives for the whole program and is closed once at its end.
class HostWindowEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        std::unique_ptr<CWnd>& pHost = HostWindowObject();
        // The handle check skips DestroyWindow when no window was ever created. reset then frees
        // the CWnd object.
        if (pHost && pHost->GetSafeHwnd())
            pHost->DestroyWindow();
        pHost.reset();
    }
};

// Registered during static initialisation. gtest owns the environment and runs its TearDown after
// all tests.
const ::testing::Environment* const g_pHostEnvironment =
    ::testing::AddGlobalTestEnvironment(new HostWindowEnvironment);

} // namespace

// TestParent

LRESULT TestParent::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Every message is logged before routing, so Codes also lists those that no routed control
    // takes. The first routed control whose ID matches gets the message and its result is
    // returned; with no match the result is 0.
    m_messages.push_back(Message { uID, uMsg, wParam, lParam });
    for (CControlBase* pControl : m_routes) {
        if (pControl->GetID() == uID)
            return pControl->OnControlMessage(uID, uMsg, wParam, lParam);
    }
    return 0;
}

LRESULT TestParent::OnControlUpdate(CRect /*rcUpdate*/, BOOL bUpdate, CControlBase* pControl)
{
    // Every update is counted, and only those with bUpdate set also count as rebuilds. A null
    // control is counted but not redrawn.
    ++m_nUpdates;
    // As the dialog does: an update that asks for it makes the control redraw its face.
    if (bUpdate) {
        ++m_nRebuilds;
        if (pControl)
            pControl->SetUpdate(FALSE);
    }
    return 0;
}

std::vector<UINT> TestParent::Codes() const
{
    std::vector<UINT> codes;
    for (const Message& message : m_messages)
        codes.push_back(message.uMsg);
    return codes;
}

// MemoryTarget

MemoryTarget::MemoryTarget(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nWidth;
    // A positive height makes a bottom-up DIB. Drawing and GetPixel go through the DC, so their
    // coordinates still start at the top left.
    info.bmiHeader.biHeight = nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    m_dc.CreateCompatibleDC(nullptr);
    // With DIB_RGB_COLORS no DC is needed to make the section. The bitmap is selected into the
    // memory DC right after, and the old bitmap is kept so it can be put back.
    m_bitmap.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0));
    m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap.GetSafeHandle());
    // Starts as kBackground white, so pixel checks see only what the controls drew.
    Fill(FrameColors::kBackground);
}

MemoryTarget::~MemoryTarget()
{
    ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
}

bool MemoryTarget::SaveScreenshot(const std::wstring& strFile)
{
    // GDI+ reads the bitmap only while no DC holds it.
    ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
    const bool bSaved = TestImages::SaveScreenshot(static_cast<HBITMAP>(m_bitmap.GetSafeHandle()), strFile);
    // Selected again so the target can still be drawn into after saving. m_hOld takes the returned
    // bitmap again, for the destructor.
    m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap.GetSafeHandle());
    return bSaved;
}

// the host window

HWND TestHostWindow()
{
    std::unique_ptr<CWnd>& pHost = HostWindowObject();
    if (!pHost) {
        pHost = std::make_unique<CWnd>();
        // WS_POPUP without WS_VISIBLE keeps the 640x480 host hidden.
        pHost->CreateEx(0, AfxRegisterWndClass(0), L"buttons", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr,
            nullptr);
    }
    return pHost->GetSafeHwnd();
}

// ButtonsTest

void ButtonsTest::SetUp()
{
    // Releasing first means no DuiSystem from an earlier test is left behind when the new one is
    // made.
    DuiSystem::Release();
    m_strFolder = TestFiles::MakeScratchFolder(L"btntest_pkg");
    // resource.xml must be on disk before the DuiSystem constructor below reads it by its path
    // under btntest_pkg. The pictures are written afterwards, because they only have to exist
    // before controls load them.
    TestFiles::WriteFile(m_strFolder + L"xml\\resource.xml", std::string(kResourceXml));
    m_pSystem = new DuiSystem(nullptr, nullptr, 1028, L"btntest_pkg\\xml\\resource.xml", 1117, 102, CString());
    // Four 24-px frames make a 96x24 strip, coloured normal, hover, down and disabled.
    WriteStrip(m_strFolder + L"btn4.png", 24, 24, 4, &PaintStateFrame);
    WriteStrip(m_strFolder + L"box6.png", 16, 16, 6,
        [](Gdiplus::Graphics& g, int i, const Gdiplus::Rect& rc) { PaintMarkFrame(g, i, rc, false); });
    WriteStrip(m_strFolder + L"radio6.png", 16, 16, 6,
        [](Gdiplus::Graphics& g, int i, const Gdiplus::Rect& rc) { PaintMarkFrame(g, i, rc, true); });
    // Each edit frame is white with a 2-px border in the state colour. The border is inset by 1 so
    // that the thick pen stays inside the frame.
    WriteStrip(m_strFolder + L"edit4.png", 24, 24, 4, [](Gdiplus::Graphics& g, int i, const Gdiplus::Rect& rc) {
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, 255, 255, 255));
        g.FillRectangle(&brush, rc);
        Gdiplus::Pen pen(ColorOf(kStateColors[i]), 2.0f);
        g.DrawRectangle(&pen, rc.X + 1, rc.Y + 1, rc.Width - 2, rc.Height - 2);
    });
    WriteStrip(m_strFolder + L"side4.png", 16, 16, 4, &PaintStateFrame);
    // Two square 16x16 frames.
    WriteStrip(m_strFolder + L"side_sq.png", 16, 16, 2, &PaintStateFrame);
    WriteStrip(m_strFolder + L"left.png", 16, 16, 1, &PaintStateFrame);
    WriteStrip(m_strFolder + L"icon.png", 12, 12, 1, [](Gdiplus::Graphics& g, int, const Gdiplus::Rect& rc) {
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, 250, 210, 0));
        g.FillRectangle(&brush, rc);
    });
}

void ButtonsTest::TearDown()
{
    DuiSystem::Release();
    // Only the pointer is cleared here; Release is the only call that acts on the system.
    m_pSystem = nullptr;
}

void ButtonsTest::WriteStrip(const std::wstring& strPath, int nFrameWidth, int nHeight, int nFrames,
    const std::function<void(Gdiplus::Graphics&, int, const Gdiplus::Rect&)>& fnFrame)
{
    // A failed ASSERT returns only from this helper, so SetUp goes on writing the other strips.
    // gtest still skips the test body, because SetUp ended with a fatal failure.
    ASSERT_TRUE(TestImages::WriteStripPng(strPath, nFrameWidth, nHeight, nFrames, fnFrame)) << "GDI+ did not write the picture";
}

CString ButtonsTest::Picture(LPCTSTR lpszName)
{
    // For example, Picture(L"box6.png") gives btntest_pkg\box6.png, the relative form the
    // attributes take.
    return CString(L"btntest_pkg\\") + lpszName;
}

