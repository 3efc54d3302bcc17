#include "ForgedMessages.h"
#include "MessagePump.h"
#include "OwnProcess.h"
#include "TestFiles.h"
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <fstream>

namespace {

const wchar_t kPlanVariable[] = L"ZELO_FORGED_MESSAGES_PLAN";
const wchar_t kChildTest[] = L"ForgedMessagesChild.DISABLED_PostsThePlan";
const DWORD kChildMs = 60000;
// A full queue takes no more posts: the second process waits for room, this long at most.
const DWORD kRoomMs = 20000;

// One line a target: its window, its values, then its messages.
bool WritePlan(const std::wstring& strPath, const std::vector<ForgedMessages::Target>& targets)
{
    std::ofstream plan(strPath.c_str());
    for (const ForgedMessages::Target& target : targets) {
        plan << static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(target.hWnd)) << ' ' << target.values.size();
        for (UINT_PTR value : target.values)
            plan << ' ' << static_cast<unsigned long long>(value);
        plan << ' ' << target.messages.size();
        for (UINT nMessage : target.messages)
            plan << ' ' << nMessage;
        plan << '\n';
    }
    return static_cast<bool>(plan);
}

bool PostWithRoom(HWND hWnd, UINT nMessage, UINT_PTR wParam, UINT_PTR lParam)
{
    const DWORD dwStart = ::GetTickCount();
    while (!::PostMessageW(hWnd, nMessage, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam))) {
        if (::GetLastError() != ERROR_NOT_ENOUGH_QUOTA || ::GetTickCount() - dwStart > kRoomMs)
            return false;
        ::Sleep(1);   // the receiver is taking messages: room comes as it does
    }
    return true;
}

} // namespace

namespace ForgedMessages
{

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
    OwnProcess child;
    if (!child.Start(OwnProcess::TestArguments(kChildTest), strOutputPath, { { kPlanVariable, strPlan } }))
        return false;
    const bool bEnded = MessagePump::RunUntil([&child] { return child.HasEnded(); }, kChildMs);
    child.End(5000);
    strOutput = child.ReadOutput();
    const bool bPosted = bEnded && strOutput.find("[       OK ] ForgedMessagesChild.DISABLED_PostsThePlan") != std::string::npos;
    // Every forged message was posted before the second process ended: a sentinel posted
    // now comes back behind them.
    return MessagePump::RunQueued() && bPosted;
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
    std::printf("posted %u messages\n", static_cast<unsigned>(nPosted));
    return nPosted > 0;
}

} // namespace ForgedMessages
