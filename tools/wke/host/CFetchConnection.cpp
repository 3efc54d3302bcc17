// libcurl brings in winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include "CFetchConnection.h"

#include "CFetchTrust.h"
#include "CWkeFetcher.h"
#include "PageLimits.h"
#include "RendererProtocol.h"
#include "WkeText.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>

static_assert(CURL_ERROR_SIZE <= CFetchConnection::kMessageChars, "the error buffer holds libcurl's message");

namespace {

typedef std::chrono::steady_clock Clock;

const long kConnectTimeoutMs = 10000;   // name look-ups, TCP and TLS handshakes, of all hops
const long kStallMs = 30000;            // no byte received for this long
const long kTransferMs = 60000;         // a whole fetch, however it trickles or redirects
// Of a body thrown away, read to keep the connection: a server's own short error page.
const uint64_t kUnkeptBytes = 64 * 1024;

struct CTransfer {
    CWkeFetcher* fetcher;
    CFetchResult* result;
    CURL* curl;
    CFetchConnection::CTimes* times;
    bool overBound { false };
    bool pastBudget { false };  // a picture past what its page has left
    bool stalled { false };
    bool sized { false };       // the answer's declared length looked at
    bool looked { false };      // the answer's status looked at, at its first bytes
    bool unkept { false };      // the answer's body is thrown away (an error's, a redirect's)
    bool dropped { false };     // such a body was stopped unread
    uint64_t letThrough { 0 };  // of such a body, read and not kept
    uint64_t charged { 0 };     // of the page's picture budget
    bool keep { false };        // the answer is the picture: its bytes stay charged

    // A picture that did not come gives back what it took of its page's budget, however it ended.
    ~CTransfer()
    {
        if (charged > 0 && !keep)
            fetcher->GiveBackPicture(result->view, result->request, charged);
    }
};

// A picture past what its renderer is handed fails as too large; a page past its bound is cut.
size_t BoundOf(bool image)
{
    return image ? RendererProtocol::kMaxImageBytes : PageLimits::kMaxPageBytes;
}

// A picture's bytes are taken from its page's budget as they arrive, its declared length at its
// first bytes: a picture that does not fit stops there, before most of it is read.
bool ChargePicture(CTransfer& transfer, uint64_t arrived)
{
    uint64_t needed = arrived;
    if (!transfer.sized) {
        transfer.sized = true;
        curl_off_t declared = -1;
        if (curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK
            && declared > 0) {
            if (static_cast<uint64_t>(declared) > RendererProtocol::kMaxImageBytes) {
                transfer.overBound = true;
                return false;
            }
            needed = std::max(needed, static_cast<uint64_t>(declared));
            try {
                transfer.result->body.reserve(static_cast<size_t>(declared));  // read without growing twice
            } catch (...) {
            }
        }
    }
    if (needed <= transfer.charged)
        return true;
    if (!transfer.fetcher->ChargePicture(transfer.result->view, transfer.result->request, needed, transfer.charged)) {
        transfer.pastBudget = true;
        return false;
    }
    return true;
}

// The Location a redirect's headers name, else null. It is there from the headers on, before
// the body; libcurl's own redirect address only once the transfer ended whole.
const char* LocationOf(CURL* curl, long status)
{
    curl_header* header = nullptr;
    if (status >= 300 && status < 400 && curl_easy_header(curl, "Location", 0, CURLH_HEADER, -1, &header) == CURLHE_OK
        && header && header->value && *header->value)
        return header->value;
    return nullptr;
}

// The address an answer redirects to (not followed), else empty: libcurl's, or for an answer
// whose body was stopped, its Location resolved against the address asked as libcurl resolves it.
std::string RedirectOf(CURL* curl, long status, const std::string& asked)
{
    char* location = nullptr;
    if (status >= 300 && status < 400 && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK
        && location && *location)
        return location;
    const char* named = LocationOf(curl, status);
    if (!named)
        return std::string();
    std::string resolved;
    CURLU* url = curl_url();
    char* full = nullptr;
    if (url && curl_url_set(url, CURLUPART_URL, asked.c_str(), 0) == CURLUE_OK
        && curl_url_set(url, CURLUPART_URL, named, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK
        && curl_url_get(url, CURLUPART_URL, &full, 0) == CURLUE_OK && full)
        resolved = full;
    curl_free(full);
    curl_url_cleanup(url);
    return resolved;
}

// An error's or a redirect's body is never shown: the view shows its own error page or follows
// the redirect. Its status and Location are known before its first byte.
bool IsBodyThrownAway(CURL* curl)
{
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status >= 400 || LocationOf(curl, status) != nullptr;
}

// A body thrown away is neither kept nor charged. A short one, as a server's "moved" or "not
// found" page is, is let through so that the connection serves the next hop; past that, or
// declared longer, the transfer stops at its first bytes.
bool LetThrough(CTransfer& transfer, size_t n)
{
    if (transfer.letThrough == 0) {
        curl_off_t declared = -1;
        if (curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK
            && declared > static_cast<curl_off_t>(kUnkeptBytes))
            return false;
    }
    transfer.letThrough += n;
    return transfer.letThrough <= kUnkeptBytes;
}

// Past its bound the answer is read no further: an image's fails, a page keeps what came and a
// byte more, by which the page is known to be cut (where the navigator cuts every page).
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<CTransfer*>(user);
    transfer->times->lastByte = Clock::now();
    const size_t n = size * count;
    if (!transfer->looked) {
        transfer->looked = true;
        transfer->unkept = IsBodyThrownAway(transfer->curl);
    }
    if (transfer->unkept) {
        if (LetThrough(*transfer, n))
            return n;
        transfer->dropped = true;
        return 0;
    }
    const bool image = transfer->result->image;
    const size_t bound = BoundOf(image);
    std::string& body = transfer->result->body;
    if (body.size() + n > bound) {
        transfer->overBound = true;
        if (!image)
            body.append(data, bound + 1 - body.size());
        return 0;
    }
    if (image && !ChargePicture(*transfer, body.size() + n))
        return 0;
    body.append(data, n);
    return n;
}

// Every byte of a hop counts as one came, the headers' too: the time between bytes runs on
// across hops.
size_t HeaderLine(char*, size_t size, size_t count, void* user)
{
    static_cast<CTransfer*>(user)->times->lastByte = Clock::now();
    return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<CTransfer*>(user);
    if (Clock::now() - transfer->times->lastByte > std::chrono::milliseconds(kStallMs)) {
        transfer->stalled = true;
        return 1;
    }
    return transfer->fetcher->IsWanted(transfer->result->view, transfer->result->request) ? 0 : 1;
}

// Why a transfer failed: the reason a person reads first, then the network library's own words.
std::wstring FailureOf(CURLcode code, const char* message)
{
    const std::wstring detail = FromUtf8(message[0] ? message : curl_easy_strerror(code));
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST)
        return L"\x7121\x6CD5\x9023\x7DDA\x5230\x4F3A\x670D\x5668: " + detail;  // cannot reach the server
    if (code == CURLE_OPERATION_TIMEDOUT)
        return L"\x9023\x7DDA\x903E\x6642: " + detail;  // timed out
    if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR || code == CURLE_SSL_CACERT_BADFILE)
        return L"\x5B89\x5168\x9023\x7DDA\x5931\x6557: " + detail;  // the secure connection failed
    return L"\x7121\x6CD5\x53D6\x5F97\x7DB2\x9801: " + detail;  // the page cannot be had
}

CURLcode TrustIn(CURL*, void* context, void* trust)
{
    static_cast<CFetchTrust*>(trust)->TrustIn(context);
    return CURLE_OK;
}

} // namespace

CFetchConnection::CFetchConnection(CWkeFetcher& fetcher, CFetchTrust& trust, CURLSH* share)
    : m_fetcher(fetcher), m_trust(trust), m_share(share)
{
}

CFetchConnection::~CFetchConnection()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

// What every fetch of the worker shares is set once: the handle keeps its connections from one
// fetch to the next, and each TLS connection it opens is given the store read from the bundle.
bool CFetchConnection::Open()
{
    if (m_curl)
        return true;
    m_curl = curl_easy_init();
    if (!m_curl)
        return false;
    CURL* curl = m_curl;
    if (m_share)
        curl_easy_setopt(curl, CURLOPT_SHARE, m_share);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_message);
    if (m_trust.Store()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<char*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, TrustIn);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &m_trust);
    } else {
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_trust.Bundle().c_str());
    }
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Every redirect is seen by the fetcher or by the page's view, and goes through the
    // navigation policy.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0 (Windows) wke");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, HeaderLine);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    return true;
}

// The whole fetch's time: a test's shorter one (WKE_TEST_FETCH_TIME_MS), else a minute.
CFetchConnection::CTimes CFetchConnection::StartTimes()
{
    long wholeMs = kTransferMs;
    wchar_t value[16] {};
    if (::GetEnvironmentVariableW(L"WKE_TEST_FETCH_TIME_MS", value, 16) > 0) {
        const unsigned long testMs = std::wcstoul(value, nullptr, 10);
        if (testMs > 0 && testMs < static_cast<unsigned long>(kTransferMs))
            wholeMs = static_cast<long>(testMs);
    }
    CTimes times;
    times.lastByte = Clock::now();
    times.end = times.lastByte + std::chrono::milliseconds(wholeMs);
    times.connectLeftMs = kConnectTimeoutMs;
    return times;
}

void CFetchConnection::Ask(const std::wstring& url, CFetchResult& result, CTimes& times)
{
    result.body.clear();
    result.contentType.clear();
    result.redirect.clear();
    result.error.clear();
    result.status = 0;
    result.finalUrl = url;
    const long long leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(times.end - Clock::now()).count();
    if (leftMs <= 0) {
        result.error = FailureOf(CURLE_OPERATION_TIMEDOUT, "the fetch's time ran out across its redirects");
        return;
    }
    if (!Open()) {
        result.error = L"the network library could not start";
        return;
    }
    CTransfer transfer { &m_fetcher, &result, m_curl, &times };
    m_message[0] = '\0';
    const std::string address = ToUtf8(url);
    curl_easy_setopt(m_curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, &transfer);
    // What is left of the fetch's times, never restarted by a hop. A connection reused needs no
    // connecting; once the time to connect is spent, a hop that needs a new one fails.
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, static_cast<long>(leftMs));
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS,
        std::max(1L, static_cast<long>(std::min<long long>(times.connectLeftMs, leftMs))));
    const CURLcode code = curl_easy_perform(m_curl);
    curl_off_t connectUs = 0, handshakeUs = 0;
    curl_easy_getinfo(m_curl, CURLINFO_CONNECT_TIME_T, &connectUs);
    curl_easy_getinfo(m_curl, CURLINFO_APPCONNECT_TIME_T, &handshakeUs);
    times.connectLeftMs -= static_cast<long>(std::min<curl_off_t>(std::max(connectUs, handshakeUs) / 1000, kConnectTimeoutMs));
    char* effective = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.finalUrl = FromUtf8(effective);
    char* type = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        result.contentType = type;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &result.status);
    // A page stopped past its bound came as far as it is shown; an answer whose body is thrown
    // away came whole with its headers.
    const bool pageCut = transfer.overBound && !result.image;
    const bool answered = code == CURLE_OK || pageCut || transfer.dropped;
    const std::string location = answered ? RedirectOf(m_curl, result.status, address) : std::string();
    if (!location.empty()) {
        result.redirect = FromUtf8(location);
        result.body.clear();
    }
    if (transfer.overBound && result.image)
        result.error = CWkeFetcher::kTooLarge;
    else if (transfer.pastBudget)
        result.error = CWkeFetcher::kPastPageBudget;
    else if (transfer.stalled)
        result.error = FailureOf(CURLE_OPERATION_TIMEDOUT, "no byte came for 30 seconds");
    else if (!answered)
        result.error = FailureOf(code, m_message);
    else if (result.status >= 400)
        result.error = L"\x4F3A\x670D\x5668\x56DE\x61C9 HTTP " + std::to_wstring(result.status);  // the server answered
    transfer.keep = result.error.empty() && result.redirect.empty();
    // What a picture that failed had read is let go of at once, not held while it waits.
    if (result.image && !result.error.empty())
        std::string().swap(result.body);
}
