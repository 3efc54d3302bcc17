#include "OwnProcess.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const wchar_t kVariable[] = L"ZELO_OWN_PROCESS_VALUE";

// The value of a variable of this process, or "(none)".
std::string ValueOf(const wchar_t* pszName)
{
    wchar_t szValue[256] = {};
    const DWORD dwLength = ::GetEnvironmentVariableW(pszName, szValue, 256);
    if (!dwLength || dwLength >= 256)
        return "(none)";
    return std::string(szValue, szValue + dwLength);
}

// Sets a variable of this process for the scope, as ctest sets the shard variables.
class ScopedVariable
{
public:
    ScopedVariable(const wchar_t* pszName, const wchar_t* pszValue) : m_pszName(pszName)
    {
        ::SetEnvironmentVariableW(pszName, pszValue);
    }
    ~ScopedVariable() { ::SetEnvironmentVariableW(m_pszName, nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* m_pszName;
};

} // namespace

// A test program run as one shard of several starts itself again for one test: the second
// process runs that test (it is not given the shard it would then have no test in), with the
// variables it was given, and this process's own variables stay as they were.
TEST(OwnProcess, RunsItsOneTestWhateverShardThisProcessRunsWithItsOwnVariables)
{
    const ScopedVariable total(L"GTEST_TOTAL_SHARDS", L"2");
    const ScopedVariable index(L"GTEST_SHARD_INDEX", L"1");
    const ScopedVariable mine(kVariable, L"this process's");
    const std::wstring folder = TestFiles::MakeScratchFolder(L"own_process");
    OwnProcess child;
    ASSERT_TRUE(child.Start(OwnProcess::TestArguments(L"OwnProcessChild.DISABLED_SaysItsVariables"),
        folder + L"output.txt", { { kVariable, L"given" } }));
    ASSERT_TRUE(child.HasEnded(60000)) << "the second process did not end";
    const std::string output = child.ReadOutput();
    child.End();
    EXPECT_EQ(child.GetExitCode(), 0u) << output;
    EXPECT_NE(output.find("[       OK ] OwnProcessChild.DISABLED_SaysItsVariables"), std::string::npos) << output;
    EXPECT_NE(output.find("value=given shards=(none) index=(none)"), std::string::npos) << output;
    EXPECT_EQ(ValueOf(kVariable), "this process's");
    EXPECT_EQ(ValueOf(L"GTEST_SHARD_INDEX"), "1");
}

TEST(OwnProcessChild, DISABLED_SaysItsVariables)
{
    std::printf("value=%s shards=%s index=%s\n", ValueOf(kVariable).c_str(), ValueOf(L"GTEST_TOTAL_SHARDS").c_str(),
        ValueOf(L"GTEST_SHARD_INDEX").c_str());
    std::fflush(stdout);
}
