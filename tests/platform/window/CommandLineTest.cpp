// The command line of the program: file names and the automation switches.
#include <gtest/gtest.h>
#include "platform/Platform.h"

namespace
{
// One row of the parameterised test: the full command line text and the shell command, file name
// and three flags the parser should leave behind.
struct CommandLineCase
{
    const wchar_t* pszCommandLine;
    CCommandLineInfo::ShellCommand nShellCommand;
    const wchar_t* pszFileName;
    BOOL bRunEmbedded;
    BOOL bRunAutomated;
    BOOL bShowSplash;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase>
{
};

// Records what ParseParam is given.
class CRecordingInfo : public CCommandLineInfo
{
public:
    CString m_strCalls;

    void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) override
    {
        // Writes F: for a switch and P: for a plain parameter, then the text, then ! after the
        // last argument or ; otherwise, before letting the base parse it as usual.
        m_strCalls += CString(bFlag ? L"F:" : L"P:") + pszParam + (bLast ? L"!" : L";");
        CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
};
} // namespace

TEST_P(CommandLine, ParsesIntoTheShellCommand)
{
    const CommandLineCase& c = GetParam();
    CCommandLineInfo info;
    // The first token is the program's own path and is not a parameter; only what follows it
    // decides the fields checked below.
    info.ParseCommandLineText(c.pszCommandLine);
    EXPECT_EQ(c.nShellCommand, info.m_nShellCommand) << c.pszCommandLine;
    EXPECT_EQ(CString(c.pszFileName), info.m_strFileName);
    EXPECT_EQ(c.bRunEmbedded, info.m_bRunEmbedded);
    EXPECT_EQ(c.bRunAutomated, info.m_bRunAutomated);
    EXPECT_EQ(c.bShowSplash, info.m_bShowSplash);
}

// The rows show that switch names match regardless of case and with either / or -, that
// /Registered, being no exact switch name, falls back to FileNew like /unknown, that quotes around
// a path with spaces are dropped, and that -Embedding and /Automation turn the splash screen off.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLine,
    ::testing::Values(
        CommandLineCase { L"Zelo.exe", CCommandLineInfo::FileNew, L"", FALSE, FALSE, TRUE },
        CommandLineCase { L"Zelo.exe quote.txt", CCommandLineInfo::FileOpen, L"quote.txt", FALSE, FALSE, TRUE },
        CommandLineCase { L"\"C:\\Program Files\\Zelo\\Zelo.exe\" \"C:\\資料\\報價 一.txt\"",
                          CCommandLineInfo::FileOpen, L"C:\\資料\\報價 一.txt", FALSE, FALSE, TRUE },
        CommandLineCase { L"Zelo.exe /Register", CCommandLineInfo::AppRegister, L"", FALSE, FALSE, TRUE },
        CommandLineCase { L"Zelo.exe -regserver", CCommandLineInfo::AppRegister, L"", FALSE, FALSE, TRUE },
        CommandLineCase { L"Zelo.exe /UNREGISTER", CCommandLineInfo::AppUnregister, L"", FALSE, FALSE, TRUE },
        CommandLineCase { L"Zelo.exe /Unregserver", CCommandLineInfo::AppUnregister, L"", FALSE, FALSE, TRUE },
        CommandLineCase { L"Zelo.exe -Embedding", CCommandLineInfo::FileNew, L"", TRUE, FALSE, FALSE },
        CommandLineCase { L"Zelo.exe /Automation", CCommandLineInfo::FileNew, L"", FALSE, TRUE, FALSE },
        CommandLineCase { L"Zelo.exe /p doc.txt", CCommandLineInfo::FilePrint, L"doc.txt", FALSE, FALSE, TRUE },
        CommandLineCase { L"Zelo.exe /unknown", CCommandLineInfo::FileNew, L"", FALSE, FALSE, TRUE },
        CommandLineCase { L"Zelo.exe /Registered", CCommandLineInfo::FileNew, L"", FALSE, FALSE, TRUE }));

// /pt consumes the four arguments after it in order: file name, printer, driver, port.
TEST(CommandLineParams, PrintToTakesPrinterDriverAndPort)
{
    CCommandLineInfo info;
    info.ParseCommandLineText(L"Zelo.exe /pt a.txt Printer Driver Port");
    EXPECT_EQ(CCommandLineInfo::FilePrintTo, info.m_nShellCommand);
    EXPECT_EQ(CString(L"a.txt"), info.m_strFileName);
    EXPECT_EQ(CString(L"Printer"), info.m_strPrinterName);
    EXPECT_EQ(CString(L"Driver"), info.m_strDriverName);
    EXPECT_EQ(CString(L"Port"), info.m_strPortName);
}

TEST(CommandLineParams, EachArgumentReachesParseParamWithItsFlags)
{
    CRecordingInfo info;
    info.ParseCommandLineText(L"Zelo.exe -Embedding file.ui /x");
    // The recording shows the switch character stripped, the program path never passed on, and
    // only the final argument flagged as last.
    EXPECT_EQ(CString(L"F:Embedding;P:file.ui;F:x!"), info.m_strCalls);
}

TEST(CommandLineParams, ApplicationParsesItsOwnCommandLine)
{
    // The test program runs without switches of the application's kind.
    CWinApp* pApp = AfxGetApp();
    // pApp was read before this constructor ran, so the check at the end can tell whether app
    // became the first application object.
    CWinApp app(L"TestApp");
    CCommandLineInfo info;
    // ParseCommandLine reads the process's real command line, so only outcomes that the test
    // program's own arguments cannot produce are checked.
    app.ParseCommandLine(info);
    EXPECT_NE(CCommandLineInfo::AppRegister, info.m_nShellCommand);
    EXPECT_NE(CCommandLineInfo::AppUnregister, info.m_nShellCommand);
    EXPECT_STREQ(L"TestApp", app.m_pszAppName);
    if (!pApp)
    {
        EXPECT_EQ(&app, AfxGetApp()) << "the first application object is the application";
    }
}
