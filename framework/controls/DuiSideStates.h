#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"

// The hover and press states of a text field's side images and of its frame, as the edit and
// the rich edit both follow them: the field tells where the mouse is and whether its side
// button is latched, and the two states follow. The small image is a button only when it is
// a strip of four frames. The states stay the field's own fields (what derives from the
// field reads them); this works on them in place.
class DUIKIT_API DuiSideStates
{
public:
    // The frame each state shows.
    static constexpr int kNormal = 0;
    static constexpr int kHover = 1;
    static constexpr int kActive = 2;     // focused, or the side button latched
    static constexpr int kDisabled = 3;
    // What code 6 reports: wParam the part used, lParam the phase.
    static constexpr WPARAM kPartButton = 1;
    static constexpr WPARAM kPartElsewhere = 2;
    static constexpr LPARAM kPressed = 1;
    static constexpr LPARAM kReleased = 2;

    // construction: nSide the side images' state, nFrame the frame image's
    DuiSideStates(int& nSide, int& nFrame) : m_nSide(nSide), m_nFrame(nFrame) {}
    DuiSideStates(const DuiSideStates&) = delete;
    DuiSideStates& operator=(const DuiSideStates&) = delete;

    // attributes
    int GetSide() const { return m_nSide; }
    int GetFrame() const { return m_nFrame; }
    // Whether the side button's hover would change with the mouse on it or off it; never
    // while the side images are active.
    BOOL IsHoverChangeDue(BOOL bOnButton) const;

    // operations
    // Both states at once; TRUE when either changed.
    BOOL Set(int nSide, int nFrame);
    // Both states at rest: disabled, else active (focused or latched) or normal.
    BOOL SetResting(BOOL bDisabled, BOOL bActive);
    // A mouse move inside the field or outside it. pbLeftButton (optional) receives whether
    // the mouse has just left the side button, or the field with its side images not at rest.
    BOOL Move(BOOL bInside, BOOL bOnButton, BOOL* pbLeftButton = nullptr);
    // A press on the side button, which latched or let go: active when latched, else hover.
    BOOL PressButton(BOOL bLatched);
    // A left button release; bButton: the small image is a button. pwPart receives the part
    // to report as released, 0 for none.
    BOOL Release(BOOL bInside, BOOL bOnButton, BOOL bButton, BOOL bLatched, WPARAM* pwPart);

private:
    // state
    int& m_nSide;
    int& m_nFrame;
};
