// One renderer process of a view, as the library sees it: started from wkerender.exe beside the
// library with the two pipes of the protocol and the host's own handle (so that it ends with the
// host), in a job from its first instruction that ends it when the library's handle to the job
// goes; its commands queued without waiting on it, its messages gathered for the library's
// window (CRendererInbox), and the section its picture comes through. The process is made on a
// thread of its own, so that the window never waits for it: commands sent meanwhile wait in
// order until it is there. Ending the object ends the process, even one still starting, and
// waits on nothing it or another process holding its pipes does. Input not yet handled waits in
// the host, where a newer mouse move replaces the older and the next page drops it; at most one
// resize waits, and its section is handed to the renderer only as its command is written.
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
    // blocked by another process holding the pipe is cancelled), waiting for the process's end and
    // the pipe's threads up to a second in all.
    ~CRendererProcess();
    // Ends every renderer given at once, then waits for them all against one deadline, ms in all
    // whatever their number. One whose start thread is still making its process at the deadline
    // is left to the program's end: the thread still uses it.
    static void EndAll(std::vector<std::unique_ptr<CRendererProcess>>& renderers, DWORD ms);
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
    // Queues a command; returns its number.
    uint32_t Send(CRendererMessage command);
    // Queues the user's input: sent once the renderer has answered the input before it. merged:
    // a mouse move, which replaces one still queued last.
    void SendInput(CRendererMessage command, bool merged = false);
    // Queues a command that starts a page's work: the watchdog gives it the page's time.
    // newPage: the page shown is left, and the input still queued for it is dropped.
    void SendWork(CRendererMessage command, bool newPage = false);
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
    using CHandle = std::unique_ptr<void, CHandleCloser>;

    CRendererProcess(uintptr_t key, HWND hTarget, UINT message);
    // The pipes, made here so that commands queue from the first; false (said) when they cannot be.
    bool MakePipes(std::wstring& error);
    void Launch();
    // The process made on the renderer's ends of the pipes; false (the reason in error unless it
    // was ended meanwhile) when it could not be.
    bool Spawn(std::wstring& error);
    // The job the process is made in; null (said) without one.
    HANDLE MakeJob();
    // The process made in the job, or put in it before it runs.
    void JoinJob(HANDLE process, bool listed);
    // A message of the library's own for the view's console, through the renderer's inbox.
    void Warn(const std::wstring& text);
    // The pipe has ended, or the process could not be made: said to the window once.
    void SayEnded();
    uint32_t Queue(CRendererMessage command, CMessagePipe::Queueing queueing, HANDLE section = nullptr,
        uint64_t sectionBytes = 0);
    // At most one of the command's kind waits: a newer takes the place of the older.
    void QueueLatest(CRendererMessage command, HANDLE section, uint64_t sectionBytes);
    // Waits for the start thread, the process and the pipe's threads until the tick deadline at
    // most (Terminate first); false when the start thread has not finished.
    bool End(DWORD deadline);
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
    CHandle m_section;
    int m_nSectionWidth { 0 };
    uint64_t m_nSectionBytes { 0 };
    void* m_pPixels { nullptr };
    std::unique_ptr<CMessagePipe> m_pipe;  // made before the process: commands wait in it
    CHandle m_rendererCommands;            // the renderer's ends, until it has them
    CHandle m_rendererMessages;
    CHandle m_started;                     // set when the start thread is done
    bool m_bEnded { false };
    std::thread m_starter;
    mutable std::mutex m_lock;        // guards what follows, which the start thread fills in
    HANDLE m_hJob { nullptr };
    HANDLE m_hProcess { nullptr };
    bool m_bEnding { false };
    std::wstring m_startError;
    bool m_bStartOutOfMemory { false };  // said without making a text where memory is short
};
