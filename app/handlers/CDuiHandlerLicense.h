#pragma once
#include "framework/runtime/CDuiHandler.h"

// Placeholder dialog logic; replaced by the real handler.
class CDuiHandlerLicense : public CDuiHandler
{
public:
    CDuiHandlerLicense() = default;
    ~CDuiHandlerLicense() override = default;

    void OnInit() override;
    LPCTSTR GetClassName() override { return L"class CDuiHandlerLicense"; }
};
