// The certificates the fetch workers trust: the program's CA bundle, read once for all of them
// and handed to every TLS connection they open, instead of each connection reading the bundle.
#pragma once

#include <mutex>
#include <string>

typedef struct x509_store_st X509_STORE;

class CFetchTrust {
public:
    // construction
    // bundle: the CA file's path (UTF-8).
    explicit CFetchTrust(const std::string& bundle);
    ~CFetchTrust();
    CFetchTrust(const CFetchTrust&) = delete;
    CFetchTrust& operator=(const CFetchTrust&) = delete;

    // attributes
    const std::string& Bundle() const { return m_bundle; }

    // operations
    // The store read from the bundle, read at the first call (by any worker); null when the
    // bundle cannot be read, and a connection then reads it itself, failing as it would.
    X509_STORE* Store();
    // Hands the store to a TLS context that is being made (an SSL_CTX); false without a store.
    bool TrustIn(void* context);

private:
    // state
    const std::string m_bundle;
    std::mutex m_lock;
    bool m_bRead { false };
    X509_STORE* m_store { nullptr };
};
