#include "service/ConnectionProbe.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "service/CProbeSocket.h"
#include "service/CheckConnect.h"
#include "service/QRN.h"

const char kProbeGreeting[] = "ostrelRD2";

namespace {

// The published results, and which run began last and which one published them, under
// the results' lock. Only the run that began last publishes: a run that ends after a
// newer one began (its thread was given up on) has stale results.
struct ProbeResults
{
    std::mutex mutex;
    checkconnect::_checkConnect record;
    unsigned nLastBegun { 0 };
    unsigned nPublished { 0 };
};

ProbeResults& Published()
{
    static ProbeResults results;
    return results;
}

// Marks a run as the one going on and hands it the last results to start from; its number.
unsigned BeginRun(checkconnect::_checkConnect& results)
{
    ProbeResults& published = Published();
    std::lock_guard<std::mutex> lock(published.mutex);
    results = published.record;
    return ++published.nLastBegun;
}

void EndRun(unsigned nRun, const checkconnect::_checkConnect& results)
{
    ProbeResults& published = Published();
    std::lock_guard<std::mutex> lock(published.mutex);
    if (nRun != published.nLastBegun)
        return;
    published.record = results;
    published.nPublished = nRun;
}

struct ProbeJob
{
    QRN::_QRN info;                      // a copy taken under the block's lock
    checkconnect::_checkConnect results; // what the workers find, each its own members
};

ULONGLONG WorkerDeadline()
{
    return ::GetTickCount64() + kProbeWorkerMs;
}

CStringW HostPortText(const CStringW& host, int nPort)
{
    CStringW text;
    text.Format(L"%s:%d", host.GetString(), nPort);
    return text;
}

} // namespace

CStringW MaskHostPort(const CStringW& hostPort)
{
    CStringW masked = hostPort;
    int nDots = 0;
    for (int i = 0; i < masked.GetLength(); ++i)
    {
        if (masked[i] == L'.')
        {
            if (++nDots == 2)
                break;
            continue;
        }
        masked.SetAt(i, L'*');
    }
    return masked;
}

CStringW HideServiceBase(const CStringW& base)
{
    const int nAt = base.Find(L"ostrel", 1);
    if (nAt <= 0)
        return base;
    return base.Left(nAt) + L"******.**:****";
}

UINT __cdecl ProbeServerConnect(LPVOID pParam)
{
    ProbeJob& job = *static_cast<ProbeJob*>(pParam);
    if (job.info.quoteServers.GetSize() == 0)
        return 0;
    const QRN::_quote_server& server = job.info.quoteServers[0];
    const ULONGLONG deadline = WorkerDeadline();
    CProbeSocket socket;
    if (!socket.IsCreated())
        return 0;
    job.results.quoteOk = socket.Connect(server.ip, server.port, deadline) ? 1 : 0;
    job.results.quoteText = L"(" + MaskHostPort(HostPortText(server.ip, server.port)) + L")";
    return 0;
}

UINT __cdecl ProbeServerEcho(LPVOID pParam)
{
    ProbeJob& job = *static_cast<ProbeJob*>(pParam);
    if (job.info.ai.GetSize() == 0)
        return 0;
    const QRN::_ip_port& server = job.info.ai[0];
    const ULONGLONG deadline = WorkerDeadline();
    CProbeSocket socket;
    if (!socket.IsCreated())
        return 0;
    const int nLength = static_cast<int>(std::strlen(kProbeGreeting));
    bool bEchoed = false;
    if (socket.Connect(server.ip, server.port, deadline) && socket.SendAll(kProbeGreeting, nLength, deadline))
    {
        // The reply may come in pieces: read until the greeting's length (or the 1024 bytes
        // the server may send at most), then compare length and bytes.
        const std::string reply = socket.ReceiveUpTo(static_cast<size_t>(nLength), 1024, deadline);
        bEchoed = reply == std::string(kProbeGreeting, static_cast<size_t>(nLength));
    }
    job.results.aiOk = bEchoed ? 1 : 0;
    job.results.aiText = L"(" + MaskHostPort(HostPortText(server.ip, server.port)) + L")";
    return 0;
}

UINT __cdecl ProbeTradeAddress(LPVOID pParam)
{
    ProbeJob& job = *static_cast<ProbeJob*>(pParam);
    job.results.tradeText.Empty();
    job.results.tradeOk = 0;
    const int nTrade = job.info.currentTrade;
    if (nTrade < 0 || nTrade >= job.info.tradeServers.GetSize())
        return 0;
    const QRN::_trade_server& server = job.info.tradeServers[nTrade];
    if (server.ip.GetSize() == 0)
        return 0;
    job.results.tradeText = MaskHostPort(HostPortText(server.ip[0].ip, server.ip[0].port));
    return 0;
}

UINT __cdecl MaskServerAddress(LPVOID pParam)
{
    ProbeJob& job = *static_cast<ProbeJob*>(pParam);
    const int nBase = job.info.currentBase;
    if (nBase < 0 || nBase >= job.info.tf.GetSize())
        return 0;
    job.results.baseText = L"(" + HideServiceBase(job.info.tf[nBase]) + L")";
    return 0;
}

UINT __cdecl RunConnectionProbe(LPVOID /*pParam*/)
{
    ProbeJob job;
    const unsigned nRun = BeginRun(job.results);
    CProbeSocket::StartSockets();
    job.info = QRN::CopyInfo();
    job.results.spare1 = job.results.spare2 = 0;
    job.results.quoteOk = job.results.aiOk = job.results.tradeOk = 0;

    std::thread echo(&ProbeServerEcho, &job);
    std::thread connect(&ProbeServerConnect, &job);
    std::thread trade(&ProbeTradeAddress, &job);
    std::thread base(&MaskServerAddress, &job);
    // Each worker's waits end by its own deadline.
    echo.join();
    connect.join();
    trade.join();
    base.join();
    EndRun(nRun, job.results);
    return 0;
}

BOOL CopyProbeResults(checkconnect::_checkConnect& results)
{
    ProbeResults& published = Published();
    std::lock_guard<std::mutex> lock(published.mutex);
    if (published.nPublished == 0 || published.nPublished != published.nLastBegun)
        return FALSE;
    results = published.record;
    return TRUE;
}
