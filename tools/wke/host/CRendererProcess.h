// One renderer process of a view, as the library sees it: started from wkerender.exe beside the
// library with the two pipes of the protocol and the host's own handle (so that it ends with the
// host), in a job that ends it when the library's handle to the job goes; its commands queued
// without waiting on it, its messages posted to the library's window, and the section its picture
// comes through. Ending the object ends the process.
#pragma once

#include "CMessagePipe.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// What the watchdog reads of a renderer from its own thread while the object lives on the
// window's thread: kept alive by both.
struct CRendererWatch {
    uintptr_t key { 0 };
    HANDLE process { nullptr };          // the watchdog's own handle to the process
    std::atomic<uint32_t> sent { 0 };    // the last command sent...
    std::atomic<uint32_t> answered { 0 };  // ...and the last one the renderer answered
    std::atomic<DWORD> waitingSince { 0 };  // tick of the last answer while commands wait
    std::atomic<DWORD> workSince { 0 };     // tick a page's work was asked (0: none asked)
    ~CRendererWatch()
    {
        if (process)
            ::CloseHandle(process);
    }
};

class CRendererProcess {
public:
    // construction
    // Starts the renderer; null, with the reason, when it could not be. Its messages are posted to
    // hTarget as message, wParam the key and lParam a CRendererMessage* the window frees and then
    // calls Taken (null once: the pipe has ended).
    static std::unique_ptr<CRendererProcess> Start(const std::wstring& programFolder, HWND hTarget, UINT message,
        uintptr_t key, std::wstring& error);
    // Ends the process (waiting for it up to a second) and the pipe's threads.
    ~CRendererProcess();
    CRendererProcess(const CRendererProcess&) = delete;
    CRendererProcess& operator=(const CRendererProcess&) = delete;

    // attributes
    uintptr_t Key() const { return m_watch->key; }
    DWORD ProcessId() const { return m_nProcessId; }
    const std::shared_ptr<CRendererWatch>& Watch() const { return m_watch; }
    // The picture the renderer last handed over: width * height pixels, or null.
    const uint32_t* Pixels() const { return static_cast<const uint32_t*>(m_pPixels); }

    // operations
    // Queues a command. coalesce: a mouse move still queued is replaced by the next.
    void Send(const CRendererMessage& command, bool coalesce = false);
    // Queues a command that starts a page's work: the watchdog gives it the page's time.
    void SendWork(const CRendererMessage& command);
    // The page's work asked is done (shown, cut or failed).
    void WorkDone() { m_watch->workSince.store(0); }
    // A message posted has been dealt with.
    void Taken() { m_pipe->Taken(); }
    // A section for a picture of width x height, mapped here to read; remote is its handle in the
    // renderer, to send with the new size. False when it could not be made or handed over.
    bool NewSection(int width, int height, uint64_t& remote, uint64_t& bytes);
    // Ends the process without waiting for it.
    void Terminate();

private:
    CRendererProcess() = default;
    void CloseSection();

    // state
    std::shared_ptr<CRendererWatch> m_watch { std::make_shared<CRendererWatch>() };
    HANDLE m_hProcess { nullptr };
    HANDLE m_hJob { nullptr };
    DWORD m_nProcessId { 0 };
    std::unique_ptr<CMessagePipe> m_pipe;
    uint32_t m_nSeq { 0 };
    HANDLE m_hSection { nullptr };
    void* m_pPixels { nullptr };
};
