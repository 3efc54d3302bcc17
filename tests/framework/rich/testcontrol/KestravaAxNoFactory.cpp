// A DLL under the program's folder that serves no class: named by "modulename", it must be
// refused cleanly.
#include <windows.h>

extern "C" int AxNoFactoryMarker()
{
    return 1;
}
