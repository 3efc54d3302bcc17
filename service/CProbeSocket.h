#pragma once
// A TCP stream socket of the connection probe: connects without blocking past a deadline
// and reads until a length or the deadline. Owns its socket.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "platform/CStringT.h"

class CProbeSocket
{
public:
    // construction
    CProbeSocket();
    ~CProbeSocket();
    CProbeSocket(const CProbeSocket&) = delete;
    CProbeSocket& operator=(const CProbeSocket&) = delete;

    // attributes
    bool IsCreated() const { return m_socket != INVALID_SOCKET; }

    // operations. Every wait ends at nDeadlineTick (GetTickCount64).
    bool Connect(const CStringW& host, int nPort, ULONGLONG nDeadlineTick);
    bool SendAll(const char* pBytes, int nLength, ULONGLONG nDeadlineTick);
    // Reads until nWanted bytes arrived, the peer closed or the deadline passed; at most
    // nLimit bytes in all.
    std::string ReceiveUpTo(size_t nWanted, size_t nLimit, ULONGLONG nDeadlineTick);

    // Sockets are started once per process, before the first socket.
    static bool StartSockets();

    // The system's name look-up (getaddrinfo) has no time limit of its own: it runs on a
    // thread of its own, which Connect leaves to finish alone once the deadline passed.
    // The tests put a look-up of their own in its place (null: the system's again); what
    // it hands back is freed with freeaddrinfo.
    typedef int (WSAAPI* PFN_NAME_LOOKUP)(const char* pszHost, const char* pszPort, const addrinfo* pHints,
                                          addrinfo** ppResult);
    static void SetNameLookUp(PFN_NAME_LOOKUP pfnLookUp);

private:
    // The first IPv4 address of the host, by the deadline; false when none came in time.
    static bool LookUpAddress(const CStringW& host, int nPort, ULONGLONG nDeadlineTick, sockaddr_storage& address,
                              int& nLength);

    // Waits for the socket to become writable (bWrite) or readable; false at the deadline.
    bool Wait(bool bWrite, ULONGLONG nDeadlineTick);

    // state
    SOCKET m_socket { INVALID_SOCKET };
};
