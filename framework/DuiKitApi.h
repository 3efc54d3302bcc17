#pragma once
// Export and import of the framework's classes: the program, the modules and the tests
// all link the one DuiKit.dll, so every framework object crosses module borders alike.
#ifdef DUIKIT_EXPORTS
#define DUIKIT_API __declspec(dllexport)
#else
#define DUIKIT_API __declspec(dllimport)
#endif
