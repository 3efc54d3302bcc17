#pragma once
// Export and import of the platform layer's classes: the program, the framework and the
// modules all link the one DLL, so every object crosses module borders with one runtime.
#ifdef DUIPLATFORM_EXPORTS
#define PLATFORM_API __declspec(dllexport)
#else
#define PLATFORM_API __declspec(dllimport)
#endif
