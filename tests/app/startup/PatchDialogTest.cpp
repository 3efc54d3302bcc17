// The update dialog against the stand-in service: what it downloads and where, what it
// stores, when it replaces and restarts the program, and how it fails.
#include "StartupTestKit.h"
#include "ServiceTestSupport.h"
#include "app/handlers/CDuiHandlerPatch.h"
#include "app/handlers/ProgramRelaunch.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CW2A.h"
#include "service/CTextCodec.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace StartupTestKit;

namespace {

// Result fields start at -1, so a run whose end callback never fired stands out from a real 0.
struct PatchRun
{
    int nResult { -1 };
    int nErrorType { -1 };
    std::vector<CStringW> notes;
    std::vector<CString> shownLines;     // the note controls' titles at the end
    std::vector<CString> boxes;
    // The program paths passed to the launch hook during this run.
    std::vector<CStringW> relaunched;
    std::string strScriptFailure;
};

std::string Utf8(const CStringW& str)
{
    return CTextCodec::ToUtf8(str);
}

// Every line ends in a newline; the result only feeds failure messages.
std::string Join(const std::vector<CStringW>& lines)
{
    std::string strText;
    for (const CStringW& line : lines)
        strText += Utf8(line) + "\n";
    return strText;
}

std::string JoinBoxes(const std::vector<CString>& boxes)
{
    std::string strText;
    for (const CString& box : boxes)
        strText += "[" + Utf8(box) + "] ";
    return strText;
}

// Notes carry a 20-character lead before their text, so a line matches only when everything from
// index 20 equals the text exactly; lines shorter than 20 never match.
bool HasNote(const std::vector<CStringW>& notes, const wchar_t* pszText)
{
    return std::any_of(notes.begin(), notes.end(), [pszText](const CStringW& line) {
        return line.GetLength() >= 20 && line.Mid(20) == pszText;
    });
}

class PatchDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pSystem = StartFramework();
        // The hook records the path instead of starting the program, then posts WM_USER + 5 with
        // 42, which the enforced test expects as the dialog's result.
        ProgramRelaunch::SetLaunchHook([this](const CStringW& strProgram) {
            m_relaunched.push_back(strProgram);
            // The test's stand-in for the new copy taking over: the dialog ends here.
            if (CDlgBase* pDialog = DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_patch"))
                pDialog->PostMessage(WM_USER + 5, 42, 0);
        });
    }
    void TearDown() override
    {
        // Removed before anything else, since the hook's lambda captures this and must not outlive
        // the fixture.
        ProgramRelaunch::SetLaunchHook(nullptr);
        StopFramework();
        ResetServiceState();
    }

    // One start of the update dialog on the stand-in with these prefix segments.
    PatchRun Run(const std::string& strPrefix, Script& script, bool bResetFolder = true)
    {
        if (bResetFolder)
            ResetProgramFolder(strPrefix);
        else
            ::WritePrivateProfileStringW(L"SYS", L"QRN", StandIn::Base(strPrefix),
                (ProgramFolder() + L"SYS\\SET\\QRN.ini").c_str());
        ResetServiceState();
        // Cleared so that run.relaunched holds only this run's launches.
        m_relaunched.clear();
        PatchRun run;
        script.Start();
        // The callback assumes the handler is the CDuiHandlerPatch passed in. Line controls
        // PatchNote.Line1 to Line7 that are missing are skipped, so shownLines may hold fewer than
        // seven.
        run.nResult = RunDialog(L"dlg_patch", new CDuiHandlerPatch, [&run](CDlgBase* pDialog, CDuiHandler* pHandler) {
            auto* pPatch = static_cast<CDuiHandlerPatch*>(pHandler);
            run.nErrorType = pPatch->GetErrorType();
            run.notes = pPatch->GetNotes();
            for (int i = 1; i <= 7; ++i) {
                CString strName;
                strName.Format(L"PatchNote.Line%d", i);
                if (auto* pLine = dynamic_cast<CControlBaseFont*>(pDialog->GetControl(strName)))
                    run.shownLines.push_back(pLine->GetTitle());
            }
        });
        run.boxes = script.Boxes();
        run.relaunched = m_relaunched;
        run.strScriptFailure = script.Failure();
        return run;
    }

    static std::string File(const wchar_t* pszRelative)
    {
        return ReadWholeFile((ProgramFolder() + pszRelative).c_str());
    }
    static CStringW Note(const wchar_t* pszSection, const wchar_t* pszKey)
    {
        wchar_t szValue[512] = {};
        ::GetPrivateProfileStringW(pszSection, pszKey, L"<missing>", szValue, 512,
            (ProgramFolder() + L"USER\\UPDATE\\UpdateNote.ini").c_str());
        return szValue;
    }
    static size_t Downloads(const std::string& strTag)
    {
        size_t nCount = 0;
        for (const StandInRecord& record : StandIn::Records(strTag)) {
            if (record.path.find("/files/") != std::string::npos || record.path.find("/tree/") != std::string::npos)
                ++nCount;
        }
        return nCount;
    }

    DuiSystem* m_pSystem { nullptr };
    std::vector<CStringW> m_relaunched;
};

} // namespace

TEST(PatchSplitPath, LastSlashSplitsAndTheFolderTakesBackslashes)
{
    // "a/b/c.dll" splits at the last '/' into folder "a\b" and file "c.dll". A path with no '/'
    // leaves the folder untouched, even when it contains backslashes. "dir/" gives an empty file
    // name.
    const struct { const wchar_t* pszPath; const wchar_t* pszFolder; const wchar_t* pszFile; } cases[] = {
        { L"a/b/c.dll", L"a\\b", L"c.dll" },
        { L"x/t.dat", L"x", L"t.dat" },
        { L"plain.txt", L"<untouched>", L"plain.txt" },
        { L"SYS\\SET\\sample.ini", L"<untouched>", L"SYS\\SET\\sample.ini" },
        { L"dir/", L"dir", L"" },
    };
    for (const auto& c : cases) {
        CStringW strFolder = L"<untouched>", strFile;
        CDuiHandlerPatch::SplitPath(c.pszPath, strFolder, strFile);
        EXPECT_STREQ(c.pszFolder, strFolder.GetString()) << Utf8(c.pszPath);
        EXPECT_STREQ(c.pszFile, strFile.GetString()) << Utf8(c.pszPath);
    }
}

TEST_F(PatchDialogTest, NothingToDoEndsWithOkAfterTheCloseQuestionIsDeclined)
{
    const std::string strTag = StandIn::UniqueTag("patch-none");
    Script script;
    // Close is tried first and its question declined, so the update goes on; the screenshot then
    // waits for a fourth note line and a settled picture.
    script.Then("the update dialog is up", [] { return DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_patch") != nullptr; },
            [] {
                CDlgBase* pDialog = DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_patch");
                ClickControl(pDialog, pDialog->GetControl(L"Patch.btn.close"));
            })
        .AnswerBox(L"確認是否要離開程式", L"button.cancel")
        .Then("a screenshot of the running update", [settled = PictureSettled([] {
                return DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_patch");
            })]() mutable {
                CDlgBase* pDialog = DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_patch");
                auto* pLine = pDialog ? dynamic_cast<CControlBaseFont*>(pDialog->GetControl(L"PatchNote.Line4")) : nullptr;
                return pLine && !pLine->GetTitle().IsEmpty() && settled();
            },
            [] { SaveScreenshot(DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_patch"), L"startup_patch"); });
    const PatchRun run = Run(strTag + "/empty", script);
    EXPECT_EQ("", run.strScriptFailure);
    EXPECT_EQ(1, run.nResult) << Join(run.notes) << JoinBoxes(run.boxes);
    EXPECT_EQ(0, run.nErrorType);
    // The close question is the only box.
    ASSERT_EQ(1u, run.boxes.size()) << JoinBoxes(run.boxes);
    EXPECT_TRUE(HasNote(run.notes, L"檔案更新伺服器 連線成功")) << Join(run.notes);
    EXPECT_TRUE(HasNote(run.notes, L"更新結束")) << Join(run.notes);
    EXPECT_TRUE(run.relaunched.empty());
    EXPECT_EQ(0u, Downloads(strTag));
    EXPECT_STREQ(L"<missing>", Note(L"VerInfo", L"vertimestamp").GetString()) << "an empty list stores no list version";
    ASSERT_EQ(7u, run.shownLines.size());
    // Each shown line equals the full note of the same index, lead included; lines past the last
    // note must be empty.
    for (size_t i = 0; i < run.shownLines.size(); ++i) {
        const CString strNote = i < run.notes.size() ? CString(run.notes[i]) : CString();
        EXPECT_STREQ(strNote.GetString(), run.shownLines[i].GetString()) << "line " << i + 1;
    }
}

// The service may name no download address at all when nothing is to be downloaded: the
// update goes through; only a download without an address fails (see the failures below).
TEST_F(PatchDialogTest, EmptyDownloadAddressListWithNothingToDownloadEndsWithOk)
{
    const std::string strTag = StandIn::UniqueTag("patch-nocdn");
    Script script;
    // "emptycdnlist" gives no download addresses, and "empty" gives nothing to download.
    const PatchRun run = Run(strTag + "/emptycdnlist/empty", script);
    EXPECT_EQ("", run.strScriptFailure) << JoinBoxes(run.boxes);
    EXPECT_EQ(1, run.nResult) << Join(run.notes) << JoinBoxes(run.boxes);
    EXPECT_EQ(0, run.nErrorType);
    EXPECT_TRUE(run.boxes.empty()) << JoinBoxes(run.boxes);
    EXPECT_TRUE(HasNote(run.notes, L"更新結束")) << Join(run.notes);
    EXPECT_EQ(0u, Downloads(strTag));
}

TEST_F(PatchDialogTest, ChangedFilesLandInTheirFoldersOnceAndTheirVersionsAreStored)
{
    const std::string strTag = StandIn::UniqueTag("patch-files");
    Script first;
    const PatchRun run = Run(strTag + "/subfolders", first);
    EXPECT_EQ(1, run.nResult) << Join(run.notes) << JoinBoxes(run.boxes);
    EXPECT_TRUE(run.boxes.empty()) << JoinBoxes(run.boxes);
    // A null content means that only the file's presence is checked. Slash paths land in their
    // backslash folders, and a name with a space arrives intact.
    const struct { const wchar_t* pszFile; const char* pszContent; } files[] = {
        { L"zelo-notes.txt", nullptr },
        { L"SYS\\DLL\\zelo-plugin.txt", "zelo plug-in 20261213080000\n" },
        { L"DAT\\SKIN\\theme\\zelo-theme.txt", "zelo theme 20261213080000\n" },
        { L"DAT\\TREE\\stock_tree.json", nullptr },
        { L"DAT\\TREE\\future tree.json", nullptr },
    };
    for (const auto& f : files) {
        EXPECT_TRUE(FileExists((ProgramFolder() + f.pszFile).c_str())) << Utf8(f.pszFile);
        if (f.pszContent) {
            EXPECT_EQ(f.pszContent, File(f.pszFile)) << Utf8(f.pszFile);
        }
    }
    // The key for a file's version is its listed path with forward slashes.
    EXPECT_STREQ(L"20261213080000", Note(L"FileListInfo", L"SYS/DLL/zelo-plugin.txt").GetString());
    EXPECT_STREQ(L"20261213080000", Note(L"VerInfo", L"vertimestamp").GetString());
    EXPECT_STREQ(L"20261205090000", Note(L"AATreeVerInfo", L"future tree.json").GetString());
    EXPECT_STREQ(L"20261210170000", Note(L"AATreeVerInfo", L"AATreetimestamp").GetString());
    // One request per listed file.
    EXPECT_EQ(5u, Downloads(strTag));
    EXPECT_LE(run.notes.size(), 7u) << "only the last seven lines stay";
    EXPECT_TRUE(HasNote(run.notes, L"更新結束")) << Join(run.notes);

    // The next start finds every version stored and downloads nothing.
    Script second;
    // Same folder and notes; a count still at 5 means the second run downloaded nothing.
    const PatchRun again = Run(strTag + "/subfolders", second, false);
    EXPECT_EQ(1, again.nResult) << Join(again.notes);
    EXPECT_EQ(5u, Downloads(strTag)) << "unchanged files were fetched again";
}

TEST_F(PatchDialogTest, EnforcedReplacementDownloadsWholeRestartsOnceAndNotAgain)
{
    const std::string strTag = StandIn::UniqueTag("patch-enforce");
    Script first;
    const PatchRun run = Run(strTag + "/enforce", first);
    // 42 is the result posted by the launch hook, so reaching it means the restart was requested.
    EXPECT_EQ(42, run.nResult) << Join(run.notes) << JoinBoxes(run.boxes);
    ASSERT_EQ(1u, run.relaunched.size()) << Join(run.notes);
    // The restart targets the program file in the program folder, which now holds the downloaded
    // content.
    EXPECT_STREQ((CStringW(ProgramFolder().c_str()) + L"Kestrava.exe").GetString(), run.relaunched[0].GetString());
    EXPECT_EQ("stand-in program, service version 20\n", File(L"Kestrava.exe"));
    EXPECT_STREQ(L"20", Note(L"VerInfo", L"ver").GetString());
    EXPECT_TRUE(HasNote(run.notes, L"版本成功 重新啟動程式!!!")) << Join(run.notes);

    // The restarted program meets the same answer: no second replacement, no restart.
    Script second;
    const PatchRun again = Run(strTag + "/enforce", second, false);
    EXPECT_EQ(1, again.nResult) << Join(again.notes) << JoinBoxes(again.boxes);
    EXPECT_TRUE(again.relaunched.empty()) << "restarted again for a version already taken";
    // Counted across both runs: the program was fetched only once.
    size_t nProgramDownloads = 0;
    for (const StandInRecord& record : StandIn::Records(strTag))
        nProgramDownloads += record.path.find("/files/bin/Kestrava.exe") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1u, nProgramDownloads);
}

TEST_F(PatchDialogTest, FailuresEndWithTheFailureBoxAndCodeSeven)
{
    const struct
    {
        const char* pszWords;
        const wchar_t* pszFirstBox;
        int nErrorType;
    } cases[] = {
        // A program download cut half-way: the installed program stays as it was.
        { "enforce/cut", L"檔案更新伺服器 Kestrava.exe失敗 錯誤類型(2)", 2 },
        // A listed name that climbs out of the program folder is refused before any request.
        { "escape", L"更新 SYS/../../escaped.txt失敗 錯誤類型(4)", 4 },
        // No download base at all.
        { "emptycdn", L"更新 zelo-notes.txt失敗 錯誤類型(4)", 4 },
        // A plain-http download base is refused before any request: neither the program
        // nor a listed file may arrive unprotected.
        { "enforce/httpcdn", L"檔案更新伺服器 Kestrava.exe失敗 錯誤類型(2)", 2 },
        { "httpcdn", L"更新 zelo-notes.txt失敗 錯誤類型(4)", 4 },
    };
    for (const auto& c : cases) {
        const std::string strTag = StandIn::UniqueTag("patch-fail");
        // A new tag and folder per case; the installed program written here must survive, which is
        // why Run below is told not to reset the folder.
        ResetProgramFolder(strTag);
        WriteWholeFile((ProgramFolder() + L"Kestrava.exe").c_str(), "installed program");
        Script script;
        // Boxes must come in this order: the case's failure box, then the exit box, both answered
        // OK.
        script.AnswerBox(c.pszFirstBox, L"button.ok").AnswerBox(L"更新失敗 離開程式", L"button.ok");
        const PatchRun run = Run(strTag + "/" + c.pszWords, script, false);
        EXPECT_EQ("", run.strScriptFailure) << c.pszWords << ": " << JoinBoxes(run.boxes) << Join(run.notes);
        EXPECT_EQ(7, run.nResult) << c.pszWords;
        EXPECT_EQ(c.nErrorType, run.nErrorType) << c.pszWords;
        EXPECT_EQ(2u, run.boxes.size()) << c.pszWords << ": " << JoinBoxes(run.boxes);
        EXPECT_TRUE(run.relaunched.empty()) << c.pszWords;
        EXPECT_EQ("installed program", File(L"Kestrava.exe")) << c.pszWords;
        // A refused path must create nothing one or two levels above the program folder.
        EXPECT_FALSE(FileExists((ProgramFolder() + L"..\\..\\escaped.txt").c_str())) << c.pszWords;
        EXPECT_FALSE(FileExists((ProgramFolder() + L"..\\escaped.txt").c_str())) << c.pszWords;
        EXPECT_FALSE(FileExists((ProgramFolder() + L"zelo-notes.txt").c_str())) << c.pszWords;
        EXPECT_STREQ(L"<missing>", Note(L"VerInfo", L"ver").GetString()) << c.pszWords;
        if (std::string(c.pszWords) == "escape" || std::string(c.pszWords).find("httpcdn") != std::string::npos) {
            EXPECT_EQ(0u, Downloads(strTag)) << c.pszWords << ": the refused download reached the service";
        }
    }
}

TEST_F(PatchDialogTest, FailingServiceAsksToReconnectThenEndsWithCodeSeven)
{
    const std::string strTag = StandIn::UniqueTag("patch-down");
    const wchar_t kAsk[] = L"您是否要重新連線？";
    Script script;
    // OK on the first reconnect question repeats the info request, and Cancel on the second gives
    // up.
    script.AnswerBox(kAsk, L"button.ok").AnswerBox(kAsk, L"button.cancel").AnswerBox(L"更新失敗 離開程式", L"button.ok");
    const PatchRun run = Run(strTag + "/fail", script);
    EXPECT_EQ("", run.strScriptFailure) << JoinBoxes(run.boxes);
    EXPECT_EQ(7, run.nResult);
    EXPECT_EQ(1, run.nErrorType);
    ASSERT_EQ(3u, run.boxes.size()) << JoinBoxes(run.boxes);
    EXPECT_GE(run.boxes[0].Find(L"錯誤類型(1)"), 0) << JoinBoxes(run.boxes);
    size_t nInfoRequests = 0;
    for (const StandInRecord& record : StandIn::Records(strTag))
        nInfoRequests += record.path.find("/v3/getInfo") != std::string::npos ? 1 : 0;
    // Two info requests: the first one and a single retry.
    EXPECT_EQ(2u, nInfoRequests) << "OK repeats the request once, Cancel gives up";
    EXPECT_TRUE(HasNote(run.notes, L"檔案更新伺服器 連線失敗")) << Join(run.notes);
}

TEST_F(PatchDialogTest, ProgressTextsOfTheModuleAreShownAndStayTheSenders)
{
    // Used without a dialog: AddPatchNode delivers a pointer to the text in wParam.
    CDuiHandlerPatch handler;
    CStringW strText = L"商品資料載入";
    EXPECT_EQ(0, handler.OnDuiMessage(0, L"AddPatchNode", 0, reinterpret_cast<WPARAM>(&strText), 0));
    // A null wParam adds no note.
    EXPECT_EQ(0, handler.OnDuiMessage(0, L"AddPatchNode", 0, 0, 0));
    ASSERT_EQ(1u, handler.GetNotes().size());
    EXPECT_STREQ(L"商品資料載入", handler.GetNotes()[0].Mid(20).GetString());
    EXPECT_STREQ(L"商品資料載入", strText.GetString()) << "the sender's text was taken";
    for (int i = 0; i < 9; ++i)
        handler.AddPatchNoteLine(CStringW(L"line ") + static_cast<wchar_t>(L'1' + i));
    ASSERT_EQ(7u, handler.GetNotes().size());
    EXPECT_STREQ(L"line 3", handler.GetNotes()[0].Mid(20).GetString()) << "the oldest of the last seven comes first";
}
