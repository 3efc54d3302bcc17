// One fetch worker's way to the network: a libcurl handle kept for every fetch the worker runs,
// so that its connections and their TLS set-up serve the next picture from the same host; the
// CA bundle is read once for every worker (CFetchTrust). Each fetch has its own times: to
// connect, and between two bytes. A worker's thread alone uses it.
#pragma once

#include <cstddef>
#include <string>

typedef void CURL;
typedef void CURLSH;
struct CFetchResult;
class CFetchTrust;
class CWkeFetcher;

class CFetchConnection {
public:
    static const size_t kMessageChars = 256;  // libcurl's CURL_ERROR_SIZE

    // construction
    // trust: the CA bundle of every worker; share: what the workers share (TLS sessions, names
    // looked up), or null.
    CFetchConnection(CWkeFetcher& fetcher, CFetchTrust& trust, CURLSH* share);
    ~CFetchConnection();
    CFetchConnection(const CFetchConnection&) = delete;
    CFetchConnection& operator=(const CFetchConnection&) = delete;

    // operations
    // Asks url once for result's view and request: the answer with its type and status, the
    // address it redirects to (not followed), or the reason it failed. A transfer its view no
    // longer wants stops at its next progress check.
    void Ask(const std::wstring& url, CFetchResult& result);

private:
    // Makes the handle when there is none (a failed start is tried again at the next fetch).
    bool Open();

    // state
    CWkeFetcher& m_fetcher;
    CFetchTrust& m_trust;
    CURLSH* m_share { nullptr };
    CURL* m_curl { nullptr };
    char m_message[kMessageChars] {};
};
