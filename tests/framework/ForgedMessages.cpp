/*
 * A parent process writes a plan file into a scratch folder and starts this same test program
 * again as a child, running one of two disabled child tests and handing it the plan's path in an
 * environment variable. While that runs, the parent pumps its own thread's messages, then reads
 * the child's output. The child reads the plan line by line. It either posts every message with
 * every pair of values, or fills a named shared block and sends one message per line. The parent
 * judges the child only by whether it ended in time and printed the test framework's passed line
 * for its test.
 */
#include "ForgedMessages.h"
#include "MessagePump.h"
#include "OwnProcess.h"
#include "TestFiles.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>

namespace {

// Names the variable that carries the plan's path to the child, which reads back at most MAX_PATH
// characters of it.
const wchar_t kPlanVariable[] = L"ZELO_FORGED_MESSAGES_PLAN";
const wchar_t kChildTest[] = L"ForgedMessagesChild.DISABLED_PostsThePlan";
const wchar_t kHandOverChildTest[] = L"ForgedMessagesChild.DISABLED_HandsThePlanOver";
// A handler may take its time (a box that waits for its answer): the send waits this long.
const UINT kSendMs = 30000;
// How long the parent pumps messages waiting for the child to end.
const DWORD kChildMs = 60000;
// A full queue takes no more posts: the second process waits for room, this long at most.
const DWORD kRoomMs = 20000;

// One line a target: its window, its values, then its messages.
bool WritePlan(const std::wstring& strPath, const std::vector<ForgedMessages::Target>& targets)
{
    std::ofstream plan(strPath.c_str());
    for (const ForgedMessages::Target& target : targets) {
        // The handle goes out as an unsigned number so PostThePlan can cast it back, and each
        // count comes before its list so the reader knows how many to take: window 4660 with
        // values {0, 1} and message 32769 gives "4660 2 0 1 1 32769".
        plan << static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(target.hWnd)) << ' ' << target.values.size();
        for (UINT_PTR value : target.values)
            plan << ' ' << static_cast<unsigned long long>(value);
        plan << ' ' << target.messages.size();
        for (UINT nMessage : target.messages)
            plan << ' ' << nMessage;
        plan << '\n';
    }
    // False when the file could not be opened or any write failed.
    return static_cast<bool>(plan);
}

// Retries only while the queue is full (ERROR_NOT_ENOUGH_QUOTA); any other error, or kRoomMs past
// the first try, gives false.
bool PostWithRoom(HWND hWnd, UINT nMessage, UINT_PTR wParam, UINT_PTR lParam)
{
    const DWORD dwStart = ::GetTickCount();
    while (!::PostMessageW(hWnd, nMessage, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam))) {
        // Unsigned subtraction keeps the elapsed time right across the tick counter's wrap.
        if (::GetLastError() != ERROR_NOT_ENOUGH_QUOTA || ::GetTickCount() - dwStart > kRoomMs)
            return false;
        ::Sleep(1);   // the receiver is taking messages: room comes as it does
    }
    return true;
}

// One line a hand-over: its window, message, wParam, block size, the block's name as its
// characters' numbers, then the record's bytes.
bool WriteHandOverPlan(const std::wstring& strPath, const std::vector<ForgedMessages::HandOver>& handOvers)
{
    std::ofstream plan(strPath.c_str());
    for (const ForgedMessages::HandOver& handOver : handOvers) {
        plan << static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(handOver.hWnd)) << ' ' << handOver.nMessage
             << ' ' << static_cast<unsigned long long>(handOver.wParam) << ' ' << handOver.dwBlockSize << ' '
             << handOver.strBlock.size();
        for (wchar_t ch : handOver.strBlock)
            plan << ' ' << static_cast<unsigned>(ch);
        plan << ' ' << handOver.record.size();
        for (unsigned char byte : handOver.record)
            plan << ' ' << static_cast<unsigned>(byte);
        plan << '\n';
    }
    return static_cast<bool>(plan);
}

// Narrows each wide character to char, which holds for the child test names because they are plain
// ASCII.
std::string PassedLine(const wchar_t* pszChildTest)
{
    std::string strPassed = "[       OK ] ";
    for (const wchar_t* pch = pszChildTest; *pch; ++pch)
        strPassed += static_cast<char>(*pch);
    return strPassed;
}

// Runs this test program's child test on the plan, this thread's messages pumped until it
// ended; false when it did not end in time or did not pass.
bool RunChild(const wchar_t* pszChildTest, const std::wstring& strPlan, const std::wstring& strOutputPath,
    std::string& strOutput)
{
    OwnProcess child;
    if (!child.Start(OwnProcess::TestArguments(pszChildTest), strOutputPath, { { kPlanVariable, strPlan } }))
        return false;
    // The pump lets this thread's windows take the child's posts and sends meanwhile; a send to
    // them would otherwise wait for its full timeout.
    const bool bEnded = MessagePump::RunUntil([&child] { return child.HasEnded(); }, kChildMs);
    // Called whether or not the child ended, before its output is read.
    child.End(5000);
    strOutput = child.ReadOutput();
    // Passes only when the child ended within kChildMs and its output holds its own test's passed
    // line.
    return bEnded && strOutput.find(PassedLine(pszChildTest)) != std::string::npos;
}

// A folder of its own for each plan: several may run at once.
std::wstring HandOverFolder()
{
    // Counts calls in this process, so successive plans get folders forged_hand_over_1,
    // forged_hand_over_2 and so on.
    static int s_nRuns = 0;
    return TestFiles::MakeScratchFolder(L"forged_hand_over_" + std::to_wstring(++s_nRuns));
}

// Leaves the record in a block of its own and sends the message while the block lives.
bool HandOneOver(const ForgedMessages::HandOver& handOver)
{
    // A block backed by the paging file under the plan's name and size; the receiver opens it by
    // that name while handling the message.
    const HANDLE hBlock = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, handOver.dwBlockSize,
        handOver.strBlock.c_str());
    if (!hBlock)
        return false;
    // A size of zero maps the whole block.
    void* pView = ::MapViewOfFile(hBlock, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    bool bSent = false;
    // A record longer than the block is not copied, and then nothing is sent and the result is
    // false.
    if (pView && handOver.record.size() <= handOver.dwBlockSize) {
        std::memcpy(pView, handOver.record.data(), handOver.record.size());
        DWORD_PTR dwResult = 0;
        // lParam is always 0; a nonzero return means the window handled the message within
        // kSendMs, with its answer in dwResult.
        bSent = ::SendMessageTimeoutW(handOver.hWnd, handOver.nMessage, static_cast<WPARAM>(handOver.wParam), 0,
            SMTO_NORMAL, kSendMs, &dwResult) != 0;
        std::printf("sent 0x%X with %llu: %s, answer %llu\n", handOver.nMessage,
            static_cast<unsigned long long>(handOver.wParam), bSent ? "taken" : "not taken",
            static_cast<unsigned long long>(dwResult));
    }
    // The block is closed only after the send has returned, so it exists for the whole time the
    // handler runs.
    if (pView)
        ::UnmapViewOfFile(pView);
    ::CloseHandle(hBlock);
    return bSent;
}

} // namespace

namespace ForgedMessages
{

// Both ends are included: Range(0x8001, 0x8004, {0x8003}) gives 0x8001, 0x8002 and 0x8004.
std::vector<UINT> Range(UINT nFirst, UINT nLast, std::initializer_list<UINT> except)
{
    std::vector<UINT> messages;
    for (UINT n = nFirst; n <= nLast; ++n)
        if (std::find(except.begin(), except.end(), n) == except.end())
            messages.push_back(n);
    return messages;
}

std::vector<UINT_PTR> Values(std::initializer_list<UINT_PTR> extra)
{
    // The cast of -1 sets every bit of a UINT_PTR; the caller's extras follow these six.
    std::vector<UINT_PTR> values = { 0, 1, 1001, 1002, 0x7FFF0000, static_cast<UINT_PTR>(-1) };
    values.insert(values.end(), extra.begin(), extra.end());
    return values;
}

bool PostFromAnotherProcess(const std::vector<Target>& targets, std::string& strOutput)
{
    const std::wstring strFolder = TestFiles::MakeScratchFolder(L"forged_messages");
    const std::wstring strPlan = strFolder + L"plan.txt";
    const std::wstring strOutputPath = strFolder + L"output.txt";
    if (!WritePlan(strPlan, targets))
        return false;
    const bool bPosted = RunChild(kChildTest, strPlan, strOutputPath, strOutput);
    // Every forged message was posted before the second process ended: a sentinel posted
    // now comes back behind them.
    return MessagePump::RunQueued() && bPosted;
}

std::vector<unsigned char> HandOverRecord(const std::wstring& strKey, INT32 nID, const std::wstring& strName,
    INT32 nCode, UINT32 uWParam, INT32 nLParam, const std::wstring& strCommand)
{
    // Zero-filled, so a text shorter than its field ends with a zero. The key takes 128 characters
    // at 0, the ID sits at 256 and the name takes 64 characters at 260. Code, wParam and lParam
    // sit at 388, 392 and 396, and the command takes 10240 characters at 400, ending at 20880 with
    // four bytes spare.
    std::vector<unsigned char> record(kHandOverRecordSize, 0);
    const auto putText = [&record](size_t nOffset, size_t nChars, const std::wstring& strText) {
        // Copies at most nChars characters and writes no ending zero of its own.
        std::memcpy(&record[nOffset], strText.c_str(), std::min(strText.size(), nChars) * sizeof(wchar_t));
    };
    // Signed values are stored as their 32-bit pattern, in this machine's byte order.
    const auto putInt = [&record](size_t nOffset, UINT32 uValue) { std::memcpy(&record[nOffset], &uValue, sizeof(uValue)); };
    putText(0, 128, strKey);
    putInt(256, static_cast<UINT32>(nID));
    putText(260, 64, strName);
    putInt(388, static_cast<UINT32>(nCode));
    putInt(392, uWParam);
    putInt(396, static_cast<UINT32>(nLParam));
    putText(400, 10240, strCommand);
    return record;
}

bool HandOverFromAnotherProcess(const std::vector<HandOver>& handOvers, std::string& strOutput)
{
    const std::wstring strFolder = HandOverFolder();
    const std::wstring strPlan = strFolder + L"plan.txt";
    if (!WriteHandOverPlan(strPlan, handOvers))
        return false;
    // Each message was sent, and so dealt with, before the second process went on.
    return RunChild(kHandOverChildTest, strPlan, strFolder + L"output.txt", strOutput);
}

// Writes the plan and starts the child without waiting; the caller pumps and later calls Passed.
bool HandOverRun::Start(const std::vector<HandOver>& handOvers)
{
    const std::wstring strFolder = HandOverFolder();
    const std::wstring strPlan = strFolder + L"plan.txt";
    return WriteHandOverPlan(strPlan, handOvers)
        && m_child.Start(OwnProcess::TestArguments(kHandOverChildTest), strFolder + L"output.txt",
            { { kPlanVariable, strPlan } });
}

bool HandOverRun::Passed(std::string& strOutput)
{
    // Read before End, so a child still running when asked counts as not passed.
    const bool bEnded = m_child.HasEnded();
    m_child.End(5000);
    strOutput = m_child.ReadOutput();
    return bEnded && strOutput.find(PassedLine(kHandOverChildTest)) != std::string::npos;
}

bool HandThePlanOver()
{
    wchar_t szPlan[MAX_PATH] = {};
    // A return of zero means no plan was given.
    if (!::GetEnvironmentVariableW(kPlanVariable, szPlan, MAX_PATH))
        return false;
    std::ifstream plan(szPlan);
    size_t nSent = 0;
    unsigned long long nWindow = 0;
    // Stops when no further window number can be read, at the file's end.
    while (plan >> nWindow) {
        HandOver handOver {};
        handOver.hWnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(nWindow));
        unsigned long long nWParam = 0;
        size_t nCount = 0;
        plan >> handOver.nMessage >> nWParam >> handOver.dwBlockSize >> nCount;
        handOver.wParam = static_cast<UINT_PTR>(nWParam);
        // A failed read stops the loop early; the check below then turns it into false.
        for (size_t i = 0; i < nCount && plan; ++i) {
            unsigned nChar = 0;
            plan >> nChar;
            handOver.strBlock += static_cast<wchar_t>(nChar);
        }
        plan >> nCount;
        for (size_t i = 0; i < nCount && plan; ++i) {
            unsigned nByte = 0;
            plan >> nByte;
            handOver.record.push_back(static_cast<unsigned char>(nByte));
        }
        // Stops at the first bad line or send not taken; handovers already sent stay sent.
        if (!plan || !HandOneOver(handOver))
            return false;
        ++nSent;
    }
    // An empty plan counts as failure.
    return nSent > 0;
}

bool PostThePlan()
{
    wchar_t szPlan[MAX_PATH] = {};
    if (!::GetEnvironmentVariableW(kPlanVariable, szPlan, MAX_PATH))
        return false;
    std::ifstream plan(szPlan);
    size_t nPosted = 0;
    unsigned long long nWindow = 0;
    while (plan >> nWindow) {
        const HWND hWnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(nWindow));
        size_t nCount = 0;
        plan >> nCount;
        std::vector<UINT_PTR> values;
        for (size_t i = 0; i < nCount && plan; ++i) {
            unsigned long long nValue = 0;
            plan >> nValue;
            values.push_back(static_cast<UINT_PTR>(nValue));
        }
        plan >> nCount;
        std::vector<UINT> messages;
        for (size_t i = 0; i < nCount && plan; ++i) {
            UINT nMessage = 0;
            plan >> nMessage;
            messages.push_back(nMessage);
        }
        // Each message goes out with every wParam and lParam pair: four messages with the six
        // default values make 4 × 36 = 144 posts.
        for (UINT nMessage : messages)
            for (UINT_PTR wParam : values)
                for (UINT_PTR lParam : values) {
                    if (!PostWithRoom(hWnd, nMessage, wParam, lParam)) {
                        std::printf("posting 0x%X to %p failed: %lu\n", nMessage, static_cast<void*>(hWnd),
                            ::GetLastError());
                        return false;
                    }
                    ++nPosted;
                }
    }
    // The total reaches the parent through the output it reads back.
    std::printf("posted %u messages\n", static_cast<unsigned>(nPosted));
    return nPosted > 0;
}

} // namespace ForgedMessages
