#pragma once
#include "platform/Win32.h"
#include <string>
#include <vector>

// Real input for the tests that drive windows under the display: what SendInput delivers
// is what a user's mouse and keyboard deliver, through the same queues. Nothing here
// waits or pumps; the caller knows how long the window under test needs.
namespace TestInput
{
// A mouse event at a screen point: an absolute move plus dwFlags (0 for a plain move).
INPUT MouseAt(POINT ptScreen, DWORD dwFlags);
void Send(const std::vector<INPUT>& inputs);

// The pointer moves to the point and the left button goes down and up there.
void ClickAtScreen(POINT ptScreen);
void ClickAt(HWND hWnd, POINT ptClient);
// The pointer moves to the point and the left button goes only down, or only up.
void ButtonAtScreen(POINT ptScreen, bool bDown);
// The pointer moves to the point and the wheel turns by nDelta.
void WheelAtScreen(POINT ptScreen, int nDelta);
// A button event (MOUSEEVENTF_LEFTDOWN, ...) or a wheel turn where the pointer is now.
void Button(DWORD dwFlags);
void Wheel(int nDelta);

// Each key goes down and up, nTimes over.
void PressKey(WORD wKey, int nTimes = 1);
// All keys down in order, then all up in reverse (a chord such as Ctrl+C).
void PressKeys(const std::vector<WORD>& keys);
// The text as typed characters, whatever the keyboard layout.
void TypeText(const std::wstring& strText);
}
