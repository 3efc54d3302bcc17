#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include <richedit.h>
#include <textserv.h>

// The windowless text services that every rich edit of the process shares: the library the
// skin's "api" entries name ("msftedit" first, then "riched20") is loaded on first need and
// kept until the framework shuts down. User-interface thread only.

// The library's "CreateTextServices", loading the library when it is not loaded yet; null
// when neither library loads or the one that loads lacks the function.
DUIKIT_API PCreateTextServices LoadRichEditLibrary();
// Frees the text-services library that the rich edit control loaded, when it loaded one.
DUIKIT_API void UnloadRichEditLibrary();
