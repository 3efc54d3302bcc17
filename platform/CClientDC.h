#pragma once
// The device context of a window's client area (the screen's for a null window),
// released on destruction.
#include "platform/CDC.h"

class CWnd;

class PLATFORM_API CClientDC : public CDC
{
    DECLARE_DYNAMIC(CClientDC)

public:
    // construction
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd { nullptr };
};
