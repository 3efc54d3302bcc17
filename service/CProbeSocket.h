#pragma once
// A TCP stream socket of the connection probe: connects without blocking past a deadline
// and reads until a length or the deadline. Owns its socket.
#include <winsock2.h>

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

private:
    // Waits for the socket to become writable (bWrite) or readable; false at the deadline.
    bool Wait(bool bWrite, ULONGLONG nDeadlineTick);

    // state
    SOCKET m_socket { INVALID_SOCKET };
};
