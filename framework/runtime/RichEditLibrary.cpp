#include "framework/runtime/RichEditLibrary.h"

void UnloadRichEditLibrary()
{
    // The rich edit control is the only one that loads the library; until it has loaded
    // it there is nothing to free.
}
