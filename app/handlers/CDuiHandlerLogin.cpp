#include "app/handlers/CDuiHandlerLogin.h"

void CDuiHandlerLogin::OnInit()
{
}
