// One renderer process of a view, as the library sees it: started from wkerender.exe beside the
// library with the two pipes of the protocol and the host's own handle (so that it ends with the
// host), in a job that ends it when the library's handle to the job goes; its commands queued
// without waiting on it, its messages posted to the library's window, and the section its picture
// comes through. The process is made on a thread of its own, so that the window never waits for
// it: commands sent meanwhile wait in order until it is there. Ending the object ends the process,
// even one still starting.
#pragma once

#include "CMessagePipe.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the watchdog reads of a renderer from its own thread while the object lives on the
// window's thread: kept alive by both.
struct CRendererWatch {
    uintptr_t key { 0 };
    std::atomic<HANDLE> process { nullptr };  // the watchdog's own handle, once the process is made
    std::atomic<uint32_t> sent { 0 };    // the last command sent...
    std::atomic<uint32_t> answered { 0 };  // ...and the last one the renderer answered
    std::atomic<DWORD> waitingSince { 0 };  // tick of the last answer while commands wait
    std::atomic<DWORD> workSince { 0 };     // tick a page's work was asked (0: none asked)
    ~CRendererWatch()
    {
        if (HANDLE handle = process.load())
            ::CloseHandle(handle);
    }
};

class CRendererProcess {
public:
    // construction
    // Starts the renderer and returns at once; null, with the reason, when not even its start
    // could begin. Its messages are posted to hTarget as message, wParam the key and lParam a
    // CRendererMessage* the window frees and then calls Taken (null once: the pipe has ended, or
    // the process could not be made, StartError says why).
    static std::unique_ptr<CRendererProcess> Start(HWND hTarget, UINT message, uintptr_t key, std::wstring& error);
    // Ends the process (waiting for its start, then for its end up to a second) and the pipe's
    // threads.
    ~CRendererProcess();
    CRendererProcess(const CRendererProcess&) = delete;
    CRendererProcess& operator=(const CRendererProcess&) = delete;

    // attributes
    uintptr_t Key() const { return m_watch->key; }
    const std::shared_ptr<CRendererWatch>& Watch() const { return m_watch; }
    // Hands read the rows [top, bottom) of the picture the renderer last handed over (rows of the
    // last Resize's width), the first of them row first; false when they cannot be had.
    bool ReadPicture(int top, int bottom, const std::function<void(const uint32_t* rows, int first)>& read) const;
    // Why the process could not be made; empty while it starts, or once it has.
    std::wstring StartError() const;

    // operations
    // Queues a command; returns its number. coalesce: a mouse move still queued is replaced by the next.
    uint32_t Send(CRendererMessage command, bool coalesce = false);
    // Queues a command that starts a page's work: the watchdog gives it the page's time.
    void SendWork(CRendererMessage command);
    // The page's work asked is done (shown, cut or failed).
    void WorkDone() { m_watch->workSince.store(0); }
    // A message posted has been dealt with.
    void Taken();
    // The view's new size, the resize's number: a section for its picture goes to the renderer
    // with it. False when the section could not be made.
    bool Resize(int width, int height, uint32_t number);
    // Ends the process, or its start, without waiting for it.
    void Terminate();

private:
    struct CHandleCloser {
        void operator()(HANDLE handle) const { ::CloseHandle(handle); }
    };
    using CSectionHandle = std::unique_ptr<void, CHandleCloser>;
    struct CCommand {
        CRendererMessage message;
        uint32_t seq;
        bool coalesce;
        // A picture's section, handed to the renderer when the command is written: its handle
        // there and its size end the message.
        CSectionHandle section;
        uint64_t sectionBytes;
    };

    CRendererProcess() = default;
    void Launch(HWND hTarget, UINT message);
    // The process made, and its pipe; null (the reason in error unless it was ended meanwhile)
    // when it could not be.
    std::unique_ptr<CMessagePipe> Spawn(HWND hTarget, UINT message, std::wstring& error);
    uint32_t Queue(CCommand command);
    // Under m_lock, the process and its pipe made.
    void Write(CCommand& command);
    void Unmap();

    // state
    std::shared_ptr<CRendererWatch> m_watch { std::make_shared<CRendererWatch>() };
    uint32_t m_nSeq { 0 };
    // The picture's section, kept to read from. The 64-bit host keeps it mapped whole; the 32-bit
    // one maps the rows it reads for each read, so that its address space never holds the
    // picture twice (its own copy is the view's).
    CSectionHandle m_section;
    int m_nSectionWidth { 0 };
    uint64_t m_nSectionBytes { 0 };
    void* m_pPixels { nullptr };
    std::thread m_starter;
    HANDLE m_hJob { nullptr };        // the start thread's until it has ended
    mutable std::mutex m_lock;        // guards what follows, which the start thread fills in
    HANDLE m_hProcess { nullptr };
    std::unique_ptr<CMessagePipe> m_pipe;
    std::vector<CCommand> m_pending;  // sent before the process and its pipe were made
    bool m_bUp { false };
    bool m_bEnding { false };
    std::wstring m_startError;
};
