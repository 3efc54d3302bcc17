// wkerender.exe: the web view's renderer process (CRendererApp). A fault of any kind ends it at
// once with its code, for the host to see: no dialog, no debugger.
#include "CRendererApp.h"
#include "CRendererLaunch.h"
#include "CRendererMemory.h"

#include <windows.h>

#include <new>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    CRendererLaunch::EndOnFault();
    // Ended where it stands: the page's threads may hold what a tidy end would wait for.
    CRendererApp* app = new CRendererApp;
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(app->Run(commandLine)));
    return 0;
}

// The program's C++ objects live in the renderer's own memory (the runtime is linked in
// statically, so that its own code allocates and frees here too).
void* operator new(size_t bytes)
{
    if (void* block = CRendererMemory::Allocate(bytes))
        return block;
    throw std::bad_alloc();
}

void* operator new[](size_t bytes)
{
    return operator new(bytes);
}

void* operator new(size_t bytes, const std::nothrow_t&) noexcept
{
    return CRendererMemory::Allocate(bytes);
}

void* operator new[](size_t bytes, const std::nothrow_t&) noexcept
{
    return CRendererMemory::Allocate(bytes);
}

void operator delete(void* block) noexcept
{
    CRendererMemory::Free(block);
}

void operator delete[](void* block) noexcept
{
    CRendererMemory::Free(block);
}

void operator delete(void* block, size_t) noexcept
{
    CRendererMemory::Free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    CRendererMemory::Free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    CRendererMemory::Free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    CRendererMemory::Free(block);
}
