/*
 * Connects an IPv4 TCP socket to a host and port and exchanges bytes with it, where no step may
 * wait past a deadline tick. Connect first resolves the name on a detached thread through
 * LookUpAddress, then starts a non-blocking connect and waits on select through Wait; SendAll and
 * ReceiveUpTo loop over non-blocking send and recv with the same Wait. Sockets are started once
 * per process by StartSockets before the constructor makes the socket. The name look-up function
 * is held in one process-wide atomic, so a replacement set through SetNameLookUp applies to every
 * later Connect.
 */
#include "service/CProbeSocket.h"

#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "service/CTextCodec.h"

namespace {

int RemainingMs(ULONGLONG nDeadlineTick)
{
    const ULONGLONG now = ::GetTickCount64();
    // Past deadlines give 0, so select only polls and the look-up wait ends at once.
    return now >= nDeadlineTick ? 0 : static_cast<int>(nDeadlineTick - now);
}

std::atomic<CProbeSocket::PFN_NAME_LOOKUP>& NameLookUp()
{
    // A function-local static, so the atomic exists before the first SetNameLookUp or Connect
    // whatever the order of static start-up.
    static std::atomic<CProbeSocket::PFN_NAME_LOOKUP> pfnLookUp { nullptr };
    return pfnLookUp;
}

// One look-up, shared by the connecting thread and the look-up's own thread: whichever
// leaves last frees it.
struct NameLookUpResult
{
    std::mutex mutex;
    std::condition_variable done;
    bool bDone { false };
    bool bFound { false };
    sockaddr_storage address {};
    int nLength { 0 };
};

} // namespace

bool CProbeSocket::StartSockets()
{
    static std::once_flag once;
    static bool bStarted = false;
    // call_once runs WSAStartup a single time even when threads race; a failed start is cached
    // too, and every later call returns false without trying again.
    std::call_once(once, [] {
        WSADATA data {};
        bStarted = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return bStarted;
}

CProbeSocket::CProbeSocket()
{
    if (!StartSockets())
        return;
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket == INVALID_SOCKET)
        return;
    u_long nNonBlocking = 1;
    // Every later call expects a non-blocking socket; when that cannot be set, the socket is
    // closed so that IsCreated reports false and Connect refuses.
    if (::ioctlsocket(m_socket, FIONBIO, &nNonBlocking) != 0)
    {
        ::closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
}

CProbeSocket::~CProbeSocket()
{
    if (m_socket != INVALID_SOCKET)
        ::closesocket(m_socket);
}

void CProbeSocket::SetNameLookUp(PFN_NAME_LOOKUP pfnLookUp)
{
    NameLookUp() = pfnLookUp;
}

bool CProbeSocket::LookUpAddress(const CStringW& host, int nPort, ULONGLONG nDeadlineTick, sockaddr_storage& address,
                                 int& nLength)
{
    const PFN_NAME_LOOKUP pfnSet = NameLookUp();
    const PFN_NAME_LOOKUP pfnLookUp = pfnSet ? pfnSet : &::getaddrinfo;
    // Shared ownership lets the detached thread outlive this call: after a time-out the thread
    // still holds its copy and frees the result when it finishes.
    const auto spResult = std::make_shared<NameLookUpResult>();
    const std::string hostText = CTextCodec::ToUtf8(host);
    const std::string portText = std::to_string(nPort);
    try
    {
        // Host, port and function are captured by value, since the caller's objects may be gone by
        // the time the look-up returns.
        std::thread([spResult, hostText, portText, pfnLookUp] {
            addrinfo hints {};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* pFound = nullptr;
            // Only the first address is used, and only when it fits sockaddr_storage, which keeps
            // the memcpy below within bounds.
            const bool bFound = pfnLookUp(hostText.c_str(), portText.c_str(), &hints, &pFound) == 0 &&
                                pFound != nullptr && pFound->ai_addrlen <= sizeof(sockaddr_storage);
            std::lock_guard<std::mutex> lock(spResult->mutex);
            if (bFound)
            {
                std::memcpy(&spResult->address, pFound->ai_addr, pFound->ai_addrlen);
                spResult->nLength = static_cast<int>(pFound->ai_addrlen);
            }
            if (pFound)
                ::freeaddrinfo(pFound);
            spResult->bFound = bFound;
            spResult->bDone = true;
            spResult->done.notify_all();
        }).detach();
    }
    catch (const std::exception&)
    {
        // std::thread throws std::system_error when no thread can be started.
        return false;  // no thread to be had: no address
    }
    std::unique_lock<std::mutex> lock(spResult->mutex);
    // wait_for with a predicate returns false only when the time ran out with bDone still unset; a
    // finished look-up that found nothing fails through bFound.
    if (!spResult->done.wait_for(lock, std::chrono::milliseconds(RemainingMs(nDeadlineTick)),
                                 [&spResult] { return spResult->bDone; }) ||
        !spResult->bFound)
        return false;
    address = spResult->address;
    nLength = spResult->nLength;
    return true;
}

bool CProbeSocket::Wait(bool bWrite, ULONGLONG nDeadlineTick)
{
    const int nMs = RemainingMs(nDeadlineTick);
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(m_socket, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(m_socket, &failed);
    // Example: 2500 ms gives 2 seconds and 500000 microseconds.
    timeval timeout { nMs / 1000, (nMs % 1000) * 1000 };
    // Winsock ignores the first argument. A failed non-blocking connect is reported in the except
    // set, so a socket found there counts as not ready.
    const int n = ::select(0, bWrite ? nullptr : &ready, bWrite ? &ready : nullptr, &failed, &timeout);
    return n > 0 && FD_ISSET(m_socket, &ready) && !FD_ISSET(m_socket, &failed);
}

bool CProbeSocket::Connect(const CStringW& host, int nPort, ULONGLONG nDeadlineTick)
{
    if (m_socket == INVALID_SOCKET || host.IsEmpty() || nPort <= 0 || nPort > 65535)
        return false;
    sockaddr_storage address {};
    int nLength = 0;
    if (!LookUpAddress(host, nPort, nDeadlineTick, address, nLength))
        return false;
    const int nResult = ::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), nLength);
    if (nResult == 0)
        return true;
    // WSAEWOULDBLOCK means the connect is still under way. Any other error ends at once.
    if (::WSAGetLastError() != WSAEWOULDBLOCK)
        return false;
    if (!Wait(true, nDeadlineTick))
        return false;
    int nError = 0;
    int nSize = sizeof(nError);
    // Writability alone does not mean success; SO_ERROR holds the connect's own outcome.
    return ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nError), &nSize) == 0 && nError == 0;
}

bool CProbeSocket::SendAll(const char* pBytes, int nLength, ULONGLONG nDeadlineTick)
{
    int nSent = 0;
    while (nSent < nLength)
    {
        // Partial sends move the offset on. A full send buffer waits for writability until the
        // deadline, and any other outcome returns false.
        const int n = ::send(m_socket, pBytes + nSent, nLength - nSent, 0);
        if (n > 0)
        {
            nSent += n;
            continue;
        }
        if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK && Wait(true, nDeadlineTick))
            continue;
        return false;
    }
    return true;
}

std::string CProbeSocket::ReceiveUpTo(size_t nWanted, size_t nLimit, ULONGLONG nDeadlineTick)
{
    std::string received;
    char buffer[1024];
    while (received.size() < nWanted && received.size() < nLimit)
    {
        if (!Wait(false, nDeadlineTick))
            break;
        // The read is capped by what nLimit still allows, so the result never exceeds it: with
        // nLimit 1500 and 1024 received, at most 476 more are read.
        const int nRoom = static_cast<int>(std::min(sizeof(buffer), nLimit - received.size()));
        const int n = ::recv(m_socket, buffer, nRoom, 0);
        if (n > 0)
            received.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK)
            break;
    }
    return received;
}
