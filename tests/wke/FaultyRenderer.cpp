// A stand-in for wkerender.exe that speaks the renderer protocol well until a page asks it to
// fail: a page whose HTML holds "<!--fault:KIND-->" makes it crash, hang, spin, grow, exit or
// write a frame that breaks the protocol, so that the library's handling of each can be seen;
// the messages that lie within a frame (images asked without end, a list past its bound, the
// picture handed over twice or drawn for an old resize) are in MisbehaveInMessages, and those
// at the boundary between the processes (leave a child holding its pipe, flood the host with
// pictures, answer a command never sent, say its hello again, send more than the host takes) in
// AtTheBoundary; ZELO_WKE_FAULTY_EARLY in the environment makes it talk before its hello. A
// page holding "<!--echo-->" is titled with what the host sent of it; one holding
// "<!--misbehave:ask:URL|URL-->" asks those images; one holding "<!--input-ms:N-->" makes each
// click and move on it cost the renderer N milliseconds, as a large page's hit tests do; one
// holding "<!--inputs-->" is titled "inputs:N", N the clicks and moves handled since the page
// before, and one holding "<!--resizes-->" "resizes:N", N the resizes read since the start.
// ZELO_WKE_FAULTY_HELLO_MS in the environment delays the renderer's hello by that many
// milliseconds, ZELO_WKE_FAULTY_HELLO_EVENT until the event of that name is set;
// ZELO_WKE_FAULTY_CHATTER_MS makes it read every command after its hello and answer none,
// sending a warning every that many milliseconds instead.
// Any other page is shown at once: a white picture with a block of the first "color:#rrggbb"
// the page names (the library's error page names its ink), then PageShown.
#include "CMessagePipe.h"
#include "CRendererLaunch.h"
#include "CRendererMessage.h"
#include "RendererProtocol.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string>
#include <algorithm>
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
        m_commandLine = commandLine;
        CRendererLaunch& launch = m_launch;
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
        // A start as slow as the test asks (ZELO_WKE_FAULTY_HELLO_MS): no command is read before
        // the hello.
        wchar_t wait[16] {};
        if (::GetEnvironmentVariableW(L"ZELO_WKE_FAULTY_HELLO_MS", wait, 16) > 0)
            ::Sleep(std::wcstoul(wait, nullptr, 10));
        // ...or until the test lets it go (ZELO_WKE_FAULTY_HELLO_EVENT, the event's name).
        wchar_t gate[64] {};
        if (::GetEnvironmentVariableW(L"ZELO_WKE_FAULTY_HELLO_EVENT", gate, 64) > 0)
            if (HANDLE event = ::OpenEventW(SYNCHRONIZE, FALSE, gate)) {
                ::WaitForSingleObject(event, INFINITE);
                ::CloseHandle(event);
            }
        // A renderer that talks before its hello (ZELO_WKE_FAULTY_EARLY): a warning first.
        if (::GetEnvironmentVariableW(L"ZELO_WKE_FAULTY_EARLY", nullptr, 0) > 0)
            Send(CRendererMessage(static_cast<uint32_t>(ToHost::Warning)).PutText(L"early"));
        // The hello is queued before any command is read: answers come after it.
        SayHello();
        wchar_t chatter[16] {};
        if (::GetEnvironmentVariableW(L"ZELO_WKE_FAULTY_CHATTER_MS", chatter, 16) > 0)
            Chatter(std::wcstoul(chatter, nullptr, 10));
        HANDLE ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_pipe->Start([this](std::unique_ptr<CRendererMessage> command) {
            OnCommand(*command);
            return true;
        },
            [ended] { ::SetEvent(ended); });
        ::WaitForSingleObject(ended, INFINITE);
        ::TerminateProcess(::GetCurrentProcess(), 0);
        return 0;
    }

private:
    void SayHello()
    {
        Send(CRendererMessage(static_cast<uint32_t>(ToHost::Hello)).Put(kVersion).Put(::GetCurrentProcessId()));
    }

    // Warnings without end, each of them the hello's seq: nothing is ever answered.
    void Chatter(DWORD everyMs)
    {
        m_bChattering = true;
        std::thread([this, everyMs] {
            for (;;) {
                Send(CRendererMessage(static_cast<uint32_t>(ToHost::Warning)).PutText(L"chatter"));
                ::Sleep(everyMs);
            }
        }).detach();
    }

    static HANDLE Handle(uint64_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }

    void Send(const CRendererMessage& message)
    {
        m_pipe->Send(message, m_nDone);
        m_nAnswered = m_nDone;
    }

    void OnCommand(CRendererMessage& command)
    {
        m_pipe->Taken();
        if (m_bChattering)
            return;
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
            ++m_nResizes;
            int width = 0, height = 0;
            uint64_t section = 0, bytes = 0;
            if (!command.GetInt(width) || !command.GetInt(height) || !command.Get(m_nResize) || !command.Get64(section)
                || !command.Get64(bytes) || width < 0 || height < 0 || static_cast<uint64_t>(width) * height * 4 > bytes)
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
        case ToRenderer::PaintTaken:
            if (m_bFlooding) {
                // The next picture answers the hand-back: it is sent as done with it.
                m_nDone = command.Seq();
                SendPainted(m_nFloodPage, m_nResize);
                for (int i = 0; i < 8; ++i)
                    Send(CRendererMessage(static_cast<uint32_t>(ToHost::Warning)).PutText(L"flood"));
            }
            return command.IsGood();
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
            m_bFlooding = false;
            const size_t slow = html.find("<!--input-ms:");
            m_nInputMs = slow == std::string::npos ? 0 : std::strtoul(html.c_str() + slow + 13, nullptr, 10);
            const unsigned inputs = m_nInputs;
            m_nInputs = 0;
            if (html.find("<!--echo-->") != std::string::npos)
                Echo(html, type, cut, page);
            else if (html.find("<!--inputs-->") != std::string::npos)
                ShowPage(html, page, L"inputs:" + std::to_wstring(inputs));
            else if (html.find("<!--resizes-->") != std::string::npos)
                ShowPage(html, page, L"resizes:" + std::to_wstring(m_nResizes));
            else if (!Misbehave(html, page) && !MisbehaveInMessages(html, page))
                ShowPage(html, page);
            return true;
        }
        case ToRenderer::Image:
            return TakeImage(command);
        case ToRenderer::ImagesDone: {
            uint32_t page = 0, marker = 0;
            if (!command.Get(page) || !command.Get(marker))
                return false;
            Send(CRendererMessage(static_cast<uint32_t>(ToHost::Warning))
                .PutText(L"images fetched: " + std::to_wstring(m_nImagesFetched)));
            Send(CRendererMessage(static_cast<uint32_t>(ToHost::ImagesShown)).Put(page).Put(marker));
            return true;
        }
        case ToRenderer::Mouse:
            ++m_nInputs;
            // The page's work for the input, done before the input is answered.
            if (m_nInputMs > 0)
                ::Sleep(m_nInputMs);
            return command.IsGood();
        default:  // nothing else matters to a page of a single picture
            return command.IsGood();
        }
    }

    void ShowPage(const std::string& html, uint32_t page, const std::wstring& title = std::wstring())
    {
        Draw(html);
        SendPainted(page, m_nResize);
        SendPageShown(page, title);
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

    void SendPainted(uint32_t page, uint32_t resize)
    {
        Send(CRendererMessage(static_cast<uint32_t>(ToHost::Painted)).Put(page).Put(resize).PutInt(m_nWidth)
            .PutInt(m_nHeight).PutInt(0).PutInt(0).PutInt(m_nWidth).PutInt(m_nHeight).PutInt(0).PutInt(m_nHeight)
            .PutInt(0).PutInt(0).PutInt(0).PutInt(0).PutFlag(false).PutFlag(false));
    }

    void SendPageShown(uint32_t page, const std::wstring& title = std::wstring())
    {
        Send(CRendererMessage(static_cast<uint32_t>(ToHost::PageShown)).Put(page).PutText(title).PutFlag(false)
            .PutFlag(false));
    }

    static CRendererMessage ImagesAsked(uint32_t page, const std::vector<std::wstring>& urls)
    {
        CRendererMessage asked(static_cast<uint32_t>(ToHost::ImagesAsked));
        asked.Put(page).Put(static_cast<uint32_t>(urls.size()));
        for (const std::wstring& url : urls)
            asked.PutText(url);
        return asked;
    }

    // Images come back counted: an image's bytes fetched, ImagesDone says how many came.
    bool TakeImage(CRendererMessage& command)
    {
        uint32_t page = 0;
        std::wstring url;
        bool ok = false;
        std::string bytes;
        if (!command.Get(page) || !command.GetText(url, kMaxUrlChars) || !command.GetFlag(ok)
            || !command.GetBytes(bytes, kMaxImageBytes))
            return false;
        if (ok && !bytes.empty())
            ++m_nImagesFetched;
        return true;
    }

    // Faults within whole, well-formed frames. False for a page without one; true for one the
    // host is left to end, or that is shown its own way.
    bool MisbehaveInMessages(const std::string& html, uint32_t page)
    {
        const size_t marker = html.find("<!--misbehave:");
        if (marker == std::string::npos)
            return false;
        const size_t end = html.find("-->", marker);
        const std::string what = html.substr(marker + 14, end - marker - 14);
        const std::string kind = what.substr(0, what.find(':'));
        const std::string argument = what.find(':') == std::string::npos ? std::string() : what.substr(what.find(':') + 1);
        if (kind == "images") {
            // Ever new images, asked before the page is shown.
            std::thread([this, page] {
                for (unsigned n = 0;; ++n) {
                    std::vector<std::wstring> urls;
                    for (uint32_t i = 0; i < kMaxImagesAsked; ++i)
                        urls.push_back(L"http://127.0.0.1:9/" + std::to_wstring(n) + L"-" + std::to_wstring(i) + L".png");
                    Send(ImagesAsked(page, urls));
                    ::Sleep(1);
                }
            }).detach();
        } else if (kind == "bound") {
            // One image more than an ImagesAsked may carry.
            std::vector<std::wstring> urls;
            for (uint32_t i = 0; i <= kMaxImagesAsked; ++i)
                urls.push_back(L"http://127.0.0.1:9/" + std::to_wstring(i) + L".png");
            Send(ImagesAsked(page, urls));
        } else if (kind == "twice") {
            // The picture handed over again before the host has given it back.
            Draw(html);
            SendPainted(page, m_nResize);
            SendPainted(page, m_nResize);
        } else if (kind == "stale") {
            // Drawn, it says, into the section of the resize before the last.
            Draw(html);
            SendPainted(page, m_nResize - 1);
            SendPageShown(page);
            return true;
        } else if (kind == "spellings") {
            // The file of the path given, by every letter case of its name, each asked twice.
            Draw(html);
            SendPainted(page, m_nResize);
            const std::wstring path(argument.begin(), argument.end());
            const size_t name = path.find_last_of(L"\\/") + 1;
            std::vector<std::wstring> urls;
            for (unsigned spelling = 0; spelling < (1u << std::min<size_t>(path.size() - name, 7)); ++spelling) {
                std::wstring spelt = path;
                for (size_t i = 0; i < 7 && name + i < spelt.size(); ++i)
                    if (spelling & (1u << i))
                        spelt[name + i] = static_cast<wchar_t>(std::toupper(spelt[name + i]));
                urls.push_back(L"file:///" + spelt);
                urls.push_back(L"file:///" + spelt);
            }
            AskAndShow(urls, page);
            return true;
        } else if (kind == "huge") {
            // The page scrolled to the last row an int holds, its caret past every edge, and a
            // link only a sum that wraps round would reach.
            Draw(html);
            const int kMax = 0x7FFFFFFF;
            const int kMin = -kMax - 1;
            Send(CRendererMessage(static_cast<uint32_t>(ToHost::Painted)).Put(page).Put(m_nResize).PutInt(m_nWidth)
                .PutInt(m_nHeight).PutInt(0).PutInt(0).PutInt(m_nWidth).PutInt(m_nHeight).PutInt(kMax).PutInt(kMax)
                .PutInt(kMax - 4).PutInt(kMax - 4).PutInt(kMax).PutInt(kMax).PutFlag(true).PutFlag(true)
                .PutText(L"").Put(1).PutInt(0).PutInt(kMin).PutInt(kMax).PutInt(kMin + 65536)
                .PutText(L"http://127.0.0.1:9/wrapped"));
            SendPageShown(page);
            return true;
        } else if (kind == "ask") {
            // The addresses given, apart by '|', as a page's images.
            const std::wstring list(argument.begin(), argument.end());
            std::vector<std::wstring> urls;
            for (size_t at = 0; at <= list.size();) {
                const size_t bar = std::min(list.find(L'|', at), list.size());
                urls.push_back(list.substr(at, bar - at));
                at = bar + 1;
            }
            Draw(html);
            SendPainted(page, m_nResize);
            AskAndShow(urls, page);
            return true;
        } else {
            return false;
        }
        ::Sleep(INFINITE);  // what follows is the host's to end
        return true;
    }

    // The images asked, in lists within their bound, then the page shown: ImagesDone says how
    // many of them came.
    void AskAndShow(const std::vector<std::wstring>& urls, uint32_t page)
    {
        for (size_t at = 0; at < urls.size(); at += kMaxImagesAsked)
            Send(ImagesAsked(page, std::vector<std::wstring>(urls.begin() + at,
                urls.begin() + std::min<size_t>(at + kMaxImagesAsked, urls.size()))));
        m_nImagesFetched = 0;
        SendPageShown(page);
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
        int shown = 0;
        if (AtTheBoundary(fault, html, page, shown))
            return shown == 0;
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
            // A PageShown whole and well-formed in every field but its header's magic.
            CRendererMessage shown(static_cast<uint32_t>(ToHost::PageShown));
            shown.Put(page).PutText(L"").PutFlag(false).PutFlag(false);
            const std::string fields = shown.TakeParts().back();
            WriteRaw(CFrameHeader { 0x21524142, static_cast<uint32_t>(ToHost::PageShown), m_nDone,
                static_cast<uint32_t>(fields.size()) }, fields);
        } else if (fault == "size") {
            WriteRaw(CFrameHeader { kMagic, static_cast<uint32_t>(ToHost::Warning), m_nDone, kMaxToHost + 1 });
        } else if (fault == "painted") {
            // A whole frame whose fields stop after the picture's width: the rest runs past it.
            Send(CRendererMessage(static_cast<uint32_t>(ToHost::Painted)).Put(page).PutInt(m_nWidth));
        }
        ::Sleep(INFINITE);  // what follows is the host's to end
        return true;
    }

    // The faults of the boundary between the processes. shown: 1 when the page is to be shown
    // as any other (what follows comes later), else 0. False for a fault of another kind.
    bool AtTheBoundary(const std::string& fault, const std::string& html, uint32_t page, int& shown)
    {
        if (fault == "child") {
            // A child that inherits the renderer's ends of both pipes and waits for the host's end;
            // then the renderer ends, the child holding its pipe.
            // No child: the renderer answers no more, so the case's reason gives it away.
            if (!StartHoldingChild())
                ::Sleep(INFINITE);
            ::ExitProcess(7);
        } else if (fault == "child-stays") {
            // The same child, while the renderer goes on showing its page.
            if (!StartHoldingChild())
                ::Sleep(INFINITE);
            shown = 1;
        } else if (fault == "held-deaf") {
            // A child holding both pipes, the page shown, then no command read again: what the
            // host writes next blocks until it is cancelled.
            if (!StartHoldingChild())
                ::Sleep(INFINITE);
            ShowPage(html, page);
            ::Sleep(INFINITE);
        } else if (fault == "shown-deaf") {
            // The page shown, then no command read again: the end of the host's pipe goes unseen,
            // and only its job or its own watch on its host ends it with the host.
            ShowPage(html, page);
            ::Sleep(INFINITE);
        } else if (fault == "flood") {
            // A picture again each time the host hands the last one back, with warnings after
            // it, without end: all within the protocol.
            m_bFlooding = true;
            m_nFloodPage = page;
            shown = 1;
        } else if (fault == "hello") {
            SayHello();  // a second time
        } else if (fault == "seq") {
            WriteRaw(CFrameHeader { kMagic, static_cast<uint32_t>(ToHost::Answered), 0xFFFFFFFFu, 0 });
        } else if (fault == "queue") {
            // The page shown, then warnings of a megabyte each, as fast as the pipe takes them:
            // the host's queue of messages not yet taken grows unless it is bounded.
            // Written here, a frame at a time: the renderer's own queue does not grow.
            ShowPage(html, page);
            std::string frame;
            for (const std::string& part : CRendererMessage(static_cast<uint32_t>(ToHost::Warning))
                                               .PutText(std::wstring(512 * 1024, L'w')).TakeParts())
                frame += part;
            const CFrameHeader header { kMagic, static_cast<uint32_t>(ToHost::Warning), m_nDone,
                static_cast<uint32_t>(frame.size()) };
            frame.insert(0, reinterpret_cast<const char*>(&header), sizeof(header));
            for (DWORD written = 0;;)
                ::WriteFile(m_hRawWrite, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr);
        } else {
            return false;
        }
        return true;
    }

    bool StartHoldingChild()
    {
        // Inherited handles need not stay inheritable: they are made so again.
        for (HANDLE handle : { m_launch.Commands(), m_launch.Messages(), m_launch.Host() })
            ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        wchar_t self[MAX_PATH] {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) + L"\" hold " + m_commandLine;
        STARTUPINFOW startup {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION child {};
        if (!::CreateProcessW(self, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child))
            return false;
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
        return true;
    }

    void WriteRaw(const CFrameHeader& header, const std::string& fields = std::string())
    {
        std::string frame(reinterpret_cast<const char*>(&header), sizeof(header));
        frame += fields;
        DWORD written = 0;
        ::WriteFile(m_hRawWrite, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr);
    }

    std::wstring m_commandLine;
    CRendererLaunch m_launch;
    std::unique_ptr<CMessagePipe> m_pipe;
    HANDLE m_hRawWrite { nullptr };
    bool m_bChattering { false };  // commands read, none answered
    bool m_bFlooding { false };
    uint32_t m_nFloodPage { 0 };
    uint32_t* m_pPixels { nullptr };
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    uint32_t m_nResize { 0 };
    unsigned m_nImagesFetched { 0 };
    DWORD m_nInputMs { 0 };  // each input's cost on the page shown
    unsigned m_nInputs { 0 };   // clicks and moves handled on the page shown
    unsigned m_nResizes { 0 };  // resizes read
    uint32_t m_nDone { 0 };
    uint32_t m_nAnswered { 0 };
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    // As the real renderer does: a fault ends the process at once, with no dialog or debugger.
    CRendererLaunch::EndOnFault();
    // The child of the "child" fault: it holds the pipes it inherited until its host has ended.
    if (std::wcsncmp(commandLine, L"hold ", 5) == 0) {
        CRendererLaunch held;
        if (!held.Parse(commandLine + 5))
            return 10;
        if (::WaitForSingleObject(held.Host(), INFINITE) == WAIT_FAILED)
            return 9;
        return 0;
    }
    FaultyRenderer renderer;
    if (!renderer.Connect(commandLine))
        return 2;
    return renderer.Run();
}
