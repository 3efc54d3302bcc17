/*
 * Checks CDuiObject's attribute protocol and its static parsers with gtest cases. A subclass sees
 * every attribute the base class rejects, so the first tests can check that Load hands over "pos"
 * after all other attributes, applies only the last "pos", and calls OnInit once. The remaining
 * tests call SetAttribute, the ID counter, handler registration and the colour, key and boolean
 * parsers directly, and compare each result with a fixed table of expected values.
 */
#include "framework/objects/CDuiObject.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiXmlDoc.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// A class of the chain: takes "width" and "pos" itself and records the order it saw them.
class RecordingObject : public CDuiObject
{
public:
    // The base class gets each attribute first, and a success code (S_FALSE counts as one) is
    // returned unchanged. Only names the base rejects reach this class, so "id" and "name" stay
    // with CDuiObject.
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override
    {
        const HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
        if (SUCCEEDED(hr))
            return hr;
        if (strName == L"width") {
            m_nWidth = _wtoi(strValue);
            return S_OK;
        }
        if (strName == L"pos") {
            m_seen.push_back(strValue);
            // Keeps the width in force when the position arrives, so a value of 40 proves "width"
            // was set before "pos" whatever order the XML used.
            m_nWidthAtPos = m_nWidth;
            return S_OK;
        }
        // Returns the same failure that the base gives for an unknown name, as
        // AttributeProtocolResults expects.
        return E_FAIL;
    }
    BOOL OnInit() override
    {
        // Counts the calls so a test can check that Load runs OnInit exactly once.
        ++m_nInits;
        return TRUE;
    }

    int m_nWidth { 0 };
    // Starts at -1, which means no position was applied yet.
    int m_nWidthAtPos { -1 };
    int m_nInits { 0 };
    std::vector<CString> m_seen;
};

// Uses the caller's document rather than a local one, so the node it returns is read while its
// document still exists.
DuiXmlRef Parse(DuiXmlDoc& doc, const wchar_t* pszText)
{
    doc.load(pszText, pugi::parse_default);
    return doc.child(L"item");
}

// The fallback 0x12345678 lets a case tell "left at the default" (empty text) apart from a colour
// that was parsed to zero.
Gdiplus::ARGB ColorOf(const wchar_t* pszText)
{
    Gdiplus::Color clr;
    CDuiObject::ParseColor(clr, pszText, Gdiplus::Color(0x12345678));
    return clr.GetValue();
}

} // namespace

TEST(DuiObject, PositionIsAppliedLastWhereverItIsWritten)
{
    // One text puts "pos" first and the other puts it last, and both must give the same single
    // record.
    for (const wchar_t* pszText : { L"<item pos=\"1,2,3,4\" width=\"40\" name=\"a\"/>",
             L"<item width=\"40\" name=\"a\" pos=\"1,2,3,4\"/>" }) {
        DuiXmlDoc doc;
        RecordingObject object;
        EXPECT_TRUE(object.Load(Parse(doc, pszText)));
        ASSERT_EQ(object.m_seen.size(), 1u) << pszText;
        EXPECT_EQ(object.m_seen[0], L"1,2,3,4");
        EXPECT_EQ(object.m_nWidthAtPos, 40) << pszText;
        EXPECT_EQ(object.GetName(), L"a");
        EXPECT_EQ(object.m_nInits, 1);
    }
}

TEST(DuiObject, OnlyTheLastOfTwoPositionsIsApplied)
{
    // Two attributes of one name are not well-formed XML for pugixml's strict reading, so
    // the second one arrives through a document built by hand.
    pugi::xml_document raw;
    pugi::xml_node item = raw.append_child(L"item");
    item.append_attribute(L"pos") = L"1,1";
    item.append_attribute(L"pos") = L"2,2";
    item.append_attribute(L"pos") = L"";
    RecordingObject object;
    object.Load(DuiXmlRef(item));
    EXPECT_TRUE(object.m_seen.empty());   // the last one is empty, so none is applied
    // Removing the empty third "pos" makes "2,2" the last one, so only it is applied and "1,1"
    // never is.
    item.remove_attribute(item.last_attribute());
    RecordingObject second;
    second.Load(DuiXmlRef(item));
    ASSERT_EQ(second.m_seen.size(), 1u);
    EXPECT_EQ(second.m_seen[0], L"2,2");
}

TEST(DuiObject, AttributeProtocolResults)
{
    CDuiObject object;
    // S_FALSE is what the base returns for an attribute it took. "12abc" gives 12 because only the
    // leading digits are read, and "abc" gives 0.
    EXPECT_EQ(object.SetAttribute(L"id", L"4321", TRUE), S_FALSE);
    EXPECT_EQ(object.GetID(), 4321u);
    EXPECT_EQ(object.SetAttribute(L"id", L"12abc", TRUE), S_FALSE);
    EXPECT_EQ(object.GetID(), 12u);
    EXPECT_EQ(object.SetAttribute(L"id", L"abc", TRUE), S_FALSE);
    EXPECT_EQ(object.GetID(), 0u);
    EXPECT_EQ(object.SetAttribute(L"name", L"Login.ID.EdiUsername", TRUE), S_FALSE);
    EXPECT_EQ(object.GetName(), L"Login.ID.EdiUsername");
    EXPECT_EQ(object.SetAttribute(L"unknown", L"1", TRUE), E_FAIL);
    // Attribute names are matched case-sensitively, so "Name" is unknown.
    EXPECT_EQ(object.SetAttribute(L"Name", L"x", TRUE), E_FAIL);
    EXPECT_FALSE(object.IsClass(L"control"));
    // A plain CDuiObject has no class name, so IsClass fails for any name.
    EXPECT_EQ(object.GetClassName(), nullptr);
}

TEST(DuiObject, IdsComeFromOneCounterThatNeverRepeats)
{
    CDuiObject first;
    CDuiObject second;
    // IDs start at 1000 or above, and two objects made one after the other get consecutive IDs.
    EXPECT_GE(first.GetID(), 1000u);
    EXPECT_EQ(second.GetID(), first.GetID() + 1);
}

TEST(DuiObject, IsThisObjectNeedsAnIdAndAName)
{
    CDuiObject object;
    object.SetAttribute(L"id", L"77", TRUE);
    object.SetAttribute(L"name", L"ok", TRUE);
    // A matching id or a matching name is enough. However, passing id 0 or an empty name makes the
    // result false even when the other argument matches, and the name compare is case-sensitive.
    EXPECT_TRUE(object.IsThisObject(77, L"other"));
    EXPECT_TRUE(object.IsThisObject(5, L"ok"));
    EXPECT_FALSE(object.IsThisObject(0, L"ok"));
    EXPECT_FALSE(object.IsThisObject(77, L""));
    EXPECT_FALSE(object.IsThisObject(5, L"OK"));
}

TEST(DuiObject, RegisterHandlerMakesTheObjectItsOwner)
{
    CDuiObject object;
    CDuiHandler handler;
    // A null handler is refused and leaves an existing handler in place, as the same check at the
    // end shows.
    EXPECT_FALSE(object.RegisterHandler(nullptr));
    EXPECT_EQ(object.GetDuiHandler(), nullptr);
    EXPECT_TRUE(object.RegisterHandler(&handler));
    EXPECT_EQ(object.GetDuiHandler(), &handler);
    EXPECT_EQ(handler.GetDuiObject(), &object);
    EXPECT_FALSE(object.RegisterHandler(nullptr));
    EXPECT_EQ(object.GetDuiHandler(), &handler);
}

// However an object lets go of its handler, the handler is told that its object went; one
// that has moved on to another object, or is registered again, keeps its object.
TEST(DuiObject, AHandlerIsToldWhenItsObjectLetsGoOfIt)
{
    struct Case
    {
        const char* pszWhat;
        // The object is passed by reference so the destroying case can set it to null, which makes
        // the final delete in the loop do nothing.
        void (*pfnLetGo)(CDuiObject*& pObject, CDuiHandler& handler, CDuiHandler& other);
        bool bStillOwned;
    };
    const Case cases[] = {
        { "the object is destroyed", [](CDuiObject*& pObject, CDuiHandler&, CDuiHandler&) {
              delete pObject;
              pObject = nullptr;
          }, false },
        { "another handler takes its place", [](CDuiObject*& pObject, CDuiHandler&, CDuiHandler& other) {
              pObject->RegisterHandler(&other);
          }, false },
        { "it is detached", [](CDuiObject*& pObject, CDuiHandler& handler, CDuiHandler&) {
              pObject->DetachHandler(&handler);
          }, false },
        { "it is registered again", [](CDuiObject*& pObject, CDuiHandler& handler, CDuiHandler&) {
              pObject->RegisterHandler(&handler);
          }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CDuiObject* pObject = new CDuiObject;
        CDuiHandler handler;
        CDuiHandler other;
        ASSERT_TRUE(pObject->RegisterHandler(&handler));
        c.pfnLetGo(pObject, handler, other);
        // Only registering the same handler again leaves the handler pointing at its object; every
        // other case must clear it.
        EXPECT_EQ(handler.GetDuiObject(), c.bStillOwned ? pObject : nullptr);
        if (pObject && !c.bStillOwned) {
            EXPECT_NE(pObject->GetDuiHandler(), &handler);
        }
        delete pObject;
    }

    // Moved on to another object: the first one's letting go is none of its business.
    CDuiHandler handler;
    CDuiHandler other;
    CDuiObject first;
    CDuiObject second;
    // The handler moves from first to second. When first then takes another handler, the handler
    // must keep second as its object.
    first.RegisterHandler(&handler);
    second.RegisterHandler(&handler);
    first.RegisterHandler(&other);
    EXPECT_EQ(handler.GetDuiObject(), &second);
}

TEST(DuiObject, ColoursParseAsDecimalPartsOrHexDigits)
{
    // Decimal parts are cut to their low byte (256 gives 0, "x" gives 0, 300 gives 44). Four parts
    // are read as alpha first, and three parts get alpha 0xFF. Hex text fills red, green and blue
    // from the left for as far as it goes. Any non-hex digit gives 0 for its pair.
    const struct { const wchar_t* pszText; Gdiplus::ARGB nExpected; } cases[] = {
        { L"255,0,0", 0xFFFF0000 },
        { L"128,255,0,0", 0x80FF0000 },
        { L"FF0000", 0xFFFF0000 },
        { L"00ff7f", 0xFF00FF7F },
        { L"", 0x12345678 },
        { L"12,34", 0xFF0C0000 },          // a single comma reads only red
        { L"1,2,3,4,5", 0x01020304 },       // the rest after the third comma is the fourth part
        { L"256,x,300", 0xFF000000 | (0 << 16) | (0 << 8) | 44 },
        { L"F", 0xFF0F0000 },               // short hex texts read no further than they go
        { L"FFFF", 0xFFFFFF00 },
        { L"GG0000", 0xFF000000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorOf(c.pszText), c.nExpected) << "\"" << CW2A(c.pszText).m_psz << "\"";
    EXPECT_EQ(CDuiObject::HexStringToRGB(L"102030"), RGB(0x10, 0x20, 0x30));
    // A one-digit hex text fills only red, with the value 1.
    EXPECT_EQ(CDuiObject::HexStringToRGB(L"1"), RGB(1, 0, 0));
    // A non-hex character anywhere in the counted length gives 0. A length past the end of the
    // text stops at the text's end, and a null pointer gives 0.
    EXPECT_EQ(CDuiObject::HexStringToInt(L"7fZ", 3), 0u);
    EXPECT_EQ(CDuiObject::HexStringToInt(L"7f", 8), 0x7Fu);
    EXPECT_EQ(CDuiObject::HexStringToInt(nullptr, 2), 0u);
}

TEST(DuiObject, KeyCodesParseNamesLettersAndOneModifier)
{
    // Names such as F5, return, tab and esc map to key codes, but only F1 to F12 are named, so
    // "F13" reads just its first letter. Otherwise the first character is the key, "win" is not a
    // modifier, and two modifiers give the same value in either order.
    const struct { const wchar_t* pszText; UINT nKey; UINT nModifier; } cases[] = {
        { L"ctrl + F5", 116, VK_CONTROL },
        { L"Z", 90, 0 },
        { L"9", 57, 0 },
        { L"alt+return", 13, VK_MENU },
        { L"SHIFT+TAB", 9, VK_SHIFT },
        { L"F12", 123, 0 },
        { L"F13", 'F', 0 },
        { L"esc", 27, 0 },
        { L"AB", 'A', 0 },
        { L"CTRL+SHIFT+A", 'A', 0x311 },
        { L"shift + ctrl + F5", 116, 0x311 },
        { L"win+Q", 'Q', 0 },
        { L"#", 0, 0 },
        { L"", 0, 0 },
        { L"CTRL+", 0, VK_CONTROL },
    };
    for (const auto& c : cases) {
        // Both outputs start at 99, so cases that expect 0 prove the parser writes both outputs
        // rather than leaving them unchanged.
        UINT nKey = 99, nModifier = 99;
        CDuiObject::ParseKeyCode(c.pszText, nKey, nModifier);
        EXPECT_EQ(nKey, c.nKey) << CW2A(c.pszText).m_psz;
        EXPECT_EQ(nModifier, c.nModifier) << CW2A(c.pszText).m_psz;
    }
}

TEST(DuiObject, BooleanValuesAreNumbersAboveZeroOrExactlyTrue)
{
    // Any positive number counts as true, and so does the exact lowercase "true". "TRUE", zero,
    // negative numbers and empty text are all false.
    EXPECT_TRUE(CDuiObject::ParseBool(L"1"));
    EXPECT_TRUE(CDuiObject::ParseBool(L"7"));
    EXPECT_TRUE(CDuiObject::ParseBool(L"true"));
    EXPECT_FALSE(CDuiObject::ParseBool(L"TRUE"));
    EXPECT_FALSE(CDuiObject::ParseBool(L"0"));
    EXPECT_FALSE(CDuiObject::ParseBool(L"-1"));
    EXPECT_FALSE(CDuiObject::ParseBool(L""));
}
