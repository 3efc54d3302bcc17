#include "app/handlers/CDuiHandlerLicense.h"

void CDuiHandlerLicense::OnInit()
{
}
