#pragma once
// The device context of one WM_PAINT: BeginPaint on construction, EndPaint on destruction.
#include "platform/CDC.h"

class CWnd;

class PLATFORM_API CPaintDC : public CDC
{
    DECLARE_DYNAMIC(CPaintDC)

public:
    // construction
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    // state
    PAINTSTRUCT m_ps {};

protected:
    HWND m_hWnd { nullptr };
};
