/*
 * Tests the text and image control base: its defaults and class names, its text, font and
 * alignment attributes, redrawing only on a changed value, and images loaded from the skin table,
 * package files and resources, with the frame size taken from the image count. Failures are
 * checked too, some keeping the old image and some dropping it. The last test checks that each
 * control owns its font face, and that the default face follows the language of the framework a
 * control is made under. NewControl makes each control under a RecordingParent, which records
 * redraw requests.
 */
#include "ControlsTestPackage.h"
#include "TestControls.h"
#include "framework/objects/CControlBaseFont.h"
#include "platform/CW2A.h"
#include <functional>
#include <iterator>
#include <vector>

namespace {

class ControlBaseFont : public ControlsTest
{
protected:
    CControlBaseFont* NewControl()
    {
        // Resetting replaces any control from an earlier call, so a loop can make a fresh one each
        // pass.
        m_pControl.reset(new CControlBaseFont(nullptr, &m_window));
        m_pControl->SetControlRect(CRect(0, 0, 50, 20));
        return m_pControl.get();
    }

    RecordingParent m_window;
    std::unique_ptr<CControlBaseFont> m_pControl;
};

} // namespace

TEST_F(ControlBaseFont, DefaultsAndClassIdentity)
{
    CControlBaseFont* pControl = NewControl();
    EXPECT_EQ(pControl->GetFontName(), L"\u5FAE\u8EDF\u6B63\u9ED1\u9AD4") << "the zh-tw default face";
    // A default image count of 4 is why the 200-pixel strip gives 50-pixel frames below.
    EXPECT_EQ(pControl->GetFontWidth(), 14);
    EXPECT_EQ(pControl->GetImageCount(), 4);
    EXPECT_TRUE(pControl->IsClass(L"controlfont"));
    EXPECT_TRUE(pControl->IsClass(L"control"));
    EXPECT_FALSE(pControl->IsClass(L"button"));
    EXPECT_STREQ(pControl->GetClassName(), L"controlfont");
    EXPECT_STREQ(pControl->GetBaseClassName(), L"control");
}

TEST_F(ControlBaseFont, TextAttributesAndTheirFailures)
{
    CControlBaseFont* pControl = NewControl();
    EXPECT_EQ(pControl->SetAttribute(L"title", L"[GREETING] world", TRUE), S_FALSE);
    EXPECT_EQ(pControl->GetTitle(), L"hello world");
    // TRUE is 1, the same value as S_FALSE. "big" is a named font that sets face, width and style
    // together.
    EXPECT_EQ(pControl->SetAttribute(L"font", L"big", TRUE), TRUE);
    EXPECT_EQ(pControl->GetFontName(), L"Arial");
    EXPECT_EQ(pControl->GetFontWidth(), 20);
    EXPECT_EQ(pControl->GetFontStyle(), 1);
    EXPECT_EQ(pControl->SetAttribute(L"font", L"nosuchfont", TRUE), E_FAIL);
    EXPECT_EQ(pControl->GetFontName(), L"Arial") << "an unknown font leaves the font";

    // Each row runs against the state the previous rows left, so a refused word keeps the earlier
    // alignment.
    const struct { const wchar_t* pszName; const wchar_t* pszValue; HRESULT hr; UINT uAlign; UINT uVAlign; } cases[] = {
        { L"align", L"center", S_OK, DUI_ALIGN_CENTER, DUI_VALIGN_TOP },
        { L"valign", L"bottom", S_OK, DUI_ALIGN_CENTER, DUI_VALIGN_BOTTOM },
        { L"align", L"middle", E_FAIL, DUI_ALIGN_CENTER, DUI_VALIGN_BOTTOM },   // a vertical word
        { L"valign", L"center", E_FAIL, DUI_ALIGN_CENTER, DUI_VALIGN_BOTTOM },  // a horizontal word
        { L"align", L"right", S_OK, DUI_ALIGN_RIGHT, DUI_VALIGN_BOTTOM },
    };
    for (const auto& test : cases) {
        EXPECT_EQ(pControl->SetAttribute(test.pszName, test.pszValue, TRUE), test.hr)
            << CW2A(test.pszName).operator LPSTR() << "=" << CW2A(test.pszValue).operator LPSTR();
        EXPECT_EQ(pControl->GetAlignment(), test.uAlign);
        EXPECT_EQ(pControl->GetVAlignment(), test.uVAlign);
    }
    EXPECT_EQ(CControlBaseFont::HAlignFromFlag(DUI_ALIGN_RIGHT), static_cast<UINT>(DT_RIGHT));
    EXPECT_EQ(CControlBaseFont::VAlignFromFlag(DUI_VALIGN_MIDDLE), static_cast<UINT>(DT_VCENTER));
    // A value that is not one of the alignment flags maps to 0.
    EXPECT_EQ(CControlBaseFont::HAlignFromFlag(0x1234), 0u);
}

TEST_F(ControlBaseFont, RedrawsOnlyWhenAValueChanges)
{
    CControlBaseFont* pControl = NewControl();
    // Each call repeats the value the control already holds, so no redraw may be requested.
    pControl->SetAlign(0, 0);
    pControl->SetControlTitle(CString());
    pControl->SetFont(pControl->GetFontName(), 14, 0);
    EXPECT_TRUE(m_window.m_updates.empty());
    pControl->SetAlign(DUI_ALIGN_CENTER, 0);
    pControl->SetControlTitle(L"new");
    // Three changes, three redraws. The empty face falls back to the default face, while the width
    // change from 14 to 16 still counts.
    pControl->SetFont(L"", 16, 0);
    EXPECT_EQ(m_window.m_updates.size(), 3u);
    EXPECT_EQ(pControl->GetFontName(), L"\u5FAE\u8EDF\u6B63\u9ED1\u9AD4") << "an empty face is the default one";
    pControl->SetTitle(L"quiet");
    EXPECT_EQ(m_window.m_updates.size(), 3u) << "SetTitle alone does not redraw";
}

TEST_F(ControlBaseFont, ImageCountDividesTheImageIntoFrames)
{
    // The strip is 200x30. A count of 4 gives 50-pixel frames; 1, 0, -3 and a non-number all leave
    // the full 200.
    const struct { const wchar_t* pszCount; int nFrameWidth; } cases[] = {
        { L"4", 50 }, { L"1", 200 }, { L"0", 200 }, { L"-3", 200 }, { L"x", 200 },
    };
    for (const auto& test : cases) {
        CControlBaseFont* pControl = NewControl();
        pControl->SetAttribute(L"img-count", test.pszCount, TRUE);
        ASSERT_EQ(pControl->SetAttribute(L"image", L"skin:IDB_STRIP", TRUE), TRUE) << CW2A(test.pszCount).operator LPSTR();
        EXPECT_EQ(pControl->GetImageSize().cx, test.nFrameWidth) << "img-count " << CW2A(test.pszCount).operator LPSTR();
        EXPECT_EQ(pControl->GetImageSize().cy, 30);
    }
    // A later count changes the count, not the frames already computed.
    CControlBaseFont* pControl = NewControl();
    pControl->SetAttribute(L"skin", L"IDB_STRIP", TRUE);
    pControl->SetAttribute(L"img-count", L"2", TRUE);
    // Frames were cut with the default count of 4 when the skin loaded (200/4 = 50), and the later
    // count of 2 does not recut them.
    EXPECT_EQ(pControl->GetImageSize().cx, 50);
    EXPECT_EQ(pControl->GetImageCount(), 2);
    EXPECT_EQ(pControl->GetSkin(), L"IDB_STRIP");
}

TEST_F(ControlBaseFont, ImagesComeFromSkinTableFilesAndResources)
{
    CControlBaseFont* pControl = NewControl();
    // A count of 1, so the image file's whole 200x30 is one frame.
    pControl->SetImageCount(1);
    EXPECT_EQ(pControl->SetAttribute(L"image", L"ctltest_pkg\\strip.png", TRUE), TRUE);
    EXPECT_EQ(pControl->GetImageSize(), CSize(200, 30));
    // A number is a PNG resource, else a BMP resource of that number.
    EXPECT_EQ(pControl->SetAttribute(L"image", L"201", FALSE), FALSE);
    ASSERT_NE(pControl->GetImage(), nullptr);
    EXPECT_EQ(pControl->GetImageSize(), CSize(8, 2));
    EXPECT_EQ(pControl->SetAttribute(L"image", L"202", TRUE), TRUE);
    EXPECT_EQ(pControl->GetImageSize(), CSize(4, 2));
    // The "skin" attribute also accepts a name with the "skin:" prefix.
    EXPECT_EQ(pControl->SetAttribute(L"skin", L"skin:IDB_STRIP", TRUE), TRUE);
    EXPECT_EQ(pControl->GetImageSize(), CSize(200, 30));
}

TEST_F(ControlBaseFont, ImageFailuresKeepOrDropTheImageAsTheyShould)
{
    CControlBaseFont* pControl = NewControl();
    ASSERT_EQ(pControl->SetAttribute(L"image", L"skin:IDB_STRIP", TRUE), TRUE);
    // An unknown skin name fails before anything is loaded: the image stays.
    EXPECT_EQ(pControl->SetAttribute(L"image", L"skin:IDB_NONE", TRUE), E_FAIL);
    EXPECT_EQ(pControl->SetAttribute(L"skin", L"IDB_NONE", TRUE), E_FAIL);
    EXPECT_EQ(pControl->SetAttribute(L"image", L"", TRUE), E_FAIL);
    // None of the three failures above dropped the loaded strip.
    EXPECT_NE(pControl->GetImage(), nullptr);
    // A skin entry whose file is no image fails and leaves no image.
    EXPECT_EQ(pControl->SetAttribute(L"image", L"skin:IDB_BROKEN", TRUE), E_FAIL);
    // Unlike an unknown name, this failure happens after the old image is given up.
    EXPECT_EQ(pControl->GetImage(), nullptr);
    ASSERT_EQ(pControl->SetAttribute(L"image", L"skin:IDB_STRIP", TRUE), TRUE);
    EXPECT_EQ(pControl->SetAttribute(L"image", L"999", TRUE), E_FAIL) << "no such resource";
    EXPECT_EQ(pControl->GetImage(), nullptr);
    EXPECT_EQ(pControl->SetAttribute(L"image", L"missing.png", TRUE), E_FAIL);
}

TEST_F(ControlBaseFont, ZeroSizedImageGivesEmptyFrames)
{
    // GDI+ cannot save an empty PNG: a 1 x 1 image split into more frames than pixels.
    WritePng(m_strFolder + L"dot.png", 1, 1, 0xFF000000);
    CControlBaseFont* pControl = NewControl();
    pControl->SetImageCount(4);
    EXPECT_TRUE(pControl->SetImage(CString(L"ctltest_pkg\\dot.png")));
    EXPECT_EQ(pControl->GetImageSize(), CSize(0, 1));
}

// Controls share the text of their face: a face set on one control, in any of the ways a
// face is set, reaches no other, and each control keeps the default face it was made with.
TEST_F(ControlBaseFont, AFaceSetOnOneControlLeavesTheOthersTheirs)
{
    const CString strDefault = L"\u5FAE\u8EDF\u6B63\u9ED1\u9AD4";
    const struct {
        const char* pszHow;
        std::function<void(CControlBaseFont&)> set;
        const wchar_t* pszFace;
    } cases[] = {
        { "SetFont", [](CControlBaseFont& control) { control.SetFont(L"Arial", 14, 0); }, L"Arial" },
        { "SetFont of no face", [](CControlBaseFont& control) { control.SetFont(L"", 16, 0); }, strDefault },
        { "fontname", [](CControlBaseFont& control) { control.SetAttribute(L"fontname", L"Tahoma", TRUE); }, L"Tahoma" },
        { "fontname empty", [](CControlBaseFont& control) { control.SetAttribute(L"fontname", L"", TRUE); }, L"" },
        { "font", [](CControlBaseFont& control) { control.SetAttribute(L"font", L"big", TRUE); }, L"Arial" },
    };
    std::vector<std::unique_ptr<CControlBaseFont>> controls;
    // One control per case plus one left alone, all made before any face is set, so a face that
    // leaked would show on the others.
    for (size_t i = 0; i < std::size(cases) + 1; ++i)
        controls.emplace_back(new CControlBaseFont(nullptr, &m_window));
    // The longer constructor, once without a face and once with one.
    controls.emplace_back(new CControlBaseFont(nullptr, &m_window, 5, CRect(0, 0, 10, 10), L"t"));
    controls.emplace_back(new CControlBaseFont(nullptr, &m_window, 6, CRect(0, 0, 10, 10), L"t", TRUE, FALSE, TRUE,
        L"Verdana"));
    for (size_t i = 0; i < std::size(cases); ++i)
        cases[i].set(*controls[i]);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(controls[i]->GetFontName(), cases[i].pszFace) << cases[i].pszHow;
    EXPECT_EQ(controls[std::size(cases)]->GetFontName(), strDefault) << "a control left alone";
    EXPECT_EQ(controls[std::size(cases) + 1]->GetFontName(), strDefault) << "made with no face";
    EXPECT_EQ(controls[std::size(cases) + 2]->GetFontName(), L"Verdana") << "made with a face";

    // The default face follows the language of the framework a control is made under; a
    // control keeps the one it was made with.
    const struct { LANGID wLang; const wchar_t* pszFace; } languages[] = {
        { 1033, L"Segoe UI" }, { 1028, L"\u5FAE\u8EDF\u6B63\u9ED1\u9AD4" }, { 2052, L"Segoe UI" },
    };
    for (const auto& language : languages) {
        // The framework is released and rebuilt under each language; the fixture's m_pSystem then
        // holds the newest one.
        DuiSystem::Release();
        m_pSystem = new DuiSystem(nullptr, nullptr, language.wLang, L"ctltest_pkg\\xml\\resource.xml", 1116, 102,
            CString());
        CControlBaseFont control(nullptr, &m_window);
        EXPECT_EQ(control.GetFontName(), language.pszFace) << language.wLang;
        EXPECT_EQ(control.GetFontName(), m_pSystem->GetDefaultFont(CString())) << language.wLang;
    }
    // The control made before the rebuilds still has the first framework's face.
    EXPECT_EQ(controls[std::size(cases)]->GetFontName(), strDefault) << "made under the first framework";
}
