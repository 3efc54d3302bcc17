// A stand-in for wkerender.exe that speaks the renderer protocol well until a page asks it to
// fail: a page whose HTML holds "<!--fault:KIND-->" makes it crash, hang, spin, grow, exit or
// write a frame that breaks the protocol, so that the library's handling of each can be seen; a
// page holding "<!--echo-->" is titled with what the host sent of it.
// Any other page is shown at once: a white picture with a block of the first "color:#rrggbb"
// the page names (the library's error page names its ink), then PageShown.
#include "CMessagePipe.h"
#include "CRendererLaunch.h"
#include "CRendererMessage.h"
#include "RendererProtocol.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace RendererProtocol;

// Each frame keeps its locals alive past the call, so no compiler turns it into a loop; the
// bottom lies far past any stack.
__attribute__((noinline)) unsigned Recurse(unsigned depth, unsigned bottom)
{
    if (depth == bottom)
        return 0;
    volatile char frame[512];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    return Recurse(depth + 1, bottom) + frame[(depth * 7) % sizeof(frame)];
}

[[noreturn]] void Grow()
{
    const SIZE_T chunk = SIZE_T(16) << 20;
    for (;;) {
        char* block = static_cast<char*>(::VirtualAlloc(nullptr, chunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!block) {
            ::Sleep(10);
            continue;
        }
        for (SIZE_T at = 0; at < chunk; at += 4096)
            block[at] = 1;
    }
}

class FaultyRenderer {
public:
    bool Connect(const wchar_t* commandLine)
    {
        CRendererLaunch launch;
        if (!launch.Parse(commandLine) || !launch.WatchHost())
            return false;
        // A second handle to the messages pipe, for frames no CRendererMessage can make.
        if (!::DuplicateHandle(::GetCurrentProcess(), launch.Messages(), ::GetCurrentProcess(), &m_hRawWrite, 0,
                FALSE, DUPLICATE_SAME_ACCESS))
            return false;
        m_pipe.reset(new CMessagePipe(launch.Commands(), launch.Messages(), kMaxToRenderer));
        return true;
    }

    // Commands are dealt with on the pipe's reader thread: a hang there stops the reading too.
    int Run()
    {
        HANDLE ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_pipe->Start([this](std::unique_ptr<CRendererMessage> command) { OnCommand(*command); },
            [ended] { ::SetEvent(ended); });
        Send(CRendererMessage(static_cast<uint32_t>(ToHost::Hello)).Put(kVersion).Put(::GetCurrentProcessId()));
        ::WaitForSingleObject(ended, INFINITE);
        ::TerminateProcess(::GetCurrentProcess(), 0);
        return 0;
    }

private:
    static HANDLE Handle(uint64_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }

    void Send(const CRendererMessage& message)
    {
        m_pipe->Send(message, m_nDone);
        m_nAnswered = m_nDone;
    }

    void OnCommand(CRendererMessage& command)
    {
        m_pipe->Taken();
        if (!Dispatch(command))
            ::TerminateProcess(::GetCurrentProcess(), 6);
        m_nDone = command.Seq();
        if (m_nAnswered != m_nDone)
            Send(CRendererMessage(static_cast<uint32_t>(ToHost::Answered)));
    }

    bool Dispatch(CRendererMessage& command)
    {
        switch (static_cast<ToRenderer>(command.Kind())) {
        case ToRenderer::Resize: {
            int width = 0, height = 0;
            uint64_t section = 0, bytes = 0;
            if (!command.GetInt(width) || !command.GetInt(height) || !command.Get64(section) || !command.Get64(bytes)
                || width < 0 || height < 0 || static_cast<uint64_t>(width) * height * 4 > bytes)
                return false;
            if (m_pPixels)
                ::UnmapViewOfFile(m_pPixels);
            m_pPixels = nullptr;
            m_nWidth = width;
            m_nHeight = height;
            if (bytes > 0)
                m_pPixels = static_cast<uint32_t*>(::MapViewOfFile(Handle(section), FILE_MAP_WRITE, 0, 0,
                    static_cast<SIZE_T>(bytes)));
            return bytes == 0 || m_pPixels;
        }
        case ToRenderer::Page: {
            uint32_t page = 0;
            std::wstring url;
            bool failed = false;
            std::string html, type;
            int width = 0, height = 0;
            bool cut = false;
            if (!command.Get(page) || !command.GetText(url, kMaxUrlChars) || !command.GetFlag(failed)
                || !command.GetBytes(html, kMaxToRenderer) || !command.GetInt(width) || !command.GetInt(height))
                return false;
            command.GetBytes(type, kMaxToRenderer);
            command.GetFlag(cut);
            m_nDone = command.Seq();
            if (html.find("<!--echo-->") != std::string::npos)
                Echo(html, type, cut, page);
            else if (!Misbehave(html, page))
                ShowPage(html, page);
            return true;
        }
        default:  // nothing else matters to a page of a single picture
            return command.IsGood();
        }
    }

    void ShowPage(const std::string& html, uint32_t page, const std::wstring& title = std::wstring())
    {
        Draw(html);
        Send(CRendererMessage(static_cast<uint32_t>(ToHost::Painted)).Put(page).PutInt(m_nWidth).PutInt(m_nHeight)
            .PutInt(0).PutInt(0).PutInt(m_nWidth).PutInt(m_nHeight).PutInt(0).PutInt(m_nHeight)
            .PutInt(0).PutInt(0).PutInt(0).PutInt(0).PutFlag(false).PutFlag(false));
        Send(CRendererMessage(static_cast<uint32_t>(ToHost::PageShown)).Put(page).PutText(title).PutFlag(false)
            .PutFlag(false));
    }

    // A page holding "<!--echo-->" is titled with what the host sent of it: "type|size|cut|" and
    // its first bytes, each byte a character.
    void Echo(const std::string& html, const std::string& type, bool cut, uint32_t page)
    {
        std::string said = type + "|" + std::to_string(html.size()) + "|" + (cut ? "1" : "0") + "|" + html.substr(0, 64);
        std::wstring title;
        for (unsigned char c : said)
            title += static_cast<wchar_t>(c);
        ShowPage(std::string(), page, title);
    }

    void Draw(const std::string& html)
    {
        if (!m_pPixels)
            return;
        const size_t count = static_cast<size_t>(m_nWidth) * m_nHeight;
        for (size_t i = 0; i < count; ++i)
            m_pPixels[i] = 0xFFFFFFFF;
        const size_t named = html.find("color:#");
        if (named == std::string::npos || named + 13 > html.size())
            return;
        const uint32_t ink = 0xFF000000 | static_cast<uint32_t>(std::strtoul(html.substr(named + 7, 6).c_str(), nullptr, 16));
        for (int y = 16; y < 32 && y < m_nHeight; ++y)
            for (int x = 16; x < 96 && x < m_nWidth; ++x)
                m_pPixels[static_cast<size_t>(y) * m_nWidth + x] = ink;
    }

    // False for a page without a fault; true for one left unshown while the renderer goes on.
    bool Misbehave(const std::string& html, uint32_t page)
    {
        const size_t marker = html.find("<!--fault:");
        if (marker == std::string::npos)
            return false;
        const std::string fault = html.substr(marker + 10, html.find("-->", marker) - marker - 10);
        if (fault == "stack") {
            volatile unsigned bottom = 0xFFFFFFFFu;
            Recurse(0, bottom);
        } else if (fault == "access") {
            *static_cast<volatile int*>(nullptr) = 1;
        } else if (fault == "deaf") {
            ::Sleep(INFINITE);  // reads no more commands and answers none
        } else if (fault == "spin") {
            Send(CRendererMessage(static_cast<uint32_t>(ToHost::Answered)));
            for (volatile unsigned n = 0;; n = n + 1) {
            }
        } else if (fault == "grow") {
            // Grown beside a renderer that goes on answering: only its memory gives it away.
            std::thread(Grow).detach();
            return true;
        } else if (fault == "exit") {
            ::ExitProcess(0);
        } else if (fault == "magic") {
            WriteRaw(CFrameHeader { 0x21524142, static_cast<uint32_t>(ToHost::PageShown), m_nDone, 0 });
        } else if (fault == "size") {
            WriteRaw(CFrameHeader { kMagic, static_cast<uint32_t>(ToHost::Warning), m_nDone, kMaxToHost + 1 });
        } else if (fault == "painted") {
            // A whole frame whose fields stop after the picture's width: the rest runs past it.
            Send(CRendererMessage(static_cast<uint32_t>(ToHost::Painted)).Put(page).PutInt(m_nWidth));
        }
        ::Sleep(INFINITE);  // what follows is the host's to end
    }

    void WriteRaw(const CFrameHeader& header)
    {
        DWORD written = 0;
        ::WriteFile(m_hRawWrite, &header, sizeof(header), &written, nullptr);
    }

    std::unique_ptr<CMessagePipe> m_pipe;
    HANDLE m_hRawWrite { nullptr };
    uint32_t* m_pPixels { nullptr };
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    uint32_t m_nDone { 0 };
    uint32_t m_nAnswered { 0 };
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    // As the real renderer does: a fault ends the process at once, with no dialog or debugger.
    CRendererLaunch::EndOnFault();
    FaultyRenderer renderer;
    if (!renderer.Connect(commandLine))
        return 2;
    return renderer.Run();
}
