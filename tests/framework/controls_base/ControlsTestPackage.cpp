/*
 * Builds a fresh skin package for each controls test. SetUp writes resource.xml and a file that is
 * no image into a scratch folder, starts a DuiSystem that reads that resource file, then writes a
 * solid PNG. TearDown releases the system, and ReadLog returns what has been written to ctl.log so
 * far.
 */
#include "ControlsTestPackage.h"
#include "TestFiles.h"
#include "TestImages.h"
#include <vector>

namespace {

// Resource table that the DuiSystem constructor reads; the tests check image loading, dialog name
// resolution and the api callback against these entries.
const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"cfg\" name=\"logfile\" value=\"ctltest_pkg\\ctl.log\"/>\n"
    "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
    "  <res type=\"cfg\" name=\"logFileSize\" value=\"1024\"/>\n"
    "  <res type=\"cfg\" name=\"logFileNumber\" value=\"2\"/>\n"
    "  <res type=\"img\" name=\"IDB_STRIP\" file=\"ctltest_pkg\\strip.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_BROKEN\" file=\"ctltest_pkg\\broken.png\"/>\n"
    "  <res type=\"font\" name=\"big\" font=\"Arial\" size=\"20\" bold=\"true\"/>\n"
    "  <res type=\"str\" name=\"GREETING\" value=\"hello\"/>\n"
    "  <res type=\"xml\" name=\"dlg_test\" file=\"ctltest_pkg\\dlg_test.xml\"/>\n"
    "  <res type=\"api\" name=\"zeloquote\" file=\"ZeloQuote.dll\"/>\n"
    "  <res type=\"api\" name=\"msftedit\" file=\"msftedit.dll\"/>\n"
    "  <res type=\"api\" name=\"harbex\" file=\"Harbex.dll\"/>\n"
    "</root>\n";


} // namespace

void ControlsTest::SetUp()
{
    // Release comes first, so a system left by an earlier test, or by an earlier call to SetUp,
    // does not carry over into this one.
    DuiSystem::Release();
    m_strFolder = TestFiles::MakeScratchFolder(L"ctltest_pkg");
    m_strLogFile = m_strFolder + L"ctl.log";
    TestFiles::WriteFile(m_strFolder + L"xml\\resource.xml", std::string(kResourceXml));
    TestFiles::WriteFile(m_strFolder + L"broken.png", std::string("this is no image"));
    // Created only once resource.xml is on disk, because construction reads it: the api callback
    // test sees its entries straight after the constructor returns.
    m_pSystem = new DuiSystem(nullptr, nullptr, 1028, L"ctltest_pkg\\xml\\resource.xml", 1116, 102, CString());
    // The picture is written after the system exists, since the PNG encoder needs GDI+ running.
    WritePng(m_strFolder + L"strip.png", 200, 30, 0xFF00FF00);
}

void ControlsTest::TearDown()
{
    DuiSystem::Release();
    // Release has ended the system, so the pointer is cleared and never used again.
    m_pSystem = nullptr;
}

std::string ControlsTest::ReadLog() const
{
    return TestFiles::ReadFile(m_strLogFile);
}

void ControlsTest::WritePng(const std::wstring& strPath, int nWidth, int nHeight, Gdiplus::ARGB argb)
{
    // GDI+ runs while a DuiSystem exists.
    ASSERT_TRUE(TestImages::WriteSolidPng(strPath, nWidth, nHeight, argb)) << "GDI+ did not write the picture";
}
