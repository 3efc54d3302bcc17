#pragma once
#include "framework/DuiKitApi.h"

// The process-wide DPI the framework scales by (96 by 96 until read).
DUIKIT_API void DuiSetProcessDpiAware();
DUIKIT_API void DuiInitDpi(int nForceX, int nForceY);
DUIKIT_API void DuiGetDpi(int& nDpiX, int& nDpiY);
DUIKIT_API void DuiDpiScale(int& nValue);
DUIKIT_API void DuiDpiScaleSize(int& nWidth, int& nHeight);
