#pragma once
#include <string>

// A private certificate authority and a server certificate for "127.0.0.1" signed by it,
// made in memory for one test run, as PEM texts.
class TestCertificates
{
public:
    // construction
    TestCertificates();

    // attributes
    bool IsValid() const { return !m_caCertPem.empty(); }
    const std::string& CaCertPem() const { return m_caCertPem; }
    const std::string& ServerCertPem() const { return m_serverCertPem; }
    const std::string& ServerKeyPem() const { return m_serverKeyPem; }

private:
    std::string m_caCertPem;
    std::string m_serverCertPem;
    std::string m_serverKeyPem;
};
