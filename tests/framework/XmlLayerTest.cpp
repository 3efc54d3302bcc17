/*
 * Checks the DuiXmlDoc and DuiXmlRef layer over pugixml. It covers line ends inside an attribute
 * read from a file and what the parse options do to entities. It also covers walking children,
 * siblings and attributes, how empty handles answer, which inputs fail to parse, and the order in
 * which find_element searches.
 */
#include "framework/skin/DuiXmlDoc.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <string>

TEST(XmlLayer, AttributeWrittenOverTwoLinesKeepsItsLineBreak)
{
    const std::wstring strFolder = TestFiles::MakeScratchFolder(L"fwtest_xml");
    // The attribute holds CR LF and a tab. After loading, CR LF reads as a single LF and the tab
    // stays.
    TestFiles::WriteFile(strFolder + L"a.xml", "<root tip=\"line one\r\nline two\tend\"/>");
    DuiXmlDoc doc;
    ASSERT_EQ(doc.load_file((strFolder + L"a.xml").c_str(), pugi::parse_default).status, pugi::status_ok);
    EXPECT_STREQ(doc.child(L"root").attribute(L"tip").value(), L"line one\nline two\tend");
    // The scratch path ends in a separator, as the joins above show, and the separator is cut off
    // for RemoveTree.
    TestFiles::RemoveTree(strFolder.substr(0, strFolder.size() - 1));
}

TEST(XmlLayer, ArchiveOptionsLeaveEntitiesAsWritten)
{
    DuiXmlDoc minimal;
    // parse_minimal leaves entities unexpanded, so &amp; stays as written. parse_default turns it
    // into &.
    ASSERT_EQ(minimal.load(L"<a v=\"x&amp;y\"/>", pugi::parse_minimal).status, pugi::status_ok);
    EXPECT_STREQ(minimal.child(L"a").attribute(L"v").value(), L"x&amp;y");
    DuiXmlDoc standard;
    ASSERT_EQ(standard.load(L"<a v=\"x&amp;y\"/>", pugi::parse_default).status, pugi::status_ok);
    EXPECT_STREQ(standard.child(L"a").attribute(L"v").value(), L"x&y");
}

TEST(XmlLayer, HandlesWalkElementsAndAttributes)
{
    DuiXmlDoc doc;
    ASSERT_EQ(doc.load(L"<dlg><base/><body><button id=\"1\" name=\"ok\" pos=\"0,0\"/><text/><button/></body></dlg>",
                  pugi::parse_default).status, pugi::status_ok);
    const DuiXmlRef body = doc.child(L"dlg").child(L"body");
    ASSERT_TRUE(body);
    const DuiXmlRef button = body.first_child();
    EXPECT_STREQ(button.value(), L"button");   // an element's value is its name

    std::wstring strNames;
    for (DuiXmlRef attr = button.first_attribute(); attr; attr = attr.next_attribute())
        strNames += std::wstring(attr.name()) + L"=" + attr.value() + L";";
    EXPECT_EQ(strNames, L"id=1;name=ok;pos=0,0;");

    EXPECT_STREQ(button.next_sibling().value(), L"text");
    // Given a name, next_sibling skips the text element and finds the second button. There is no
    // button after that.
    EXPECT_STREQ(button.next_sibling(L"button").value(), L"button");
    EXPECT_FALSE(button.next_sibling(L"button").next_sibling(L"button"));
}

TEST(XmlLayer, EmptyHandlesAnswerEmpty)
{
    const DuiXmlRef empty;
    EXPECT_FALSE(empty);
    EXPECT_STREQ(empty.value(), L"");
    EXPECT_STREQ(empty.name(), L"");
    EXPECT_FALSE(empty.child(L"x"));
    EXPECT_FALSE(empty.attribute(L"x"));
    // Calls chained on an empty handle give empty handles again.
    EXPECT_FALSE(empty.first_attribute().next_attribute());
    DuiXmlDoc doc;
    // Options 0 still parse a bare element.
    ASSERT_EQ(doc.load(L"<a/>", 0).status, pugi::status_ok);
    EXPECT_FALSE(doc.child(L"a").attribute(L"missing"));
    EXPECT_STREQ(doc.child(L"a").attribute(L"missing").value(), L"");
}

TEST(XmlLayer, MalformedTextFailsToParse)
{
    // These fail: a mismatched end tag, an unclosed quote, no text at all, and stray angle
    // brackets.
    for (const wchar_t* pszText : { L"<a><b></a>", L"<a x=\"1></a>", L"", L"<<" }) {
        DuiXmlDoc doc;
        EXPECT_NE(doc.load(pszText, pugi::parse_default).status, pugi::status_ok) << pszText;
    }
    DuiXmlDoc doc;
    EXPECT_NE(doc.load_file(L"no\\such\\file.xml", pugi::parse_default).status, pugi::status_ok);
    // A missing file fails, and so does a null text.
    EXPECT_NE(doc.load(nullptr, 0).status, pugi::status_ok);
}

TEST(XmlLayer, FindElementTakesTheFirstMatchInDocumentOrder)
{
    DuiXmlDoc doc;
    ASSERT_EQ(doc.load(L"<menu><a><menu name=\"x\" v=\"inner\"/></a><menu name=\"x\" v=\"later\"/>"
                       L"<menu name=\"y\"/><b name=\"y\"/></menu>",
                  pugi::parse_default).status, pugi::status_ok);
    const DuiXmlRef root = doc.child(L"menu");
    // A child's descendants come before the child's following siblings.
    EXPECT_STREQ(root.find_element(L"menu", L"name", L"x").attribute(L"v").value(), L"inner");
    // The element name searched for can be anything, not only menu.
    EXPECT_STREQ(root.find_element(L"b", L"name", L"y").value(), L"b");
    EXPECT_FALSE(root.find_element(L"menu", L"name", L"z"));
    // A null wanted value matches no element, and an empty handle finds nothing.
    EXPECT_FALSE(root.find_element(L"menu", L"name", nullptr));
    EXPECT_FALSE(DuiXmlRef().find_element(L"menu", L"name", L"x"));
}
