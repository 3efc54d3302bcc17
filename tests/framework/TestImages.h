#pragma once
#include "platform/Win32.h"

// Picture helpers for fixtures the tests write themselves.
namespace TestImages
{
// The class id of GDI+'s PNG encoder; false when GDI+ has none.
bool FindPngEncoder(CLSID& clsid);
}
