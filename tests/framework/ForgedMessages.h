#pragma once
// Another program on the desktop posting the program's own message numbers to its windows,
// with garbage in wParam and lParam: this test program run again as a second process, which
// posts every message of a plan and ends. A test program that uses it states the second
// process's side once with ZELO_FORGED_MESSAGES_CHILD().
#include "OwnProcess.h"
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

// Another program leaving a record of its own in a named shared block, as a second copy of
// the program leaves its hand-over, and then sending a message to a window: the block is made
// with the size, the record copied to its start, and it lives until the send returns.
struct HandOver
{
    HWND hWnd;
    UINT nMessage;
    UINT_PTR wParam;
    std::wstring strBlock;
    DWORD dwBlockSize;
    std::vector<unsigned char> record;
};
// The hand-over block's size and its record's, and the record's bytes laid out as a second
// copy of the program lays them out (copies of older versions still do). Each text is copied
// as it stands: one as long as its field has no ending zero.
const DWORD kHandOverBlockSize = 41768;
const size_t kHandOverRecordSize = 20884;
std::vector<unsigned char> HandOverRecord(const std::wstring& strKey, INT32 nID, const std::wstring& strName,
    INT32 nCode, UINT32 uWParam, INT32 nLParam, const std::wstring& strCommand);
// Hands each record over from another process, one after the other, this thread's messages
// pumped meanwhile (a box a handler opens may answer for itself). False (with the other
// process's output in strOutput) when not every message was sent within the time.
bool HandOverFromAnotherProcess(const std::vector<HandOver>& handOvers, std::string& strOutput);
// The second process's side of it.
bool HandThePlanOver();

// The same hand-overs from another process, started and left to run: the caller serves its
// messages in whatever loop is open meanwhile (a box that a handler opened) and asks whether
// it has ended, to see whether each send was answered while that loop ran.
class HandOverRun
{
public:
    // Starts the other process on the hand-overs; false when it could not be started.
    bool Start(const std::vector<HandOver>& handOvers);
    bool HasEnded() const { return m_child.HasEnded(); }
    // Once it has ended: whether every message was sent and taken within the time (with its
    // output in strOutput).
    bool Passed(std::string& strOutput);

private:
    OwnProcess m_child;
};
}

#define ZELO_FORGED_MESSAGES_CHILD()                                                                         \
    TEST(ForgedMessagesChild, DISABLED_PostsThePlan)                                                        \
    {                                                                                                        \
        ASSERT_TRUE(ForgedMessages::PostThePlan()) << "run by ForgedMessages::PostFromAnotherProcess";       \
    }                                                                                                        \
    TEST(ForgedMessagesChild, DISABLED_HandsThePlanOver)                                                    \
    {                                                                                                        \
        ASSERT_TRUE(ForgedMessages::HandThePlanOver()) << "run by ForgedMessages::HandOverFromAnotherProcess"; \
    }
