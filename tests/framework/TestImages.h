#pragma once
#include "platform/Win32.h"
#include <string>

// Picture helpers for fixtures the tests write themselves.
namespace TestImages
{
// The class id of GDI+'s PNG encoder; false when GDI+ has none.
bool FindPngEncoder(CLSID& clsid);
// Saves what the screen shows inside the window's rectangle (child windows and anything
// on top included) as a PNG file; GDI+ must be running.
bool SaveScreenArea(HWND hWnd, const std::wstring& strPath);
}
