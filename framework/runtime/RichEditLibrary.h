#pragma once
#include "framework/DuiKitApi.h"

// Frees the text-services library that the rich edit control loaded, when it loaded one.
DUIKIT_API void UnloadRichEditLibrary();
