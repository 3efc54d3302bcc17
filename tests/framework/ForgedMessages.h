#pragma once
// Another program on the desktop posting the program's own message numbers to its windows,
// with garbage in wParam and lParam: this test program run again as a second process, which
// posts every message of a plan and ends. A test program that uses it states the second
// process's side once with ZELO_FORGED_MESSAGES_CHILD().
#include "platform/Win32.h"
#include <initializer_list>
#include <string>
#include <vector>

namespace ForgedMessages
{
// A window, the messages posted to it, and what goes into their wParam and lParam: every
// message is posted with every pair of the values.
struct Target
{
    HWND hWnd;
    std::vector<UINT> messages;
    std::vector<UINT_PTR> values;
};

// The numbers from nFirst to nLast, less those named.
std::vector<UINT> Range(UINT nFirst, UINT nLast, std::initializer_list<UINT> except = {});
// What goes into wParam and lParam: 0, 1, the skin chooser's codes (1001, 1002), a number
// past any address a 32-bit program has, -1, and the caller's own (addresses of its heap,
// which look like anything the program hands over by pointer).
std::vector<UINT_PTR> Values(std::initializer_list<UINT_PTR> extra = {});
// Posts the targets' messages from another process, this thread's messages pumped meanwhile
// and then until all of them were dealt with. False (with the other process's output in
// strOutput) when it did not post them all within the time.
bool PostFromAnotherProcess(const std::vector<Target>& targets, std::string& strOutput);
// The second process's side: posts the plan its parent wrote; false when there is none or a
// post failed for good.
bool PostThePlan();
}

#define ZELO_FORGED_MESSAGES_CHILD()                                                                   \
    TEST(ForgedMessagesChild, DISABLED_PostsThePlan)                                                  \
    {                                                                                                  \
        ASSERT_TRUE(ForgedMessages::PostThePlan()) << "run by ForgedMessages::PostFromAnotherProcess"; \
    }
