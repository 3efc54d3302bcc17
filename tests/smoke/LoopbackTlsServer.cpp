/*
 * Runs a one-thread HTTPS server for tests. The constructor loads the PEM certificate and key into
 * an OpenSSL server context, binds a loopback listener and starts Serve on a thread. Serve accepts
 * one connection at a time and hands it to Answer, which does the TLS handshake, reads the request
 * head and writes the fixed body. The destructor raises m_stop and closes the listener, which
 * makes the blocked accept fail. It then joins the thread before freeing the context that the
 * thread uses.
 */
#include "LoopbackTlsServer.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

namespace {

// Returns true only when both texts parse and the context accepts both. The context holds its own
// references, so the parsed objects are freed here whatever the result.
bool UsePem(SSL_CTX* ctx, const std::string& certPem, const std::string& keyPem)
{
    BIO* certBio = BIO_new_mem_buf(certPem.data(), static_cast<int>(certPem.size()));
    BIO* keyBio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    const bool ok = cert && key && SSL_CTX_use_certificate(ctx, cert) == 1
        && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    return ok;
}

} // namespace

LoopbackTlsServer::LoopbackTlsServer(const std::string& certPem, const std::string& keyPem, std::string body)
    : m_body(std::move(body))
{
    m_ctx = SSL_CTX_new(TLS_server_method());
    if (!m_ctx || !UsePem(m_ctx, certPem, keyPem))
        return;

    m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listener == INVALID_SOCKET)
        return;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof(addr);
    // Port zero in addr lets the system pick a free port, and getsockname reads the chosen one
    // back. Any failure leaves m_port at 0, so IsListening reports false.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0
        || ::listen(m_listener, 4) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

LoopbackTlsServer::~LoopbackTlsServer()
{
    m_stop = true;
    if (m_listener != INVALID_SOCKET)
        ::closesocket(m_listener);   // wakes the blocked accept
    if (m_thread.joinable())
        m_thread.join();
    if (m_ctx)
        SSL_CTX_free(m_ctx);
}

void LoopbackTlsServer::Serve()
{
    while (!m_stop) {
        SOCKET client = ::accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            break;
        Answer(client);
        ::closesocket(client);
    }
}

void LoopbackTlsServer::Answer(SOCKET client)
{
    SSL* ssl = SSL_new(m_ctx);
    SSL_set_fd(ssl, static_cast<int>(client));
    if (SSL_accept(ssl) == 1) {
        char request[4096];
        std::string head;
        // Read until the end of the request head; GET requests carry no body.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const int n = SSL_read(ssl, request, sizeof(request));
            if (n <= 0)
                break;
            head.append(request, static_cast<size_t>(n));
        }
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
            + std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
        SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
}
