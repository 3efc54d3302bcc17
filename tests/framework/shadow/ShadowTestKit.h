#pragma once
#include "framework/windows/CWndShadow.h"
#include "platform/CRect.h"
#include <string>
#include <vector>

// What the shadow tests share: a plain popup window to follow, with a procedure of its own
// that answers a ping, and the shadow's picture read as pixels.
namespace ShadowTestKit
{
const UINT kPingMessage = WM_APP + 7;   // the parent's own procedure answers 42
const LRESULT kPingAnswer = 42;

// Counts of what reached the parent's own procedure.
extern int g_nPings;

// A top-level popup at rc (screen), destroyed with the object unless destroyed before.
class ParentWindow
{
public:
    explicit ParentWindow(const CRect& rc, bool bVisible = true);
    ~ParentWindow();
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;
    HWND GetHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    void Destroy();
private:
    HWND m_hWnd { nullptr };
};

// The window class of the parents' own procedure.
WNDPROC OwnProcedure();

// The picture the shadow builds for hParent now.
struct ShadowPicture
{
    CSize size;
    std::vector<DWORD> pixels;
    bool bBuilt { false };
    DWORD At(int x, int y) const { return pixels[static_cast<size_t>(y) * size.cx + x]; }
    int Alpha(int x, int y) const { return static_cast<int>(At(x, y) >> 24); }
};
ShadowPicture ReadPicture(const CWndShadow& shadow, HWND hParent);

CRect WindowRect(HWND hWnd);
std::wstring ClassNameOf(HWND hWnd);
// The shadow windows ("UmbraShadowWnd") that hOwner owns.
int CountShadowWindows(HWND hOwner);
// Makes sure the shadow's window class is registered with this program.
void InitializeShadows();
}
