// One fetch worker's way to the network: a libcurl handle kept for every fetch the worker runs,
// so that its connections and their TLS set-up serve the next picture from the same host; the
// CA bundle is read once for every worker (CFetchTrust). Each fetch has its own times, which
// cover all its hops together: to connect, between two bytes, and the whole fetch. A picture's
// bytes are counted against its page's budget as they arrive (CWkeFetcher::ChargePicture). A
// worker's thread alone uses it.
#pragma once

#include <chrono>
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

    // What is left of one fetch's times, from when a worker took it, across all its hops.
    struct CTimes {
        std::chrono::steady_clock::time_point end;       // of the whole fetch
        std::chrono::steady_clock::time_point lastByte;  // of any hop's answer, or the fetch's start
        long connectLeftMs { 0 };                        // of all its connections together
    };
    // The times of a fetch that begins now.
    static CTimes StartTimes();

    // construction
    // trust: the CA bundle of every worker; share: what the workers share (TLS sessions, names
    // looked up), or null.
    CFetchConnection(CWkeFetcher& fetcher, CFetchTrust& trust, CURLSH* share);
    ~CFetchConnection();
    CFetchConnection(const CFetchConnection&) = delete;
    CFetchConnection& operator=(const CFetchConnection&) = delete;

    // operations
    // Asks url once for result's view and request, within what is left of the fetch's times: the
    // answer with its type and status, the address it redirects to (not followed), or the reason
    // it failed. A transfer its view no longer wants stops at its next progress check.
    void Ask(const std::wstring& url, CFetchResult& result, CTimes& times);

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
