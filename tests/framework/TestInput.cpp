/*
 * Builds INPUT records for synthetic keyboard and mouse events and hands them to SendInput in
 * batches. A mouse event either carries an absolute position (MouseAt) or none (MouseHere). The
 * click, button and wheel helpers first set the cursor to the point. They then send one batch that
 * starts with a plain move, so no other input lands between the move and the button or wheel
 * event. Keys go as virtual keys and text goes as Unicode characters.
 */
#include "TestInput.h"

namespace TestInput
{
namespace {

// A virtual-key event: wScan stays 0 and wVk picks the key, so what arrives follows the current
// keyboard layout.
INPUT KeyInput(WORD wKey, DWORD dwFlags)
{
    INPUT input {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = wKey;
    input.ki.dwFlags = dwFlags;
    return input;
}

// With KEYEVENTF_UNICODE the UTF-16 unit goes in wScan and wVk stays 0, so the character itself
// arrives whatever the layout.
INPUT CharacterInput(wchar_t ch, DWORD dwFlags)
{
    INPUT input {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = ch;
    input.ki.dwFlags = KEYEVENTF_UNICODE | dwFlags;
    return input;
}

// Neither MOUSEEVENTF_ABSOLUTE nor a move is set, and dx and dy stay 0, so the event acts where
// the pointer already is.
INPUT MouseHere(DWORD dwFlags, DWORD dwData)
{
    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = dwFlags;
    input.mi.mouseData = dwData;
    return input;
}

} // namespace

INPUT MouseAt(POINT ptScreen, DWORD dwFlags)
{
    // Absolute coordinates run from 0 to 65535 across the primary screen.
    INPUT input {};
    input.type = INPUT_MOUSE;
    // MulDiv rounds. On a screen 1920 pixels wide, x 959 gives 959 * 65535 / 1919, about 32750,
    // and x 1919 gives 65535.
    input.mi.dx = static_cast<LONG>(::MulDiv(ptScreen.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>(::MulDiv(ptScreen.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    // MOUSEEVENTF_MOVE is always added, so the button and wheel events also carry the point.
    input.mi.dwFlags = dwFlags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

void Send(const std::vector<INPUT>& inputs)
{
    if (inputs.empty())
        return;
    ::SendInput(static_cast<UINT>(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
}

void ClickAtScreen(POINT ptScreen)
{
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    // The plain move comes first, so the window under the point sees the pointer arrive before the
    // press and release.
    Send({ MouseAt(ptScreen, 0), MouseAt(ptScreen, MOUSEEVENTF_LEFTDOWN), MouseAt(ptScreen, MOUSEEVENTF_LEFTUP) });
}

void ClickAt(HWND hWnd, POINT ptClient)
{
    POINT pt = ptClient;
    ::ClientToScreen(hWnd, &pt);
    ClickAtScreen(pt);
}

void ButtonAtScreen(POINT ptScreen, bool bDown)
{
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    Send({ MouseAt(ptScreen, 0), MouseAt(ptScreen, bDown ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP) });
}

void WheelAtScreen(POINT ptScreen, int nDelta)
{
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    INPUT wheel = MouseAt(ptScreen, MOUSEEVENTF_WHEEL);
    // A negative delta such as -120 keeps its bits through the cast, and the wheel field is read
    // back as signed.
    wheel.mi.mouseData = static_cast<DWORD>(nDelta);
    Send({ MouseAt(ptScreen, 0), wheel });
}

void Button(DWORD dwFlags)
{
    Send({ MouseHere(dwFlags, 0) });
}

void Wheel(int nDelta)
{
    Send({ MouseHere(MOUSEEVENTF_WHEEL, static_cast<DWORD>(nDelta)) });
}

void PressKey(WORD wKey, int nTimes)
{
    // Each press is its own SendInput call. When nTimes is 0 or less, nothing is sent.
    for (int i = 0; i < nTimes; ++i)
        Send({ KeyInput(wKey, 0), KeyInput(wKey, KEYEVENTF_KEYUP) });
}

void PressKeys(const std::vector<WORD>& keys)
{
    std::vector<INPUT> inputs;
    for (WORD wKey : keys)
        inputs.push_back(KeyInput(wKey, 0));
    // Releases go in reverse: for {VK_CONTROL, 'C'} the order is Ctrl down, C down, C up, Ctrl up.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        inputs.push_back(KeyInput(*it, KEYEVENTF_KEYUP));
    Send(inputs);
}

void TypeText(const std::wstring& strText)
{
    std::vector<INPUT> inputs;
    // Each UTF-16 unit goes down and up on its own. An empty string leaves an empty batch, which
    // Send skips.
    for (wchar_t ch : strText) {
        inputs.push_back(CharacterInput(ch, 0));
        inputs.push_back(CharacterInput(ch, KEYEVENTF_KEYUP));
    }
    Send(inputs);
}
}
