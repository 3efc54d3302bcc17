#pragma once
#include "framework/runtime/CDuiHandler.h"

// Placeholder dialog logic; replaced by the real handler.
class CDuiHandlerPatch : public CDuiHandler
{
public:
    CDuiHandlerPatch() = default;
    ~CDuiHandlerPatch() override = default;

    void OnInit() override;
    LPCTSTR GetClassName() override { return L"class CDuiHandlerPatch"; }
};
