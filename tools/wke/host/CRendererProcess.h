// One renderer process of a view, as the library sees it: started from wkerender.exe beside the
// library with the two pipes of the protocol and the host's own handle (so that it ends with the
// host), in a job from its first instruction that ends it when the library's handle to the job
// goes; its commands queued without waiting on it, its messages gathered for the library's
// window (CRendererInbox), and the section its picture comes through. The process is made on a
// thread of its own, so that the window never waits for it: commands sent meanwhile wait in
// order until it is there. Ending the object ends the process, even one still starting, and
// waits on nothing it or another process holding its pipes does.
#pragma once

#include "CMessagePipe.h"
#include "CRendererInbox.h"
#include "CRendererWatch.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CRendererProcess {
public:
    // construction
    // Starts the renderer and returns at once; null, with the reason, when not even its start
    // could begin. Its messages wait in its inbox; hTarget is posted message, wParam the key, when
    // they begin to wait. The window takes them and calls Taken for each; the last is null: the
    // pipe has ended, or the process could not be made (StartError says why).
    static std::unique_ptr<CRendererProcess> Start(HWND hTarget, UINT message, uintptr_t key, std::wstring& error);
    // Ends the process and every process in its job, then the pipe's threads (a read or write
    // blocked by another process holding the pipe is cancelled), waiting for the process's end up
    // to a second.
    ~CRendererProcess();
    CRendererProcess(const CRendererProcess&) = delete;
    CRendererProcess& operator=(const CRendererProcess&) = delete;

    // attributes
    uintptr_t Key() const { return m_watch->Key(); }
    const std::shared_ptr<CRendererWatch>& Watch() const { return m_watch; }
    const std::shared_ptr<CRendererInbox>& Inbox() const { return m_inbox; }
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
    void WorkDone() { m_watch->WorkDone(); }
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

    CRendererProcess(uintptr_t key, HWND hTarget, UINT message);
    void Launch();
    // The process made, and its pipe; null (the reason in error unless it was ended meanwhile)
    // when it could not be.
    std::unique_ptr<CMessagePipe> Spawn(std::wstring& error);
    // The job the process is made in; null (said) without one.
    HANDLE MakeJob();
    // The process made in the job, or put in it before it runs.
    void JoinJob(HANDLE process, bool listed);
    // A message of the library's own for the view's console, through the renderer's inbox.
    void Warn(const std::wstring& text);
    // The pipe has ended, or the process could not be made: said to the window once.
    void SayEnded();
    uint32_t Queue(CCommand command, bool work = false);
    // Under m_lock, the process and its pipe made.
    void Write(CCommand& command);
    void Unmap();

    // state
    const HWND m_hTarget;
    const UINT m_message;
    std::shared_ptr<CRendererWatch> m_watch;
    std::shared_ptr<CRendererInbox> m_inbox { std::make_shared<CRendererInbox>() };
    uint32_t m_nSeq { 0 };
    // The picture's section, kept to read from. The 64-bit host keeps it mapped whole; the 32-bit
    // one maps the rows it reads for each read, so that its address space never holds the
    // picture twice (its own copy is the view's).
    CSectionHandle m_section;
    int m_nSectionWidth { 0 };
    uint64_t m_nSectionBytes { 0 };
    void* m_pPixels { nullptr };
    std::thread m_starter;
    mutable std::mutex m_lock;        // guards what follows, which the start thread fills in
    HANDLE m_hJob { nullptr };
    HANDLE m_hProcess { nullptr };
    std::unique_ptr<CMessagePipe> m_pipe;
    std::vector<CCommand> m_pending;  // sent before the process and its pipe were made...
    size_t m_nPendingBytes { 0 };     // ...bounded as the pipe's own queue is
    bool m_bUp { false };
    bool m_bEnding { false };
    std::wstring m_startError;
};
