// The service layer's process-wide blocks read from another thread (as the connection probe
// and the crash-dump sender do) while the requests' thread refreshes them: every copy that
// the other thread takes is whole, never half of one answer and half of the next.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "service/CTextCodec.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"
#include "service/QRNInfo.h"
#include "service/QRNLogin.h"

namespace {

// One of two service answers, told apart by their server location, with lists long enough
// that refreshing the block takes a while.
CStringA InfoAnswer(char chVariant)
{
    const std::string v(1, chVariant);
    std::string ann;
    for (int i = 0; i < 40; ++i)
        ann += std::string(i ? "," : "") + R"({"type":"1","occasion":"L","title":")" + v + std::string(200, 't') + R"("})";
    return CStringA((R"({"code":"00000","app":{"ver":")" + v + R"("},"ann":[)" + ann + R"(],
        "quote":[{"name":"VIVA","ip":["10.0.0.)" + v + R"(:6000"]}],"server_location":")" + v + R"(",
        "tf":[{"ip":"https://)" + v + R"(:443","sl":")" + v + R"("}],"cdn":["https://cdn"],"ai":["10.9.9.)" + v + R"(:8000"]})")
                        .c_str());
}

CStringA LoginAnswer(char chVariant)
{
    const std::string v(1, chVariant);
    return CStringA((R"({"code":"00000","mem":")" + v + R"(","token":")" + v + std::string(300, 'k') + R"(","uid":")" + v +
                     R"("})")
                        .c_str());
}

// A block as one whole answer left it: fresh (nothing yet) or every member from one variant.
bool IsWhole(const QRN::_QRN& info)
{
    if (info.serverLocation.IsEmpty())
        return info.quoteServers.GetSize() == 0 && info.announcements.GetSize() == 0 && info.tf.GetSize() == 0;
    const CStringW v = info.serverLocation;
    return info.appVer == v && info.announcements.GetSize() == 40 && info.announcements[39].title.Left(1) == v &&
           info.quoteServers.GetSize() == 1 && info.quoteServers[0].ip == L"10.0.0." + v && info.tf.GetSize() == 1 &&
           info.tf[0] == L"https://" + v + L":443;" + v && info.ai.GetSize() == 1 && info.ai[0].ip == L"10.9.9." + v;
}

bool IsWholeLogin(const QRN::_QRN& info)
{
    return info.mem.IsEmpty() ? info.token.IsEmpty() : info.token == info.mem + CStringW(L'k', 300);
}

bool IsWholeTexts(const ClientTexts& texts)
{
    const auto isHost = [](const CStringW& text) { return text.IsEmpty() || text == L"hostA" || text == L"hostB"; };
    return texts.platform_os.Right(1) == texts.app_ver_name.Right(1) && isHost(texts.device_mode) && isHost(texts.ip);
}

} // namespace

TEST(SharedState, AnotherThreadReadsWholeCopiesWhileTheBlocksAreRefreshed)
{
    QRN::g_qrnInfo = QRN::_QRN();
    std::atomic<bool> bStop { false };
    std::atomic<int> nReads { 0 }, nTorn { 0 };
    std::thread reader([&] {
        while (!bStop)
        {
            const QRN::_QRN info = QRN::CopyInfo();
            const ClientTexts texts = CopyClientTexts();
            if (!IsWhole(info) || !IsWholeLogin(info) || !IsWholeTexts(texts))
                ++nTorn;
            ++nReads;
        }
    });

    const DWORD dwStart = ::GetTickCount();
    for (int i = 0; i < 400 || (nReads < 50 && ::GetTickCount() - dwStart < 20000); ++i)
    {
        const char chVariant = (i % 2) ? 'B' : 'A';
        {
            QRN::CInfoLock lock;
            QRN::g_qrnInfo = QRN::_QRN();
        }
        CStringW code, message;
        ASSERT_TRUE(ParseQRNInfo(InfoAnswer(chVariant), code)) << CTextCodec::ToUtf8(code);
        ASSERT_TRUE(ParseLoginAnswer(LoginAnswer(chVariant), message));
        const CStringW v(static_cast<wchar_t>(chVariant));
        SetPlatformTexts(L"Windows " + CStringW(L'x', 200) + v, L"Windows " + v);
        SetDeviceMode(L"host" + v);
        SetLocalIp(L"host" + v);
    }
    bStop = true;
    reader.join();
    EXPECT_GT(nReads.load(), 0);
    EXPECT_EQ(0, nTorn.load()) << "of " << nReads.load() << " copies, some mixed two refreshes";
    QRN::g_qrnInfo = QRN::_QRN();
}
