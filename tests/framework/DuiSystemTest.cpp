/*
 * Exercises DuiSystem, the framework object that reads a skin package's index into tables of
 * settings, styles, XML files, images, strings, fonts and modules. The package can be a folder, a
 * zip archive, or a zip held as a resource of the running module. A fixture releases the framework
 * and the log writer around every test and gives each test a scratch folder under the program
 * folder, which the constructors reach by relative paths. Constructing a DuiSystem makes it the
 * Instance, and Release ends it. The tests then query the tables, the archive loader and its
 * cache, the log file, DPI and style handling, and what late callers meet once the framework is
 * released for good.
 */
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/CLogWriter.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/runtime/IDuiLoadCallback.h"
#include "framework/runtime/CDuiActionTask.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/windows/CDlgBase.h"
#include "MessagePump.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "TestZipWriter.h"
#include "platform/CBitmap.h"
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <atomic>
#include <thread>

namespace {

// The language id that LanguageFollowsTheLanguageId maps to "zh-tw", used by default so zh-tw
// entries are kept and en-us ones are skipped.
const LANGID kZhTw = 1028;
// The dialog template id passed to every constructor, which GetDialogTemplateId later reports.
const UINT kTemplate = 102;

// Wraps the entry elements in a UTF-8 index document with a root element.
std::string Index(const std::string& strEntries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n" + strEntries + "</root>\r\n";
}

class RecordingCallback : public IDuiLoadCallback
{
public:
    // Records each module entry the framework reports, keyed by name, with a later value
    // overwriting an earlier one.
    void OnLoadValue(CString strName, CString strFile) override { m_values[strName.GetString()] = strFile.GetString(); }
    std::map<std::wstring, std::wstring> m_values;
};

// Each test owns one scratch folder under the program folder, where packages are looked up.
class DuiSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Releases any framework left by an earlier test, or made on demand by Instance, so each
        // test starts with none. The log writer is released too, because each package configures
        // its own log.
        DuiSystem::Release();
        CLogWriter::Release();
        m_strFolder = TestFiles::MakeScratchFolder(L"fwtest_pkg");
    }
    void TearDown() override
    {
        DuiSystem::Release();
        CLogWriter::Release();
        // The scratch folder path ends in a backslash, which is cut off before the tree is
        // removed.
        TestFiles::RemoveTree(m_strFolder.substr(0, m_strFolder.size() - 1));
    }
    // Writes the index to xml\resource.xml in the scratch folder and builds a framework that reads
    // it by its path from the program folder. Nothing here deletes the instance; the tests and
    // TearDown end it with DuiSystem::Release.
    DuiSystem* CreateOnFolder(const std::string& strEntries, LANGID wLang = kZhTw, CString strStyle = CString())
    {
        TestFiles::WriteFile(m_strFolder + L"xml\\resource.xml", Index(strEntries));
        return new DuiSystem(nullptr, &m_callback, wLang, L"fwtest_pkg\\xml\\resource.xml", 1116, kTemplate, strStyle);
    }
    // The variant picks an overlay index read after the main one: with "ABC" the archive's xml_ABC
    // folder is read, as ArchivePackageReadsIndexTemplatesAndOverlay shows.
    DuiSystem* CreateOnArchive(const TestZipWriter& writer, CString strVariant = CString())
    {
        TestFiles::WriteFile(m_strFolder + L"skin.ui", writer.Build());
        return new DuiSystem(strVariant, nullptr, &m_callback, kZhTw, L"fwtest_pkg\\skin.ui", 1116, kTemplate, CString());
    }
    // Reads the log file that LogConfig points the framework at.
    std::string LogText() const { return TestFiles::ReadFile(m_strFolder + L"dui.log"); }
    // Settings that send the log to dui.log in the scratch folder at the given level, with a file
    // size limit of 1024 and three files.
    static std::string LogConfig(int nLevel = 1)
    {
        return "<res type=\"cfg\" name=\"logfile\" value=\"fwtest_pkg\\dui.log\"/>"
               "<res type=\"cfg\" name=\"loglevel\" value=\"" + std::to_string(nLevel) + "\"/>"
               "<res type=\"cfg\" name=\"logFileSize\" value=\"1024\"/>"
               "<res type=\"cfg\" name=\"logFileNumber\" value=\"3\"/>";
    }

    std::wstring m_strFolder;
    RecordingCallback m_callback;
};

} // namespace

TEST_F(DuiSystemTest, FolderPackageFillsEveryTable)
{
    // A second index, pulled in by a "res" entry, whose strings join the same tables.
    TestFiles::WriteFile(m_strFolder + L"xml\\more.xml", Index(
        "<res type=\"str\" name=\"FROM_INCLUDE\" value=\"yes\"/>"));
    DuiSystem* pSystem = CreateOnFolder(
        "<res type=\"cfg\" name=\"appMutex\" value=\"JXQ\"/>"
        "<res type=\"style\" name=\"blue\" value=\"#00f\"/>"
        "<res type=\"xml\" name=\"dlg_login\" file=\"dlg_login.xml\"/>"
        "<res type=\"img\" name=\"IDB_TRAY_ICON\" file=\"tray.ico\"/>"
        "<res type=\"img\" name=\"IDB_TRAY_ICON\" file=\"tray2.ico\"/>"
        "<res type=\"str\" name=\"APP_NAME\" value=\"Zelo\"/>"
        "<res type=\"str\" lang=\"en-us\" name=\"APP_NAME\" value=\"English\"/>"
        "<res type=\"str\" lang=\"zh-tw\" name=\"GREETING\" value=\"\xE4\xBD\xA0\xE5\xA5\xBD\"/>"
        "<res type=\"font\" name=\"big\" font=\"Arial\" size=\"12\" bold=\"true\" underline=\"1\" strikeout=\"true\"/>"
        "<res type=\"font\" name=\"never\" font=\"Arial\" size=\"9\" os=\"win95\"/>"
        "<res type=\"res\" file=\"fwtest_pkg\\xml\\more.xml\"/>"
        "<res type=\"res\" lang=\"en-us\" file=\"fwtest_pkg\\xml\\missing.xml\"/>"
        "<res type=\"api\" name=\"riched20\" file=\"riched20_custom.dll\"/>"
        "<res type=\"api\" name=\"zeloquote\" file=\"ZeloQuote.dll\"/>"
        "<other type=\"cfg\" name=\"ignored\" value=\"1\"/>"
        "<res type=\"bogus\" name=\"ignored\" value=\"1\"/>");
    // Constructing the framework made it the current instance.
    EXPECT_EQ(DuiSystem::Instance(), pSystem);
    EXPECT_EQ(pSystem->GetConfig(L"appMutex"), L"JXQ");
    // Neither the element that is not "res" nor the entry of unknown type adds anything.
    EXPECT_EQ(pSystem->GetConfig(L"ignored"), L"");
    EXPECT_EQ(pSystem->GetXmlFile(L"dlg_login"), L"dlg_login.xml");
    // For two images with one name, the later entry wins.
    EXPECT_EQ(pSystem->GetSkin(L"IDB_TRAY_ICON"), L"tray2.ico");
    // A "skin:" prefix is stripped before the lookup.
    EXPECT_EQ(pSystem->GetSkin(L"skin:IDB_TRAY_ICON"), L"tray2.ico");
    // The en-us entry is skipped because the language is zh-tw, so the untagged value stays.
    EXPECT_EQ(pSystem->GetString(L"APP_NAME"), L"Zelo");
    EXPECT_EQ(pSystem->GetString(L"GREETING"), L"\u4F60\u597D");
    // The en-us include of a missing file is skipped without spoiling the rest of the index.
    EXPECT_EQ(pSystem->GetString(L"FROM_INCLUDE"), L"yes");
    EXPECT_EQ(pSystem->GetString(L"missing"), L"");

    const DuiFontInfo* pFont = pSystem->GetFont(L"big");
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->strFont, L"Arial");
    EXPECT_EQ(pFont->nFontWidth, 12);
    // Bold gives 1 and strikeout gives 8, while underline written as "1" adds nothing.
    EXPECT_EQ(pFont->nFontStyle, 1 | 8);   // only the exact value "true" sets a bit
    // A font whose os condition does not match the running system is left out of the table.
    EXPECT_EQ(pSystem->GetFont(L"never"), nullptr);
    EXPECT_EQ(pSystem->GetFont(L"nothing"), nullptr);

    // The riched20 entry is kept for GetApiFile and is not reported to the callback, while
    // zeloquote is reported.
    EXPECT_EQ(DuiSystem::GetApiFile(L"riched20"), L"riched20_custom.dll");
    ASSERT_EQ(m_callback.m_values.count(L"zeloquote"), 1u);
    EXPECT_EQ(m_callback.m_values[L"zeloquote"], L"ZeloQuote.dll");
    EXPECT_EQ(m_callback.m_values.count(L"riched20"), 0u);
}

TEST_F(DuiSystemTest, EntryAttributesCountByTheirExactNameAndTheFirstOfANameWins)
{
    int nDpiX = 96, nDpiY = 96;
    // With no forced DPI, this reads the screen's DPI, which font sizes are scaled by as
    // MulDiv(size, dpi, 96).
    DuiInitDpi(0, 0);
    DuiGetDpi(nDpiX, nDpiY);
    DuiSystem* pSystem = CreateOnFolder(
        "<res type=\"str\" name=\"DUP\" value=\"first\" value=\"second\"/>"
        "<res type=\"str\" type=\"cfg\" name=\"TYPE_TWICE\" value=\"str\"/>"
        "<res Type=\"str\" name=\"CASE_TYPE\" value=\"1\"/>"
        "<res type=\"str\" NAME=\"CASE_NAME\" name=\"LOWER\" value=\"lower\"/>"
        "<res type=\"str\" names=\"LONGER\" nam=\"SHORTER\" name=\"EXACT\" value=\"exact\"/>"
        "<res type=\"cfg\" name=\"VALUES\" values=\"longer\" valu=\"shorter\" value=\"exact\"/>"
        "<res type=\"img\" name=\"FILES\" files=\"longer.png\" fil=\"shorter.png\" font=\"font.png\" file=\"exact.png\"/>"
        "<res type=\"str\" style=\"other\" name=\"STYLED\" value=\"filtered\"/>"
        "<res type=\"str\" styles=\"other\" stylo=\"other\" name=\"UNSTYLED\" value=\"kept\"/>"
        "<res type=\"str\" language=\"en-us\" lan=\"en-us\" name=\"UNLANG\" value=\"kept\"/>"
        "<res type=\"font\" name=\"f\" fonts=\"Tahoma\" font=\"Arial\" size=\"12\" sizes=\"30\" bold=\"true\" italic=\"true\""
        " underline=\"true\" strike=\"true\"/>"
        "<res type=\"font\" name=\"g\" font=\"Arial\" size=\"9\" strikeout=\"true\" strikeouts=\"false\" o=\"win95\" oss=\"win95\"/>"
        "<res type=\"font\" name=\"h\" font=\"Arial\" size=\"9\" bold=\"true\" bold=\"false\" italic=\"false\" italic=\"true\"/>");
    // The first of two same-named attributes wins, and only exact lowercase names count. "Type",
    // "NAME", "names", "nam", "styles" and "language" are ignored, so an entry with no exact type
    // is dropped and one with no exact name is not stored under any name. style="other" drops an
    // entry because "other" is not the style in force.
    const struct { const wchar_t* pszName; CString strGot; const wchar_t* pszExpected; } values[] = {
        { L"DUP", pSystem->GetString(L"DUP"), L"first" },
        { L"TYPE_TWICE as a string", pSystem->GetString(L"TYPE_TWICE"), L"str" },
        { L"TYPE_TWICE as a setting", pSystem->GetConfig(L"TYPE_TWICE"), L"" },
        { L"CASE_TYPE", pSystem->GetString(L"CASE_TYPE"), L"" },
        { L"CASE_NAME", pSystem->GetString(L"CASE_NAME"), L"" },
        { L"LOWER", pSystem->GetString(L"LOWER"), L"lower" },
        { L"EXACT", pSystem->GetString(L"EXACT"), L"exact" },
        { L"LONGER", pSystem->GetString(L"LONGER"), L"" },
        { L"SHORTER", pSystem->GetString(L"SHORTER"), L"" },
        { L"VALUES", pSystem->GetConfig(L"VALUES"), L"exact" },
        { L"FILES", pSystem->GetSkin(L"FILES"), L"exact.png" },
        { L"STYLED", pSystem->GetString(L"STYLED"), L"" },
        { L"UNSTYLED", pSystem->GetString(L"UNSTYLED"), L"kept" },
        { L"UNLANG", pSystem->GetString(L"UNLANG"), L"kept" },
    };
    for (const auto& v : values)
        EXPECT_EQ(std::wstring(v.strGot.GetString()), v.pszExpected) << v.pszName;

    // Font f has bold, italic and underline (1, 2, 4), but "strike" is not "strikeout" and "sizes"
    // and "fonts" are ignored. Font g keeps its first strikeout and is not filtered by "o" or
    // "oss". Font h takes the first bold (true) and the first italic (false).
    const struct { const wchar_t* pszName; int nSize; int nStyle; } fonts[] = {
        { L"f", 12, 1 | 2 | 4 },
        { L"g", 9, 8 },
        { L"h", 9, 1 },
    };
    for (const auto& f : fonts) {
        const DuiFontInfo* pFont = pSystem->GetFont(f.pszName);
        ASSERT_NE(pFont, nullptr) << f.pszName;
        EXPECT_EQ(pFont->strFont, L"Arial") << f.pszName;
        EXPECT_EQ(pFont->nFontWidth, ::MulDiv(f.nSize, nDpiX, 96)) << f.pszName;
        EXPECT_EQ(pFont->nFontStyle, f.nStyle) << f.pszName;
        // None of these fonts had an exact "os" attribute, so none records an OS condition.
        EXPECT_EQ(pFont->strOS, L"") << f.pszName;
    }
}

TEST_F(DuiSystemTest, StyleFilterFollowsTheStyleInForceWhenAnEntryIsRead)
{
    DuiSystem* pSystem = CreateOnFolder(
        "<res type=\"img\" style=\"dark\" name=\"early\" file=\"early.png\"/>"
        "<res type=\"cfg\" name=\"defaultStyle\" value=\"dark\"/>"
        "<res type=\"img\" style=\"dark\" name=\"late\" file=\"late.png\"/>"
        "<res type=\"img\" style=\"light\" name=\"late\" file=\"light.png\"/>"
        "<res type=\"str\" style=\"dark\" name=\"S\" value=\"dark\"/>");
    // "early" was read before defaultStyle set the style to dark, so it was dropped. After that
    // point, dark entries are kept and the light "late" entry is dropped.
    EXPECT_EQ(pSystem->GetSkin(L"early"), L"");
    EXPECT_EQ(pSystem->GetSkin(L"late"), L"late.png");
    EXPECT_EQ(pSystem->GetString(L"S"), L"dark");
    EXPECT_EQ(pSystem->GetCurrentStyle(), L"dark");
}

TEST_F(DuiSystemTest, DpiAwareThreeAppendsTheDpiSuffixToTheStyle)
{
    int nScreenX = 96, nScreenY = 96;
    DuiInitDpi(0, 0);
    DuiGetDpi(nScreenX, nScreenY);
    // The width expected for a size-10 font scaled at the screen's DPI.
    const int nScreenSize = ::MulDiv(10, nScreenX, 96);
    DuiSystem* pSystem = CreateOnFolder(
        "<res type=\"font\" name=\"before\" font=\"Arial\" size=\"10\"/>"
        "<res type=\"cfg\" name=\"dpiAware\" value=\"3\" dpix=\"150\" dpiy=\"150\"/>"
        "<res type=\"img\" style=\"default2x\" name=\"logo\" file=\"logo@2x.png\"/>"
        "<res type=\"img\" style=\"default\" name=\"logo\" file=\"logo.png\"/>"
        "<res type=\"font\" name=\"after\" font=\"Arial\" size=\"10\"/>");
    // After the dpiAware entry the style in force is "default2x", so the default2x logo is kept
    // and the plain default one is dropped.
    EXPECT_EQ(pSystem->GetCurrentStyle(), L"default2x");
    EXPECT_EQ(pSystem->GetDpiAwareType(), 3);
    EXPECT_EQ(pSystem->GetSkin(L"logo"), L"logo@2x.png");
    // The font read before the dpiAware entry keeps the screen's scale.
    EXPECT_EQ(pSystem->GetFont(L"before")->nFontWidth, nScreenSize);
    EXPECT_EQ(pSystem->GetFont(L"after")->nFontWidth, 16);   // 10 * 150 / 96, rounded
    DuiSystem::Release();

    // The next package starts from the screen's own DPI, not the one forced before.
    DuiSystem* pNext = CreateOnFolder("<res type=\"font\" name=\"f\" font=\"Arial\" size=\"10\"/>");
    // Releasing the earlier framework dropped its forced DPI and its style.
    EXPECT_EQ(pNext->GetFont(L"f")->nFontWidth, nScreenSize);
    EXPECT_EQ(pNext->GetCurrentStyle(), L"");
}

TEST_F(DuiSystemTest, LanguageFollowsTheLanguageId)
{
    // 3076 and 4100 share "zh-tw" with 1028, while 1041 and 1033 both give "en-us".
    const struct { LANGID wLang; const wchar_t* pszExpected; } cases[] = {
        { 2052, L"zh-cn" }, { 1028, L"zh-tw" }, { 3076, L"zh-tw" }, { 4100, L"zh-tw" }, { 1041, L"en-us" }, { 1033, L"en-us" },
    };
    for (const auto& c : cases) {
        // Each case builds its own framework and releases it before the next one, since each
        // construction replaces the instance.
        DuiSystem* pSystem = CreateOnFolder("", c.wLang);
        EXPECT_EQ(pSystem->GetLanguage(), c.pszExpected) << c.wLang;
        DuiSystem::Release();
    }
}

TEST_F(DuiSystemTest, ExpandStringReplacesReferencesAndStopsOnCycles)
{
    DuiSystem* pSystem = CreateOnFolder(
        "<res type=\"str\" name=\"APP_VER\" value=\"3.1\"/>"
        "<res type=\"str\" name=\"TITLE\" value=\"Zelo [APP_VER]\"/>"
        "<res type=\"str\" name=\"SELF\" value=\"x[SELF]\"/>"
        "<res type=\"str\" name=\"DOUBLE\" value=\"[DOUBLE][DOUBLE]\"/>"
        "<res type=\"str\" name=\"A\" value=\"a[B]\"/>"
        "<res type=\"str\" name=\"B\" value=\"b[A]\"/>");
    // [NAME] is replaced by the string's value, and nested references are expanded too (TITLE
    // brings in APP_VER). An empty pair, a lone "[" and an unknown name stay as written, and in
    // "[[APP_VER]]" only the inner reference is replaced.
    const struct { const wchar_t* pszText; const wchar_t* pszExpected; } cases[] = {
        { L"v[APP_VER]!", L"v3.1!" },
        { L"[TITLE] / [APP_VER]", L"Zelo 3.1 / 3.1" },
        { L"[] and [", L"[] and [" },
        { L"[unknown]", L"[unknown]" },
        { L"[[APP_VER]]", L"[3.1]" },
    };
    for (const auto& c : cases) {
        CString strText = c.pszText;
        pSystem->ExpandString(strText);
        EXPECT_EQ(strText, c.pszExpected) << c.pszText;
    }
    // Self and mutual references must still end: each value comes back non-empty and at most 65536
    // characters long.
    for (const wchar_t* pszName : { L"SELF", L"DOUBLE", L"A" }) {
        const CString strValue = pSystem->GetString(pszName);
        EXPECT_FALSE(strValue.IsEmpty()) << pszName;
        EXPECT_LE(strValue.GetLength(), 65536) << pszName;
    }
}

namespace {

// The text's UTF-16 code units as bytes in the order given, after a byte-order mark when asked.
std::string Utf16Bytes(const std::wstring& strText, bool bBigEndian, bool bMark)
{
    // Splits each code unit into its low and high byte and writes them in the chosen order. For
    // example, 'A' (0x0041) becomes 41 00 little-endian and 00 41 big-endian.
    std::string strBytes;
    // The byte-order mark is prepended as a code unit, so it is written in the same byte order as
    // the text.
    for (const wchar_t ch : (bMark ? L"\xFEFF" : L"") + strText) {
        const char chLow = static_cast<char>(ch & 0xFF), chHigh = static_cast<char>(ch >> 8);
        strBytes += bBigEndian ? chHigh : chLow;
        strBytes += bBigEndian ? chLow : chHigh;
    }
    return strBytes;
}

} // namespace

TEST_F(DuiSystemTest, IndexFileIsReadInItsOwnEncodingAndWhileAnotherProgramWritesIt)
{
    // A framework with an empty index, into which each case loads one more file.
    DuiSystem* pSystem = CreateOnFolder("");
    const std::wstring strWide = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<root>"
        L"<res type=\"str\" name=\"VALUE\" value=\"\u8B49\u5238 &amp; \u671F\u8CA8\"/></root>\r\n";
    const std::string strUtf8 = Index("<res type=\"str\" name=\"VALUE\" value=\"\xE8\xAD\x89\xE5\x88\xB8 &amp; "
        "\xE6\x9C\x9F\xE8\xB2\xA8\"/>");
    // Every encoding must give the same VALUE with &amp; decoded. The Latin-1 file is read by its
    // declared encoding, and only the empty file fails to load.
    const struct { const char* pszCase; std::string strBytes; bool bHeldByWriter; const wchar_t* pszValue; } cases[] = {
        { "utf-8", strUtf8, false, L"\u8B49\u5238 & \u671F\u8CA8" },
        { "utf-8 with a byte-order mark", "\xEF\xBB\xBF" + strUtf8, false, L"\u8B49\u5238 & \u671F\u8CA8" },
        { "utf-16 little-endian with a mark", Utf16Bytes(strWide, false, true), false, L"\u8B49\u5238 & \u671F\u8CA8" },
        { "utf-16 little-endian without", Utf16Bytes(strWide, false, false), false, L"\u8B49\u5238 & \u671F\u8CA8" },
        { "utf-16 big-endian with a mark", Utf16Bytes(strWide, true, true), false, L"\u8B49\u5238 & \u671F\u8CA8" },
        { "latin-1 as declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root>"
            "<res type=\"str\" name=\"VALUE\" value=\"caf\xE9\"/></root>", false, L"caf\u00E9" },
        { "open for writing elsewhere", strUtf8, true, L"\u8B49\u5238 & \u671F\u8CA8" },
        { "empty", "", false, nullptr },
    };
    int nCase = 0;
    for (const auto& c : cases) {
        const std::wstring strName = L"case" + std::to_wstring(++nCase) + L".xml";
        TestFiles::WriteFile(m_strFolder + strName, c.strBytes);
        // A program that writes the file lets others read it: the index is read all the same.
        HANDLE hWriter = c.bHeldByWriter
            ? ::CreateFileW((m_strFolder + strName).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
            : INVALID_HANDLE_VALUE;
        // The writer's handle must open exactly in the case that asks for it, and it shares the
        // file for reading only.
        ASSERT_EQ(hWriter != INVALID_HANDLE_VALUE, c.bHeldByWriter) << c.pszCase;
        // LoadResourceXml returns true exactly when a value is expected, so it returns false only
        // for the empty file.
        EXPECT_EQ(pSystem->LoadResourceXml(CString(), (L"fwtest_pkg\\" + strName).c_str()), c.pszValue != nullptr)
            << c.pszCase;
        EXPECT_EQ(pSystem->GetString(L"VALUE"), c.pszValue ? c.pszValue : L"") << c.pszCase;
        if (hWriter != INVALID_HANDLE_VALUE)
            ::CloseHandle(hWriter);
        // Releasing and rebuilding the framework keeps one case's VALUE from leaking into the
        // next.
        DuiSystem::Release();
        pSystem = CreateOnFolder("");
    }
}

TEST_F(DuiSystemTest, ArchivePackageReadsIndexTemplatesAndOverlay)
{
    TestZipWriter writer;
    writer.Add("xml/resource.xml", Index(
        "<res type=\"str\" name=\"APP_NAME\" value=\"\xE8\xAD\x89\xE5\x88\xB8\"/>"
        "<res type=\"img\" name=\"logo\" file=\"base.png\"/>"
        "<res type=\"xml\" name=\"dlg_login\" file=\"xml\\dlg_login.xml\"/>"
        "<res type=\"res\" file=\"xml\\extra.xml\"/>"));
    writer.Add("xml/extra.xml", Index("<res type=\"cfg\" name=\"extra\" value=\"1\"/>"));
    // This name differs in case from the index's "xml\dlg_login.xml", yet it is found: archive
    // lookups ignore case and treat backslash and slash alike.
    writer.Add("XML/Dlg_Login.xml", "<dlg name=\"login\" tip=\"a&amp;b\"/>", false);
    writer.Add("xml_ABC/resource.xml", Index("<res type=\"img\" name=\"logo\" file=\"variant.png\"/>"));
    writer.Add("skins/face.png", "PNGDATA");
    // With variant ABC, xml_ABC/resource.xml is read after the main index, and its logo replaces
    // base.png.
    DuiSystem* pSystem = CreateOnArchive(writer, L"ABC");
    ASSERT_TRUE(pSystem->IsArchiveOpen());
    EXPECT_EQ(pSystem->GetString(L"APP_NAME"), L"\u8B49\u5238");
    EXPECT_EQ(pSystem->GetConfig(L"extra"), L"1");
    EXPECT_EQ(pSystem->GetSkin(L"logo"), L"variant.png");

    DuiXmlDoc doc;
    ASSERT_TRUE(pSystem->LoadXmlFile(doc, L"dlg_login"));
    EXPECT_STREQ(doc.child(L"dlg").attribute(L"tip").value(), L"a&amp;b");   // members keep entities as written
    DuiXmlDoc byName;
    // The "xml:" prefix names a file directly instead of an index entry.
    EXPECT_TRUE(pSystem->LoadXmlFile(byName, L"xml:dlg_login.xml"));
    DuiXmlDoc missing;
    EXPECT_FALSE(pSystem->LoadXmlFile(missing, L"dlg_none"));

    std::vector<BYTE> buffer;
    // The member stored under skins/ is found by its bare file name.
    ASSERT_TRUE(pSystem->LoadFileToBuffer(L"face.png", buffer));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "PNGDATA");
    DuiSystem::Release();

    // The archive has no xml_JXQ folder, so the base logo stays.
    DuiSystem* pNoOverlay = CreateOnArchive(writer, L"JXQ");
    EXPECT_EQ(pNoOverlay->GetSkin(L"logo"), L"base.png");
}

TEST_F(DuiSystemTest, MemberIsInflatedOnceAndServedFromTheCache)
{
    TestZipWriter writer;
    writer.Add("xml/resource.xml", Index(""));
    writer.Add("Image/Big.PNG", std::string(5000, 'z'));
    DuiSystem* pSystem = CreateOnArchive(writer);
    DWORD dwFirst = 0, dwSecond = 0;
    // The member is stored as "Image/Big.PNG"; both lookups below reach it despite the different
    // case and separators.
    BYTE* pFirst = pSystem->LoadZipFile(L"image\\big.png", dwFirst);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(dwFirst, 5000u);
    EXPECT_EQ(pFirst[5000], 0);   // always terminated
    BYTE* pSecond = pSystem->LoadZipFile(L"IMAGE/BIG.PNG", dwSecond);
    // The second load returns the same buffer, so the member came from the cache and was not
    // inflated again.
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(dwSecond, 5000u);
    MemFileInfo info;
    // GetMemFile sees the same cached entry, with the same bytes.
    EXPECT_TRUE(pSystem->GetMemFile(L"IMAGE/big.png", info));
    EXPECT_EQ(info.pByte, pFirst);
}

TEST_F(DuiSystemTest, MemberSizeLimitAndDamagedMembersAreRefusedAndLogged)
{
    TestZipWriter writer;
    // Turns on the log so each refusal below can be found in dui.log.
    writer.Add("xml/resource.xml", Index(LogConfig()));
    // 4194304 bytes (4 × 1024 × 1024) is accepted, while one byte more is refused as too large.
    writer.Add("exact.bin", std::string(4194304, 'e'));
    writer.Add("over.bin", std::string(4194305, 'o'));
    writer.Add("empty.bin", "", false);
    // The central directory claims a huge uncompressed size for tiny data, and this is refused as
    // too large.
    writer.Add("absurd.bin", "tiny").nCentralUncompressedOverride = 0xFFFFFF00;
    // A wrong checksum makes the member fail to unzip.
    writer.Add("badcrc.bin", std::string(300, 'c')).bBadCrc = true;
    DuiSystem* pSystem = CreateOnArchive(writer);
    DWORD dwSize = 0;
    EXPECT_NE(pSystem->LoadZipFile(L"exact.bin", dwSize), nullptr);
    EXPECT_EQ(dwSize, 4194304u);
    const struct { const wchar_t* pszName; const char* pszLine; } refused[] = {
        { L"over.bin", "Load zip file over.bin failed, file too large" },
        { L"absurd.bin", "Load zip file absurd.bin failed, file too large" },
        { L"empty.bin", "Load zip file empty.bin failed, file is empty" },
        { L"badcrc.bin", "Load zip file badcrc.bin failed, could not unzip file" },
        { L"none.bin", "Load zip file none.bin failed, not found file" },
    };
    for (const auto& r : refused) {
        EXPECT_EQ(pSystem->LoadZipFile(r.pszName, dwSize), nullptr) << r.pszLine;
        // The size is reset to 0 on every refusal, even after an earlier successful load set it.
        EXPECT_EQ(dwSize, 0u);
        EXPECT_NE(LogText().find(r.pszLine), std::string::npos) << r.pszLine;
    }
    DuiXmlDoc doc;
    // A missing XML member is refused and logged with its own line.
    EXPECT_FALSE(pSystem->LoadXmlFile(doc, L"nothing.xml"));
    EXPECT_NE(LogText().find("DuiSystem::LoadXmlFile nothing.xml failed, not found xml in zip file"), std::string::npos);
}

TEST_F(DuiSystemTest, BrokenPackagesLeaveEmptyTables)
{
    // Not an archive at all, a truncated archive, a missing index, a malformed index,
    // and an index that includes itself.
    TestFiles::WriteFile(m_strFolder + L"garbage.ui", std::string(1000, 'g'));
    TestZipWriter writer;
    writer.Add("xml/resource.xml", Index("<res type=\"cfg\" name=\"k\" value=\"v\"/>"));
    std::vector<uint8_t> archive = writer.Build();
    // Cutting the last 30 bytes damages the end of the archive, so it cannot be opened.
    archive.resize(archive.size() - 30);
    TestFiles::WriteFile(m_strFolder + L"truncated.ui", archive);
    TestFiles::WriteFile(m_strFolder + L"bad\\resource.xml", "<root><res type=\"cfg\" name=\"k\" value=\"v\"></root>");
    TestFiles::WriteFile(m_strFolder + L"loop\\resource.xml",
        Index("<res type=\"cfg\" name=\"k\" value=\"v\"/><res type=\"res\" file=\"fwtest_pkg\\loop\\resource.xml\"/>"));
    for (const wchar_t* pszPackage : { L"fwtest_pkg\\garbage.ui", L"fwtest_pkg\\truncated.ui",
             L"fwtest_pkg\\none\\resource.xml", L"fwtest_pkg\\bad\\resource.xml" }) {
        // None of these packages yields the setting or an open archive, and a member load is
        // refused. The callback is null here.
        DuiSystem* pSystem = new DuiSystem(nullptr, nullptr, kZhTw, pszPackage, 1116, kTemplate, CString());
        EXPECT_EQ(pSystem->GetConfig(L"k"), L"") << pszPackage;
        EXPECT_FALSE(pSystem->IsArchiveOpen()) << pszPackage;
        DWORD dwSize = 0;
        EXPECT_EQ(pSystem->LoadZipFile(L"xml/resource.xml", dwSize), nullptr);
        DuiSystem::Release();
    }
    // The index that includes itself is read, so k is set, and construction still returns.
    DuiSystem* pLoop = new DuiSystem(nullptr, nullptr, kZhTw, L"fwtest_pkg\\loop\\resource.xml", 1116, kTemplate, CString());
    EXPECT_EQ(pLoop->GetConfig(L"k"), L"v");
}

TEST_F(DuiSystemTest, ResourcePackageOpensTheZipHeldAsAResource)
{
    // "res:101" names a resource of the running executable holding a zip, whose index sets "from"
    // to "resource".
    DuiSystem* pSystem = new DuiSystem(::GetModuleHandleW(nullptr), nullptr, kZhTw, L"res:101", 1116, kTemplate, CString());
    EXPECT_TRUE(pSystem->IsArchiveOpen());
    EXPECT_EQ(pSystem->GetConfig(L"from"), L"resource");
    DuiSystem::Release();
    // No such resource: the index is looked for in the folder instead.
    DuiSystem* pMissing = new DuiSystem(::GetModuleHandleW(nullptr), nullptr, kZhTw, L"res:999", 1116, kTemplate, CString());
    EXPECT_FALSE(pMissing->IsArchiveOpen());
    EXPECT_EQ(pMissing->GetConfig(L"from"), L"");
}

TEST_F(DuiSystemTest, LogStartAndEndLinesFollowTheConfiguration)
{
    // At level 1 the log gets a start line built from APP_NAME and APP_VER and a DPI line, and
    // Release writes the end line.
    CreateOnFolder(LogConfig(1) + "<res type=\"str\" name=\"APP_NAME\" value=\"Zelo\"/>"
                                  "<res type=\"str\" name=\"APP_VER\" value=\"19\"/>");
    DuiSystem::Release();
    const std::string strLog = LogText();
    EXPECT_NE(strLog.find("DEBUG "), std::string::npos);
    EXPECT_NE(strLog.find(" : ------------------Zelo-19 Start-------------------\r\n"), std::string::npos);
    EXPECT_NE(strLog.find(" : DPI: dpiAwareType=0, dpix="), std::string::npos);
    EXPECT_NE(strLog.find(" : ------------------End-------------------\r\n"), std::string::npos);

    ::DeleteFileW((m_strFolder + L"dui.log").c_str());
    // At level 4 the start line is not written, but an error-level event still is.
    CreateOnFolder(LogConfig(4));
    DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"only errors");
    DuiSystem::Release();
    EXPECT_EQ(LogText().find("Start"), std::string::npos);
    EXPECT_NE(LogText().find("only errors"), std::string::npos);

    ::DeleteFileW((m_strFolder + L"dui.log").c_str());
    // Without a logfile setting no log file is created, even for a critical event.
    CreateOnFolder("");
    DuiSystem::LogEvent(LOG_LEVEL_CRITICAL, L"nowhere");
    DuiSystem::Release();
    EXPECT_FALSE(TestFiles::Exists(m_strFolder + L"dui.log"));
}

TEST_F(DuiSystemTest, InstanceReleaseAndTemplateIdLifecycle)
{
    // With no framework, Instance makes a default one that reads xml\resource.xml.
    DuiSystem* pDefault = DuiSystem::Instance();
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ(pDefault->GetResourceFile(), L"xml\\resource.xml");
    EXPECT_EQ(DuiSystem::Instance(), pDefault);
    DuiSystem::Release();
    DuiSystem::Release();   // harmless

    DuiSystem* pFirst = CreateOnFolder("");
    EXPECT_EQ(DuiSystem::GetDialogTemplateId(), kTemplate);
    DuiSystem* pSecond = new DuiSystem(nullptr, nullptr, kZhTw, L"fwtest_pkg\\xml\\resource.xml", 1116, 205, CString());
    EXPECT_EQ(DuiSystem::Instance(), pSecond);
    // The template id stays the first framework's value, 102, although the second one passed 205.
    EXPECT_EQ(DuiSystem::GetDialogTemplateId(), kTemplate);
    delete pFirst;   // an older instance going away leaves the current one in place
    EXPECT_EQ(DuiSystem::Instance(), pSecond);
    // The XML path is the root path followed by xml\.
    EXPECT_EQ(pSecond->GetXmlPath(), pSecond->GetRootPath() + L"xml\\");
    // The executable's path is the program folder that holds the scratch folder.
    EXPECT_EQ(DuiSystem::GetExePath(), CString(TestFiles::ProgramFolder().c_str()));
}

TEST_F(DuiSystemTest, OperatingSystemConditionMatchesTheCurrentName)
{
    const CString strOS = DuiSystem::GetOSName();
    // An empty condition never matches, and neither does a list that lacks the current OS name.
    EXPECT_FALSE(DuiSystem::CheckOSCondition(L""));
    EXPECT_FALSE(DuiSystem::CheckOSCondition(L"win95,winme"));
    if (!strOS.IsEmpty()) {
        CString strUpper = strOS;
        strUpper.MakeUpper();
        // Names are compared without regard to case, and each name in the comma list is tried.
        EXPECT_TRUE(DuiSystem::CheckOSCondition(L"win95," + strUpper));
    }
    EXPECT_GT(DuiSystem::GetOSMajorVersion(), 0);
}

TEST_F(DuiSystemTest, AnotherThreadLogsWhileTheSystemShutsDown)
{
    // Each shutdown writes its last line and releases the log while the other thread goes on
    // logging; no line may meet a writer that is being deleted.
    std::atomic<bool> bStop { false };
    std::atomic<int> nLogged { 0 };
    std::thread logger([&] {
        while (!bStop) {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"from the other thread");
            ++nLogged;
        }
    });
    // A size limit far above what the run writes: every line stays in the one file.
    const std::string strConfig = "<res type=\"cfg\" name=\"logfile\" value=\"fwtest_pkg\\dui.log\"/>"
                                  "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"
                                  "<res type=\"cfg\" name=\"logFileSize\" value=\"262144\"/>";
    // Waits up to 10 seconds until the other thread has logged at least once, so the shutdowns
    // overlap its logging.
    MessagePump::RunUntil([&nLogged] { return nLogged.load() > 0; }, 10000);
    // Twenty build-and-release cycles, each of which writes one end line.
    for (int i = 0; i < 20; ++i) {
        CreateOnFolder(strConfig);
        DuiSystem::Release();
    }
    bStop = true;
    logger.join();
    EXPECT_GT(nLogged.load(), 0);
    const std::string strLog = LogText();
    size_t nEnds = 0;
    for (size_t nPos = strLog.find("-End-"); nPos != std::string::npos; nPos = strLog.find("-End-", nPos + 1))
        ++nEnds;
    // Every shutdown's end line must be in the file.
    EXPECT_EQ(nEnds, 20u) << "a shutdown lost its last line";
}

TEST_F(DuiSystemTest, LoadingABitmapDeletesTheOneTheWrapperOwnedAndKeepsABorrowedOne)
{
    // A 2 by 2 bitmap file of 24-bit pixels, as GDI+ reads it.
    TestFiles::WriteFile(m_strFolder + L"tiny.bmp", TestImages::BmpFile(2, 2, RGB(0x7F, 0x7F, 0x7F)));
    DuiSystem* pSystem = CreateOnFolder("");
    CSize size;

    CBitmap owning;
    // The wrapper owns this 1 by 1 bitmap, and loading must delete it; GetObjectType returning 0
    // shows the handle is gone.
    HBITMAP hOwned = ::CreateBitmap(1, 1, 1, 32, nullptr);
    ASSERT_TRUE(owning.Attach(hOwned));
    ASSERT_TRUE(pSystem->LoadBitmapFile(L"fwtest_pkg\\tiny.bmp", owning, size));
    EXPECT_EQ(size, CSize(2, 2));
    EXPECT_EQ(::GetObjectType(hOwned), 0u) << "the bitmap the wrapper owned was left behind";
    EXPECT_NE(owning.GetSafeHandle(), nullptr);

    CBitmap borrowing;
    HBITMAP hBorrowed = ::CreateBitmap(1, 1, 1, 32, nullptr);
    // A borrowed bitmap is replaced but not deleted, after which the wrapper owns the new one, so
    // the test deletes the old handle itself.
    borrowing.AttachBorrowed(hBorrowed);
    ASSERT_TRUE(pSystem->LoadBitmapFile(L"fwtest_pkg\\tiny.bmp", borrowing, size));
    EXPECT_EQ(::GetObjectType(hBorrowed), static_cast<DWORD>(OBJ_BITMAP)) << "a borrowed bitmap was deleted";
    EXPECT_TRUE(borrowing.IsOwner());
    ::DeleteObject(hBorrowed);
}

namespace {

// A task that the release drops. The first one queues a second on the framework of the
// moment as it is dropped; the second asks for the framework as it is dropped in turn.
class LateTask : public DuiKit::IBaseTask
{
public:
    LateTask(bool bFirst, DuiSystem** ppSeen) : DuiKit::IBaseTask(0, 0, TRUE), m_bFirst(bFirst), m_ppSeen(ppSeen) {}
    void TaskNotify(CTaskRunner* /*pManager*/, int nStatus) override
    {
        // Only the drop notice matters; other statuses are ignored.
        if (nStatus != DuiKit::TASK_STATUS_DROPPED)
            return;
        // During a release this must not build a new framework as a side effect.
        DuiSystem* pSystem = DuiSystem::Instance();
        if (!m_bFirst)
            *m_ppSeen = pSystem;
        else if (pSystem)
            pSystem->GetTaskRunner().AddTask(new LateTask(false, m_ppSeen));
    }

private:
    bool m_bFirst;
    DuiSystem** m_ppSeen;
};

} // namespace

// A late caller finds no framework, and makes none, while one is released and after the
// program's last release; a framework made explicitly afterwards is the instance again.
TEST_F(DuiSystemTest, NoFrameworkIsMadeDuringAReleaseNorAfterTheLastOne)
{
    DuiSystem* pSystem = CreateOnFolder("");
    // pSeen starts as the live framework, so it becomes null only if the second task was queued
    // and, when dropped, found no framework.
    DuiSystem* pSeen = pSystem;
    // Not handed over yet: nothing runs this thread's messages before the release.
    pSystem->GetTaskRunner().AddTask(new LateTask(true, &pSeen));
    // Release drops the queued task, which starts the chain above.
    DuiSystem::Release();
    EXPECT_EQ(pSeen, nullptr) << "a framework was made while the last one was released";

    CreateOnFolder("");
    // After ReleaseForGood, Instance returns null instead of making a default framework.
    DuiSystem::ReleaseForGood();
    EXPECT_EQ(DuiSystem::Instance(), nullptr) << "a framework was made after the program's last release";
    // An explicit construction makes a framework the instance again.
    pSystem = CreateOnFolder("");
    EXPECT_EQ(DuiSystem::Instance(), pSystem);
}

// At the end of a run the framework is released for good before what a module keeps (a panel
// with a handler of its own), before the last messages of windows (a control's report, a
// queued task), timers and late calls: each of these roads, taken then, finds no framework and
// goes on without it.
TEST_F(DuiSystemTest, RoadsTakenAfterTheLastReleaseGoOnWithoutTheFramework)
{
    CreateOnFolder("");
    CDuiHandler panelHandler;
    // A panel with its own handler, deleted only after the last release, must still let go of that
    // handler.
    CDuiPanel* pPanel = new CDuiPanel(nullptr, nullptr);
    pPanel->RegisterHandler(&panelHandler);
    CControlBase* pLone = new CControlBase(nullptr, nullptr);
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, CString(), TRUE, 0, FALSE);
    ASSERT_NE(pDialog, nullptr);
    CDuiActionTask task(7, 2, 0, 0, L"late", L"show-window:nowhere", nullptr);
    // All the objects above outlive the framework from here on.
    DuiSystem::ReleaseForGood();
    ASSERT_EQ(DuiSystem::Instance(), nullptr);

    CDuiHandler lateHandler;
    const struct
    {
        const char* pszRoad;
        std::function<void()> fnTake;
    } roads[] = {
        { "a control without a handler above it reports", [pLone] { pLone->CallDuiHandler(2, 0, 0); } },
        { "a queued task runs", [&task] { task.TaskProcess(nullptr); } },
        { "a named timer of a dialog fires",
            [pDialog] { static_cast<CTimer*>(pDialog)->OnNamedTimer(1, L"WM_TIMER_SEC"); } },
        { "a handler is registered", [pLone, &lateHandler] {
             // Registering a handler fails when there is no framework.
             EXPECT_FALSE(DuiSystem::RegisterDuiHandler(pLone, &lateHandler, CString(), FALSE));
         } },
        { "a dialog is asked for", [] {
             // With no framework, a dialog is neither created (null) nor shown (0).
             EXPECT_EQ(DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, CString(), TRUE, 0, TRUE),
                 nullptr);
             EXPECT_EQ(DuiSystem::ShowDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, CString(), TRUE), 0);
         } },
        { "a panel with a handler of its own goes", [pPanel] { delete pPanel; } },
        { "a control and a dialog go", [pLone, pDialog] {
             delete pLone;
             delete pDialog;
         } },
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.pszRoad);
        road.fnTake();
    }
    // Deleting the panel cleared its handler's object even with no framework.
    EXPECT_EQ(panelHandler.GetDuiObject(), nullptr) << "the panel let go of its handler";
}
