/*
 * Moves a text field's two states, that of the side images and that of the frame image, in answer
 * to mouse moves, presses and releases. It reads and writes the field's own integers through
 * references, and each operation returns whether either state changed, so the field knows when to
 * redraw. The active state of the side images is sticky: moves leave it alone, and only SetResting
 * or Set clears it.
 */
#include "framework/controls/DuiSideStates.h"

// attributes

BOOL DuiSideStates::IsHoverChangeDue(BOOL bOnButton) const
{
    if (m_nSide == kActive)
        return FALSE;
    // A change is due when the mouse is on the button while the side is normal, or off it while
    // the side is anything else.
    return (bOnButton && m_nSide == kNormal) || (!bOnButton && m_nSide != kNormal);
}

// operations

BOOL DuiSideStates::Set(int nSide, int nFrame)
{
    const BOOL bChanged = (m_nSide != nSide || m_nFrame != nFrame);
    m_nSide = nSide;
    m_nFrame = nFrame;
    return bChanged;
}

BOOL DuiSideStates::SetResting(BOOL bDisabled, BOOL bActive)
{
    const int nState = bDisabled ? kDisabled : (bActive ? kActive : kNormal);
    return Set(nState, nState);
}

BOOL DuiSideStates::Move(BOOL bInside, BOOL bOnButton, BOOL* pbLeftButton)
{
    int nSide = m_nSide;
    int nFrame = m_nFrame;
    BOOL bLeftButton = FALSE;
    if (bInside) {
        nFrame = kHover;
        // Latched side images keep their look while the mouse moves.
        if (nSide != kActive) {
            const int nNew = bOnButton ? kHover : kNormal;
            // Only a step from a non-normal side back to normal counts as leaving the button.
            bLeftButton = (nNew == kNormal && nSide != kNormal);
            nSide = nNew;
        }
    } else {
        // Leaving the field reports a leave whenever the side images were not normal, active
        // included.
        bLeftButton = (nSide != kNormal);
        // When active, both the side and the frame keep their values outside the field.
        if (nSide != kActive)
            nSide = nFrame = kNormal;
    }
    if (pbLeftButton)
        *pbLeftButton = bLeftButton;
    return Set(nSide, nFrame);
}

BOOL DuiSideStates::PressButton(BOOL bLatched)
{
    // The frame state is kept: a press only changes the side images.
    return Set(bLatched ? kActive : kHover, m_nFrame);
}

BOOL DuiSideStates::Release(BOOL bInside, BOOL bOnButton, BOOL bButton, BOOL bLatched, WPARAM* pwPart)
{
    int nSide = m_nSide;
    int nFrame = m_nFrame;
    WPARAM wPart = 0;
    if (bInside) {
        nFrame = kHover;
        if (!bOnButton) {
            nSide = bLatched ? kActive : kNormal;
            wPart = kPartElsewhere;
        } else if (bButton) {
            nSide = bLatched ? kActive : kHover;
            wPart = kPartButton;
        }
    } else if (!bLatched) {
        nSide = nFrame = kNormal;
    }
    if (pwPart)
        *pwPart = wPart;
    return Set(nSide, nFrame);
}
