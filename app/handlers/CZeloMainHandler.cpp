#include "app/handlers/CZeloMainHandler.h"

CZeloMainHandler::CZeloMainHandler()
{
}

CZeloMainHandler::~CZeloMainHandler()
{
}

void CZeloMainHandler::SaveLayout()
{
}

void CZeloMainHandler::OnInit()
{
}

LONG CZeloMainHandler::OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM)
{
    return 0;
}

void CZeloMainHandler::OnTimer(UINT, CString)
{
}

void CZeloMainHandler::OnCloseCheckWindow()
{
}
