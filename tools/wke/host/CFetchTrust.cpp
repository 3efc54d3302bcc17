/*
 * Reads the CA bundle into one X509 store at most once, under a lock, and lends that store to each
 * TLS context by reference.
 */
#include "CFetchTrust.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

CFetchTrust::CFetchTrust(const std::string& bundle)
    : m_bundle(bundle)
{
}

CFetchTrust::~CFetchTrust()
{
    if (m_store)
        X509_STORE_free(m_store);
}

X509_STORE* CFetchTrust::Store()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bRead)
        return m_store;
    // Set before loading, so a bundle that fails is never read again and later calls return null.
    m_bRead = true;
    X509_STORE* store = X509_STORE_new();
    if (store && X509_STORE_load_file(store, m_bundle.c_str()) == 1)
        m_store = store;
    else if (store)
        X509_STORE_free(store);
    return m_store;
}

bool CFetchTrust::TrustIn(void* context)
{
    X509_STORE* store = Store();
    // SSL_CTX_set_cert_store takes over one reference and frees it with the context, so each
    // context needs its own.
    if (!store || X509_STORE_up_ref(store) != 1)
        return false;
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(context), store);
    return true;
}
