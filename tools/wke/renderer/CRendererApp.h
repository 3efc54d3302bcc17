// The renderer process: what the library starts for a view to read, lay out and draw its pages
// in. It talks to its host over the two pipes named on its command line (RendererProtocol.h),
// runs the view's commands on its main thread in their order, and ends when the host ends, closes
// the pipes, or breaks the protocol. Page builds and image decodes run on threads of their own and
// come back, as the commands do, through the renderer's mailbox (CRendererMailbox), which its
// message window is woken for.
#pragma once

#include "CRendererView.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

class CGdiFontCache;
class CImageDecoder;
class CMessagePipe;
class CPageBuilder;
class CRendererMailbox;

class CRendererApp final : private IRendererOutbox {
public:
    // construction
    CRendererApp();
    ~CRendererApp();
    CRendererApp(const CRendererApp&) = delete;
    CRendererApp& operator=(const CRendererApp&) = delete;

    // operations
    // Runs the renderer for the command line's pipes and host; returns the process's exit code.
    int Run(const wchar_t* commandLine);

private:
    bool Connect(const wchar_t* commandLine);
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Takes what waits in the mailbox; false once the pipe has ended.
    bool TakeMail();
    void OnCommand(std::unique_ptr<CRendererMessage> command);
    bool Dispatch(CRendererMessage& command);
    bool MapSection(uint64_t handle, uint64_t bytes, int width, int height);
    // IRendererOutbox
    void Send(const CRendererMessage& message) override;

    // state
    HWND m_hWnd { nullptr };
    ULONG_PTR m_gdiplusToken { 0 };
    std::unique_ptr<CMessagePipe> m_pipe;
    // Shared with the hands of the pipe, the builder and the decoder: a worker left running may
    // still hand something over.
    std::shared_ptr<CRendererMailbox> m_mailbox;
    std::unique_ptr<CGdiFontCache> m_fonts;
    std::unique_ptr<CPageBuilder> m_builder;
    std::unique_ptr<CImageDecoder> m_decoder;
    std::unique_ptr<CRendererView> m_view;
    HANDLE m_hSection { nullptr };
    void* m_pSection { nullptr };
    uint32_t m_nDone { 0 };      // the last command finished
    uint32_t m_nAnswered { 0 };  // the last one a message has said so of
    bool m_bHello { false };
};
