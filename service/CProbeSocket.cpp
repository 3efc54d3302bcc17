#include "service/CProbeSocket.h"

#include <ws2tcpip.h>

#include <mutex>

#include "service/CTextCodec.h"

namespace {

int RemainingMs(ULONGLONG nDeadlineTick)
{
    const ULONGLONG now = ::GetTickCount64();
    return now >= nDeadlineTick ? 0 : static_cast<int>(nDeadlineTick - now);
}

} // namespace

bool CProbeSocket::StartSockets()
{
    static std::once_flag once;
    static bool bStarted = false;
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

bool CProbeSocket::Wait(bool bWrite, ULONGLONG nDeadlineTick)
{
    const int nMs = RemainingMs(nDeadlineTick);
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(m_socket, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(m_socket, &failed);
    timeval timeout { nMs / 1000, (nMs % 1000) * 1000 };
    const int n = ::select(0, bWrite ? nullptr : &ready, bWrite ? &ready : nullptr, &failed, &timeout);
    return n > 0 && FD_ISSET(m_socket, &ready) && !FD_ISSET(m_socket, &failed);
}

bool CProbeSocket::Connect(const CStringW& host, int nPort, ULONGLONG nDeadlineTick)
{
    if (m_socket == INVALID_SOCKET || host.IsEmpty() || nPort <= 0 || nPort > 65535)
        return false;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pResult = nullptr;
    const std::string hostText = CTextCodec::ToUtf8(host);
    if (::getaddrinfo(hostText.c_str(), std::to_string(nPort).c_str(), &hints, &pResult) != 0 || pResult == nullptr)
        return false;
    const int nResult = ::connect(m_socket, pResult->ai_addr, static_cast<int>(pResult->ai_addrlen));
    ::freeaddrinfo(pResult);
    if (nResult == 0)
        return true;
    if (::WSAGetLastError() != WSAEWOULDBLOCK)
        return false;
    if (!Wait(true, nDeadlineTick))
        return false;
    int nError = 0;
    int nSize = sizeof(nError);
    return ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nError), &nSize) == 0 && nError == 0;
}

bool CProbeSocket::SendAll(const char* pBytes, int nLength, ULONGLONG nDeadlineTick)
{
    int nSent = 0;
    while (nSent < nLength)
    {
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
        const int nRoom = static_cast<int>(std::min(sizeof(buffer), nLimit - received.size()));
        const int n = ::recv(m_socket, buffer, nRoom, 0);
        if (n > 0)
            received.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK)
            break;
    }
    return received;
}
