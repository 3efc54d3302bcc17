/*
 * Runs the renderer process. Run connects to the host's pipes, starts GDI+ and makes a
 * message-only window whose four private messages only wake it. It then sets up the fonts,
 * builder, decoder and the pipe's reader, each handing what it makes to the shared mailbox, and
 * says Hello. Both the window procedure and the loop's lost-wake check drain the mailbox through
 * TakeMail, which sends commands to Dispatch and builds and images to the view. Dispatch wants a
 * Hello of the same version before anything else; a command that is not read whole ends the
 * process.
 */
#include "CRendererApp.h"

#include "CRendererLaunch.h"

#include "CGdiFontCache.h"
#include "CImageDecoder.h"
#include "CMessagePipe.h"
#include "CPageBuild.h"
#include "CPageBuilder.h"
#include "CRendererMailbox.h"
#include "PageLimits.h"
#include "RendererProtocol.h"

#include <objidl.h>
#include <gdiplus.h>

#include <vector>

namespace {

using namespace RendererProtocol;

// WindowProc takes any message from kCommand to kPipeEnded as a wake, so these four must stay
// consecutive.
const UINT kCommand = WM_APP + 1;
const UINT kBuilt = WM_APP + 2;
const UINT kDecoded = WM_APP + 3;
const UINT kPipeEnded = WM_APP + 4;
const wchar_t kWindowClass[] = L"wkeRendererWindow";

} // namespace

CRendererApp::CRendererApp() = default;

CRendererApp::~CRendererApp()
{
    // The view and its builds go before the builder and the fonts they use.
    m_view.reset();
    m_decoder.reset();
    if (m_builder)
        m_builder->Leave(1000);
    // The section's view is unmapped before its handle is closed.
    if (m_pSection)
        ::UnmapViewOfFile(m_pSection);
    if (m_hSection)
        ::CloseHandle(m_hSection);
}

bool CRendererApp::Connect(const wchar_t* commandLine)
{
    CRendererLaunch launch;
    // A command line that does not parse, or a host that cannot be watched, makes Run exit with 2.
    if (!launch.Parse(commandLine) || !launch.WatchHost())
        return false;
    m_pipe.reset(new CMessagePipe(launch.Commands(), launch.Messages(), kMaxToRenderer));
    return true;
}

// The exit codes are 2 when connecting fails, 3 when GDI+ fails, 4 when the window fails, and 0
// when the pipe ends; otherwise the code comes from WM_QUIT, which is 6 for a protocol break.
int CRendererApp::Run(const wchar_t* commandLine)
{
    if (!Connect(commandLine))
        return 2;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok)
        return 3;
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);
    // HWND_MESSAGE gives a window that is never shown and gets no broadcasts; it exists only to be
    // posted wakes.
    m_hWnd = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    if (!m_hWnd)
        return 4;
    // The mailbox is made before the app pointer is stored, so WindowProc never reaches TakeMail
    // without a mailbox.
    m_mailbox = std::make_shared<CRendererMailbox>(m_hWnd, CRendererMailbox::CWakes { kCommand, kBuilt, kDecoded,
        kPipeEnded });
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_fonts.reset(new CGdiFontCache);
    const std::shared_ptr<CRendererMailbox> mailbox = m_mailbox;
    m_builder.reset(new CPageBuilder([mailbox](std::unique_ptr<CPageBuild> build) {
        mailbox->PutBuild(std::move(build));
    }));
    m_decoder.reset(new CImageDecoder([mailbox](std::unique_ptr<CDecodedImage> image) {
        mailbox->PutImage(std::move(image));
    }));
    m_pipe->Start(
        [mailbox](std::unique_ptr<CRendererMessage> command) {
            mailbox->PutCommand(std::move(command));
            return true;
        },
        [mailbox] { mailbox->PutEnd(); });
    // Hello carries the protocol version and the process id. No command has been taken yet, so it
    // goes out with sequence 0.
    Send(CRendererMessage(static_cast<uint32_t>(ToHost::Hello)).Put(kVersion).Put(::GetCurrentProcessId()));

    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on an error, and the loop ends on either.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
        // A wake the queue refused (another program filling it): what waits is taken here.
        if (m_mailbox->WakeLost() && !TakeMail())
            return 0;
    }
    return static_cast<int>(message.wParam);
}

// Every one of the renderer's messages only wakes the window, whoever posted it: what it takes
// waits in the mailbox, so that a message of anyone else's finds nothing, or what was waiting.
LRESULT CALLBACK CRendererApp::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // GWLP_USERDATA stays 0 until Run stores the app, so messages sent while the window is created
    // go to DefWindowProcW.
    auto* app = reinterpret_cast<CRendererApp*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (!app || message < kCommand || message > kPipeEnded)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    if (!app->TakeMail())
        ::PostQuitMessage(0);
    return 0;
}

bool CRendererApp::TakeMail()
{
    try {
        CRendererMailbox::CMail mail;
        bool ended = false;
        // Mail is taken one item at a time until Take finds the queue empty, and the view is
        // flushed after each item.
        while (m_mailbox->Take(mail, ended)) {
            if (ended)
                return false;  // the host has gone or closed the pipe
            if (mail.command)
                OnCommand(std::move(mail.command));
            else if (mail.build && m_view)
                m_view->OnBuilt(std::move(mail.build));
            else if (mail.build)
                m_builder->Discard(std::move(mail.build));
            else if (mail.image && m_view)
                m_view->OnDecoded(std::move(mail.image));
            // Resetting releases any part that was not moved out, such as an image that came while
            // there was no view, before the next Take.
            mail = CRendererMailbox::CMail();
            if (m_view)
                m_view->Flush();
        }
    } catch (...) {
        // Out of memory where no page's work could catch it: the host sees the renderer end and
        // shows its error page; nothing half-made is drawn.
        ::TerminateProcess(::GetCurrentProcess(), 5);
    }
    return true;
}

void CRendererApp::OnCommand(std::unique_ptr<CRendererMessage> command)
{
    m_pipe->Taken();
    if (!Dispatch(*command)) {
        // A command that breaks the protocol: the host is not what it should be.
        ::PostQuitMessage(6);
        return;
    }
    // m_nDone is set only after the command has run, so messages sent during it carry the previous
    // sequence. Flushing next lets a Painted message carry this one: for command 7, the flush
    // sends 7, m_nAnswered becomes 7, and no Answered is sent.
    m_nDone = command->Seq();
    if (m_view)
        m_view->Flush();
    if (m_nAnswered != m_nDone)
        Send(CRendererMessage(static_cast<uint32_t>(ToHost::Answered)));
}

bool CRendererApp::Dispatch(CRendererMessage& command)
{
    const auto kind = static_cast<ToRenderer>(command.Kind());
    // Until Hello there is no view; any other command first, a different version, a folder over
    // kMaxUrlChars or extra bytes breaks the protocol.
    if (!m_bHello) {
        uint32_t version = 0;
        std::wstring folder;
        if (kind != ToRenderer::Hello || !command.Get(version) || version != kVersion
            || !command.GetText(folder, kMaxUrlChars) || !command.IsReadWhole())
            return false;
        m_bHello = true;
        m_view.reset(new CRendererView(*this, *m_builder, *m_decoder, *m_fonts, folder));
        return true;
    }
    switch (kind) {
    case ToRenderer::Page: {
        uint32_t page = 0;
        std::wstring url;
        bool failed = false;
        std::string bytes, type;
        int width = 0, height = 0;
        bool cut = false;
        // The fields are read in the exact order the host wrote them, each with its own size
        // bound, and no bytes may be left over.
        if (!command.Get(page) || !command.GetText(url, kMaxUrlChars) || !command.GetFlag(failed)
            || !command.GetBytes(bytes, kMaxToRenderer) || !command.GetInt(width) || !command.GetInt(height)
            || !command.GetBytes(type, PageLimits::kMaxTypeBytes) || !command.GetFlag(cut) || !command.IsReadWhole())
            return false;
        m_view->ShowPage(page, url, std::move(bytes), type, cut, failed);
        return true;
    }
    case ToRenderer::Image: {
        uint32_t page = 0;
        std::wstring url;
        bool ok = false;
        std::string bytes;
        if (!command.Get(page) || !command.GetText(url, kMaxUrlChars) || !command.GetFlag(ok)
            || !command.GetBytes(bytes, kMaxImageBytes) || !command.IsReadWhole())
            return false;
        m_view->TakeImage(page, url, ok, std::move(bytes));
        return true;
    }
    case ToRenderer::ImagesDone: {
        uint32_t page = 0, marker = 0;
        if (!command.Get(page) || !command.Get(marker) || !command.IsReadWhole())
            return false;
        m_view->MarkImages(page, marker);
        return true;
    }
    case ToRenderer::Resize: {
        int width = 0, height = 0;
        uint32_t resize = 0;
        uint64_t section = 0, bytes = 0;
        if (!command.GetInt(width) || !command.GetInt(height) || !command.Get(resize) || !command.Get64(section)
            || !command.Get64(bytes) || !command.IsReadWhole() || !ViewFits(width, height))
            return false;
        if (!MapSection(section, bytes, width, height))
            return false;
        m_view->Resize(width, height, resize, static_cast<uint32_t*>(m_pSection));
        return true;
    }
    case ToRenderer::Transparent: {
        bool transparent = false;
        if (!command.GetFlag(transparent) || !command.IsReadWhole())
            return false;
        m_view->SetTransparent(transparent);
        return true;
    }
    case ToRenderer::Mouse: {
        uint32_t message = 0;
        int x = 0, y = 0;
        if (!command.Get(message) || !command.GetInt(x) || !command.GetInt(y) || !command.IsReadWhole())
            return false;
        m_view->FireMouse(message, x, y);
        return true;
    }
    case ToRenderer::Wheel: {
        int delta = 0;
        if (!command.GetInt(delta) || !command.IsReadWhole())
            return false;
        m_view->FireWheel(delta);
        return true;
    }
    case ToRenderer::KeyDown:
    case ToRenderer::KeyPress: {
        uint32_t key = 0;
        if (!command.Get(key) || !command.IsReadWhole())
            return false;
        if (kind == ToRenderer::KeyDown)
            m_view->FireKeyDown(key);
        else
            m_view->FireKeyPress(key);
        return true;
    }
    case ToRenderer::Focus: {
        bool focused = false;
        if (!command.GetFlag(focused) || !command.IsReadWhole())
            return false;
        m_view->SetFocus(focused);
        return true;
    }
    // These carry no fields. The view acts first, and extra bytes then still end the process as a
    // protocol break.
    case ToRenderer::Stop:
        m_view->Stop();
        return command.IsReadWhole();
    case ToRenderer::PaintTaken:
        m_view->PaintTaken();
        return command.IsReadWhole();
    default:
        return false;
    }
}

// The section is the host's, handed to this process for the picture of the view's new size.
bool CRendererApp::MapSection(uint64_t handle, uint64_t bytes, int width, int height)
{
    // The product is taken in 64 bits so that it cannot overflow. For example, 1920 x 1080 x 4 =
    // 8,294,400 bytes, and the host's section must hold at least that and at most
    // kMaxSectionBytes.
    const uint64_t needed = static_cast<uint64_t>(width) * height * 4;
    if (bytes < needed || bytes > kMaxSectionBytes)
        return false;
    // The old view and handle are released before mapping. If mapping fails, m_pSection is null
    // while m_hSection keeps the new handle until the next resize or the destructor.
    if (m_pSection)
        ::UnmapViewOfFile(m_pSection);
    if (m_hSection)
        ::CloseHandle(m_hSection);
    m_pSection = nullptr;
    m_hSection = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle));
    // A zero-sized picture keeps the handle but maps nothing, so the view gets null pixels.
    if (needed == 0)
        return true;
    m_pSection = ::MapViewOfFile(m_hSection, FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(needed));
    return m_pSection != nullptr;
}

void CRendererApp::Send(const CRendererMessage& message)
{
    // Each message carries the last finished command's sequence, so sending one counts as
    // answering it.
    m_pipe->Send(message, m_nDone);
    m_nAnswered = m_nDone;
}
