#include "TestCertificates.h"

#include <atomic>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

struct KeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct CertFree { void operator()(X509* p) const { X509_free(p); } };
struct BioFree { void operator()(BIO* p) const { BIO_free(p); } };
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

KeyPtr NewKey()
{
    return KeyPtr(EVP_EC_gen("P-256"));
}

// The context names both subject and issuer so that values such as "hash" can be derived from
// their keys. The extension is added as a copy, so the local one is freed.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Version 2 means X.509 v3, which extensions require. Validity runs from an hour before now to a
// day after, so small clock differences do not cause rejection.
CertPtr NewCertificate(EVP_PKEY* key, const char* commonName, long serial)
{
    CertPtr cert(X509_new());
    if (!cert)
        return nullptr;
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400L);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
        reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

std::string ToPem(X509* cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    char* data = nullptr;
    // The data pointer refers into the BIO's memory, so the string copies it before the BIO is
    // freed.
    const long len = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(len));
}

std::string ToPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(len));
}

} // namespace

TestCertificates::TestCertificates()
{
    KeyPtr caKey = NewKey();
    KeyPtr serverKey = NewKey();
    if (!caKey || !serverKey)
        return;

    // Every authority gets a name of its own, so a stranger's CA is never taken for ours.
    static std::atomic<int> s_count { 0 };
    const std::string caName = "Zelo Test CA " + std::to_string(++s_count);
    CertPtr ca = NewCertificate(caKey.get(), caName.c_str(), 1);
    if (!ca)
        return;
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    if (!AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE")
        || !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign")
        || !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash")
        || X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0)
        return;

    CertPtr server = NewCertificate(serverKey.get(), "127.0.0.1", 2);
    if (!server)
        return;
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    if (!AddExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")
        || !AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth")
        || X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0)
        return;

    m_serverCertPem = ToPem(server.get());
    m_serverKeyPem = ToPem(serverKey.get());
    m_caCertPem = ToPem(ca.get());
    // Building the certificates leaves benign entries in this thread's error queue;
    // libcurl reads that queue to explain a failed handshake, so it must start clean.
    ERR_clear_error();
}
