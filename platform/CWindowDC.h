#pragma once
// The device context of a whole window, frame included (the screen's for a null window),
// released on destruction.
#include "platform/CDC.h"

class CWnd;

class PLATFORM_API CWindowDC : public CDC
{
    DECLARE_DYNAMIC(CWindowDC)

public:
    // construction
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd { nullptr };
};
