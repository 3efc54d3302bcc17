/*
 * Tests the attribute tables that map attribute names to fields or handlers. TableProbe holds one
 * entry of each kind, to check how each kind parses its value, which result it returns, that names
 * must match exactly, and that of two entries with one name the first is used. ProbeControl reads
 * back every field a control-base attribute sets, so each base attribute is checked both while
 * loading and later. The last test checks that the fields few controls use live in a separate
 * part, made only when one of them is set and shared by all of them.
 */
#include "ControlsTestPackage.h"
#include "TestControls.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/objects/DuiAttributeTable.h"
#include "platform/CW2A.h"
#include <functional>

namespace {

// An object with one field of each kind that a table entry sets.
class TableProbe : public CDuiObject
{
public:
    // Set passes the name and value to a table built once, on the first call. Each entry pairs a
    // name with a member, or a handler, and the result it gives on success.
    HRESULT Set(const CString& strName, const CString& strValue, BOOL bLoading)
    {
        typedef DuiAttributeTable<TableProbe> Table;
        // Number and Text entries give the HRESULT they are built with; Flag entries give S_OK.
        // The two "twice" entries exist only to show which of two entries with the same name wins.
        static const Table table {
            Table::Flag(L"flag", &TableProbe::m_bFlag),
            Table::Number(L"number", &TableProbe::m_nNumber, S_FALSE),
            Table::Number(L"hex", &TableProbe::m_uHex, S_OK, [](LPCWSTR lpszValue) {
                // Base 16, so "ff" is read as 255 before it is cast to int and stored in the UINT
                // field.
                return static_cast<int>(::wcstoul(lpszValue, nullptr, 16));
            }),
            Table::Text(L"text", &TableProbe::m_strText, S_FALSE),
            Table::Method(L"method", &TableProbe::OnMethod),
            Table::Number(L"twice", &TableProbe::m_nNumber, S_OK),
            Table::Number(L"twice", &TableProbe::m_uHex, S_OK),
        };
        // A name with no entry gives E_FAIL and changes no field.
        return table.Set(*this, strName, strValue, bLoading);
    }
    HRESULT OnMethod(const CString& strValue, BOOL bLoading)
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        m_strText = L"method:" + strValue;
        // LoadingResult gives S_FALSE while loading and S_OK afterwards, as the "method" checks
        // show.
        return LoadingResult(bLoading);
    }

    BOOL m_bFlag { FALSE };
    // It starts at -1 and m_uHex at 0, so the test can see which of the two "twice" entries wrote.
    int m_nNumber { -1 };
    UINT m_uHex { 0 };
    CString m_strText;
};

class AttributeTable : public ControlsTest
{
};

// A control whose every field that an attribute of the control base sets can be read back.
class ProbeControl : public CControlBase
{
public:
    explicit ProbeControl(CDuiObject* pParent) : CControlBase(nullptr, pParent) {}

    // The field that the attribute sets, as text.
    CString Field(const CString& strName) const
    {
        // BOOL fields print as "0" or "1", and the width and height print as the setting, a slash,
        // then the rectangle's size.
        auto number = [](long long nValue) {
            CString strText;
            strText.Format(L"%lld", nValue);
            return strText;
        };
        // The fields few controls use lie in a part made when one of them is set.
        const DuiControlRareState none;
        // When the part was never made, a default-built one is read instead, so reading a field
        // never makes the part.
        const DuiControlRareState& rare = PeekRareState() ? *PeekRareState() : none;
        // Only these names have readers. Any other name falls through to "?", which the refused
        // cases expect.
        const struct { const wchar_t* pszName; std::function<CString()> read; } fields[] = {
            { L"show", [&] { return number(m_bIsVisible); } },
            { L"response", [&] { return number(m_bRresponse); } },
            { L"tabstop", [&] { return number(m_bTabStop); } },
            { L"drag", [&] { return number(m_bDragEnable); } },
            { L"dropfile", [&] { return number(m_bDropFileEnable); } },
            { L"disable", [&] { return number(m_bIsDisable); } },
            { L"width", [&] { return number(m_nWidth) + L"/" + number(m_rc.Width()); } },
            { L"height", [&] { return number(m_nHeight) + L"/" + number(m_rc.Height()); } },
            { L"menupos", [&] { return number(GetMenuPosition().nCount); } },
            { L"action", [&] { return GetAction(); } },
            { L"taskmsg", [&] { return number(rare.nTaskMsg); } },
            { L"img-ecm", [&] { return number(m_nImageEcm); } },
            { L"tip", [&] { return GetTooltip(); } },
            { L"tip-width", [&] { return number(rare.nTipWidth); } },
            { L"shortcut", [&] { return number(rare.nShortcutKey) + L"+" + number(rare.nShortcutFlag); } },
            { L"cursor", [&] {
                 // "hand" when the part holds the system hand cursor, else 1 or 0 for whether any
                 // cursor is held.
                 return rare.hCursor == ::LoadCursorW(nullptr, IDC_HAND) ? CString(L"hand")
                                                                          : number(rare.hCursor != nullptr);
             } },
            { L"duimsg", [&] {
                 // The four report bits in a fixed order: mouse move, left press, key up, drag.
                 // "mousemove|keyup|nosuchevent" therefore reads "1010", and the unknown event is
                 // dropped.
                 return number(HasReport(kReportMouseMove)) + number(HasReport(kReportMouseLDown))
                     + number(HasReport(kReportKeyUp)) + number(HasReport(kReportControlDrag));
             } },
            { L"img-change", [&] { return number(GetImgChange()); } },
            { L"skin1", [&] { return GetSkin1(); } },
            { L"skin2", [&] { return GetSkin2(); } },
            { L"id", [&] { return number(m_uID); } },
        };
        for (const auto& field : fields) {
            if (strName == field.pszName)
                return field.read();
        }
        return L"?";
    }

    BOOL HasRarePart() const { return PeekRareState() != nullptr; }
};

std::string Narrow(const CString& strText)
{
    // UTF-8 narrowing, so names and values can go into gtest messages.
    return std::string(CW2A(strText, CP_UTF8).operator LPSTR());
}

} // namespace

TEST_F(AttributeTable, EachKindOfEntrySetsItsFieldAndGivesItsResult)
{
    TableProbe probe;
    EXPECT_EQ(probe.Set(L"flag", L"true", TRUE), S_OK);
    EXPECT_TRUE(probe.m_bFlag);
    EXPECT_EQ(probe.Set(L"flag", L"0", TRUE), S_OK);
    EXPECT_FALSE(probe.m_bFlag);
    // The leading digits are read and the trailing letters ignored, and the entry's configured
    // S_FALSE is returned.
    EXPECT_EQ(probe.Set(L"number", L"42abc", TRUE), S_FALSE);
    EXPECT_EQ(probe.m_nNumber, 42);
    // Loaded later (FALSE), but a Number entry gives its fixed result, S_OK, regardless of the
    // flag.
    EXPECT_EQ(probe.Set(L"hex", L"ff", FALSE), S_OK);
    EXPECT_EQ(probe.m_uHex, 255u) << "the entry's own reader";
    EXPECT_EQ(probe.Set(L"text", L"[GREETING]!", TRUE), S_FALSE);
    // The text entry expands string references, and the package's string table maps GREETING to
    // "hello".
    EXPECT_EQ(probe.m_strText, L"hello!") << "string references expanded";
    // For the method entry the handler decides: S_FALSE while loading, S_OK later.
    EXPECT_EQ(probe.Set(L"method", L"x", TRUE), S_FALSE);
    EXPECT_EQ(probe.Set(L"method", L"y", FALSE), S_OK);
    EXPECT_EQ(probe.m_strText, L"method:y");
    // E_FAIL is returned before any assignment, so m_strText keeps "method:y".
    EXPECT_EQ(probe.Set(L"method", L"", TRUE), E_FAIL) << "the handler's own refusal";
}

TEST_F(AttributeTable, NamesAreFoundExactlyAndOnlyOnce)
{
    TableProbe probe;
    // Wrong case, a trailing space, empty, a prefix, and names outside the table are all refused.
    for (const wchar_t* pszName : { L"Flag", L"flag ", L"", L"fla", L"zzz", L"aaa" })
        EXPECT_EQ(probe.Set(pszName, L"1", TRUE), E_FAIL) << "'" << Narrow(pszName) << "'";
    EXPECT_EQ(probe.m_bFlag, FALSE) << "a refused name changes nothing";

    // A name given twice is a mistake in the table; the first entry is the one used.
    EXPECT_EQ(probe.Set(L"twice", L"7", TRUE), S_OK);
    EXPECT_EQ(probe.m_nNumber, 7);
    EXPECT_EQ(probe.m_uHex, 0u);
}

// Every attribute of the control base through its table: the result while loading and
// afterwards (the parsing handlers answer the loading flag), and the field it leaves.
TEST_F(AttributeTable, ControlBaseAttributesGiveTheirResultsAndFields)
{
    // 96 DPI is unscaled, so a width of 30 stays 30 pixels in the rectangle.
    DuiInitDpi(96, 96);
    RecordingParent parent;
    parent.SetRect(CRect(0, 0, 400, 300));
    const struct {
        const wchar_t* pszName;
        const wchar_t* pszValue;
        HRESULT hrLoading;
        HRESULT hrLater;
        const wchar_t* pszField;
    } cases[] = {
        { L"show", L"0", S_OK, S_OK, L"0" },
        { L"show", L"true", S_OK, S_OK, L"1" },
        { L"response", L"no", S_OK, S_OK, L"0" },
        { L"tabstop", L"2", S_OK, S_OK, L"1" },
        { L"drag", L"1", S_OK, S_OK, L"1" },
        { L"dropfile", L"true", S_OK, S_OK, L"1" },
        { L"disable", L"1", S_FALSE, S_OK, L"1" },
        { L"disable", L"", E_FAIL, E_FAIL, L"0" },
        { L"width", L"30", S_FALSE, S_OK, L"30/30" },
        { L"height", L"", E_FAIL, E_FAIL, L"0/0" },
        { L"menupos", L"10,-5", S_FALSE, S_OK, L"2" },
        { L"action", L"dlg:[GREETING]", S_FALSE, S_FALSE, L"dlg:hello" },
        { L"taskmsg", L"3", S_OK, S_OK, L"3" },
        { L"img-ecm", L"1", S_OK, S_OK, L"1" },
        { L"tip", L"[GREETING] tip", S_FALSE, S_FALSE, L"hello tip" },
        { L"tip-width", L"120", S_OK, S_OK, L"120" },
        { L"shortcut", L"ctrl + s", S_FALSE, S_OK, L"83+17" },
        { L"shortcut", L"", E_FAIL, E_FAIL, L"0+0" },
        { L"cursor", L"hand", S_FALSE, S_OK, L"hand" },
        { L"cursor", L"nosuchcursor", S_FALSE, S_OK, L"0" },
        { L"duimsg", L"mousemove|keyup|nosuchevent", S_FALSE, S_OK, L"1010" },
        { L"duimsg", L"", E_FAIL, E_FAIL, L"0000" },
        { L"img-change", L"2", S_FALSE, S_FALSE, L"2" },
        { L"skin1", L"[GREETING]", S_FALSE, S_FALSE, L"hello" },
        { L"skin2", L"two", S_FALSE, S_FALSE, L"two" },
        { L"id", L"77", S_FALSE, S_FALSE, L"77" },          // the object's own, asked first
        { L"Show", L"0", E_FAIL, E_FAIL, L"?" },            // names are matched as written
        { L"title", L"x", E_FAIL, E_FAIL, L"?" },           // a text control's, not the base's
    };
    for (const auto& test : cases) {
        for (const BOOL bLoading : { TRUE, FALSE }) {
            // A fresh control for each case and each flag, so no case sees fields that another
            // set.
            ProbeControl control(&parent);
            const std::string strCase = Narrow(test.pszName) + "=" + Narrow(test.pszValue)
                + (bLoading ? " while loading" : " later");
            EXPECT_EQ(control.SetAttribute(test.pszName, test.pszValue, bLoading),
                bLoading ? test.hrLoading : test.hrLater)
                << strCase;
            EXPECT_EQ(Narrow(control.Field(test.pszName)), Narrow(test.pszField)) << strCase;
        }
    }
}

// The text and image base asks the control base first and then its own table.
TEST_F(AttributeTable, TextControlAttributesFollowTheControlBase)
{
    RecordingParent parent;
    CControlBaseFont control(nullptr, &parent);
    const struct { const wchar_t* pszName; const wchar_t* pszValue; HRESULT hr; } cases[] = {
        { L"show", L"0", S_OK },
        { L"fontname", L"[GREETING]", S_FALSE },
        { L"fontwidth", L"18", S_FALSE },
        { L"img-count", L"2", S_FALSE },
        { L"title", L"[GREETING] there", S_FALSE },
        { L"Title", L"x", E_FAIL },
    };
    for (const auto& test : cases)
        EXPECT_EQ(control.SetAttribute(test.pszName, test.pszValue, TRUE), test.hr) << Narrow(test.pszName);
    // "show" was set to 0 first in the cases above.
    EXPECT_FALSE(control.GetVisible());
    EXPECT_EQ(control.GetFontName(), L"hello") << "the face as written, references expanded";
    EXPECT_EQ(control.GetFontWidth(), 18);
    EXPECT_EQ(control.GetImageCount(), 2);
    EXPECT_EQ(control.GetTitle(), L"hello there");
}

// The fields few controls use live in a part of the control made when one of them is set:
// reading them, routing input and clearing a tip the control never had leave it unmade
// (each control of a long panel would otherwise carry it), and the fields set on one
// control share the one part.
TEST_F(AttributeTable, OnlySettingAFieldFewControlsUseMakesTheirPart)
{
    RecordingParent parent;
    parent.SetRect(CRect(0, 0, 400, 300));
    {
        // Reading fields and getters, closing a popup that was never opened, clearing a tip and
        // routing input must all leave the part unmade.
        ProbeControl control(&parent);
        control.SetRect(CRect(10, 10, 50, 40));
        for (const wchar_t* pszName : { L"menupos", L"action", L"taskmsg", L"tip", L"tip-width", L"shortcut",
                 L"cursor", L"duimsg", L"img-change", L"skin1", L"skin2" })
            control.Field(pszName);
        EXPECT_TRUE(control.GetAction().IsEmpty());
        EXPECT_TRUE(control.GetTooltip().IsEmpty());
        EXPECT_EQ(control.GetMenuPosition().nCount, 0);
        EXPECT_EQ(control.GetImgChange(), 0);
        EXPECT_TRUE(control.GetSkin1().IsEmpty() && control.GetSkin2().IsEmpty());
        EXPECT_EQ(control.GetDlgPopup(), nullptr);
        control.CloseDlgPopup();
        control.SetTipText(L"");
        control.OnMouseMove(0, CPoint(20, 20));
        // With no shortcut stored, the key call that the ctrl+s shortcut answers at the end
        // returns FALSE.
        EXPECT_FALSE(control.OnControlKeyDown('S', 0, 0x11));
        EXPECT_FALSE(control.OnControlSetCursor(0, CPoint(20, 20)));
        EXPECT_FALSE(control.HasRarePart());
    }
    // Report bits and an unknown cursor stay in the base; only a stored value among the rare
    // fields makes the part.
    const struct { const wchar_t* pszName; const wchar_t* pszValue; BOOL bMakes; } cases[] = {
        { L"show", L"0", FALSE }, { L"width", L"30", FALSE }, { L"drag", L"1", FALSE }, { L"img-ecm", L"1", FALSE },
        { L"duimsg", L"mousemove", FALSE }, { L"cursor", L"nosuchcursor", FALSE },
        { L"menupos", L"10,-5", TRUE }, { L"action", L"dlg:x", TRUE }, { L"taskmsg", L"1", TRUE },
        { L"tip", L"t", TRUE }, { L"tip-width", L"120", TRUE }, { L"shortcut", L"ctrl+s", TRUE },
        { L"cursor", L"hand", TRUE }, { L"img-change", L"1", TRUE }, { L"skin1", L"a", TRUE }, { L"skin2", L"b", TRUE },
    };
    for (const auto& test : cases) {
        ProbeControl control(&parent);
        control.SetAttribute(test.pszName, test.pszValue, TRUE);
        EXPECT_EQ(control.HasRarePart(), test.bMakes) << Narrow(test.pszName) << "=" << Narrow(test.pszValue);
    }

    ProbeControl control(&parent);
    control.SetAttribute(L"tip", L"one", TRUE);
    control.SetAttribute(L"action", L"dlg:two", TRUE);
    control.SetAttribute(L"shortcut", L"ctrl+s", TRUE);
    // It replaces the tip set through the attribute, in the same part, while the action and
    // shortcut set earlier remain.
    control.SetTipText(L"three");
    EXPECT_EQ(Narrow(control.GetAction()), "dlg:two");
    EXPECT_EQ(Narrow(control.GetTooltip()), "three");
    EXPECT_EQ(Narrow(control.Field(L"shortcut")), "83+17");
    EXPECT_TRUE(control.OnControlKeyDown('S', 0, 0x11)) << "the shortcut read from the part";
}
