#pragma once
#include <atomic>
#include <string>
#include <thread>

#include "platform/Win32.h"

typedef struct ssl_ctx_st SSL_CTX;

// An HTTPS server on 127.0.0.1 (a free port) that answers every GET with one fixed body.
// Serves connections on its own thread until destroyed.
class LoopbackTlsServer
{
public:
    // construction
    LoopbackTlsServer(const std::string& certPem, const std::string& keyPem, std::string body);
    ~LoopbackTlsServer();
    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

    // attributes
    bool IsListening() const { return m_port != 0; }
    unsigned short Port() const { return m_port; }

private:
    void Serve();
    void Answer(SOCKET client);

    SSL_CTX* m_ctx { nullptr };
    SOCKET m_listener { INVALID_SOCKET };
    unsigned short m_port { 0 };
    std::string m_body;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};
