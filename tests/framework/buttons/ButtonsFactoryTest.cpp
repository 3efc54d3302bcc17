/*
 * Builds one control of each button kind and one edit from dialog XML through DuiSystem's factory,
 * then reads their attributes back through the concrete classes. The XML is parsed into a
 * DuiXmlDoc. Each element's name goes to CreateControlByName with a plain CControlBase as parent.
 * Each control loads from its own element and is added to that container, so GetControl can later
 * find it by its name attribute. The ButtonsTest fixture must already have written the btntest_pkg
 * pictures and resource file, which the "skin" and "image" attributes point to.
 */
#include "ButtonsTestPackage.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/controls/CDuiButton.h"
#include "framework/controls/CDuiCheckButton.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/controls/CDuiRadioButton.h"
#include "framework/controls/CImageButton.h"
#include "framework/controls/CTextButton.h"
#include "platform/CW2A.h"

typedef ButtonsTest ButtonsFactory;

// Each control is made by the factory from its element name and takes its attributes from
// the dialog XML, "pos" last.
TEST_F(ButtonsFactory, DialogXmlBuildsEveryControlOfItsElement)
{
    DuiXmlDoc doc;
    ASSERT_TRUE(doc.load(
        L"<body>"
        L"<button name=\"ok\" pos=\"10,10,90,40\" skin=\"IDB_BTN\" title=\"\x78ba\x5b9a\" img-btn=\"skin:IDB_ICON\"/>"
        L"<imgbtn name=\"arrow\" pos=\"100,10,130,40\" image=\"btntest_pkg\\btn4.png\" maxindex=\"4\"/>"
        L"<chkbtn name=\"remember\" pos=\"10,50,150,70\" image=\"btntest_pkg\\box6.png\" check=\"true\"/>"
        L"<radiobtn name=\"r1\" pos=\"10,80,150,100\" group=\"g\" value=\"1\" check=\"true\"/>"
        L"<textbtn name=\"link\" pos=\"10,110,150,130\" text_type=\"1\" crtext=\"0,0,255\" title=\"\x8aaa\x660e\"/>"
        L"<edit name=\"pwd\" pos=\"10,140,210,170\" password=\"1\" maxchar=\"12\" editauction=\"uint\"/>"
        L"</body>",
        pugi::parse_default));
    // The container has no parent or owner, and is sized 400x300 only so that it can hold the
    // controls for the lookups below.
    CControlBase container(nullptr, nullptr);
    container.SetRect(CRect(0, 0, 400, 300));
    for (DuiXmlRef element = doc.child(L"body").first_child(); element; element = element.next_sibling()) {
        CControlBase* pControl = DuiSystem::CreateControlByName(element.name(), nullptr, &container);
        ASSERT_NE(pControl, nullptr) << CW2A(element.name());
        pControl->Load(element);
        container.AddControl(pControl);
        EXPECT_STREQ(pControl->GetClassName(), element.name()) << "the class name is the element name";
        EXPECT_TRUE(pControl->IsClass(element.name()));
        // Besides its own element name, each of the six controls also answers to "controlfont".
        EXPECT_TRUE(pControl->IsClass(L"controlfont"));
    }
    auto* pOk = dynamic_cast<CDuiButton*>(container.GetControl(CString(L"ok")));
    ASSERT_NE(pOk, nullptr);
    EXPECT_EQ(pOk->GetRect(), CRect(10, 10, 90, 40));
    // The fixture writes btn4.png as four frames 24 px wide and 24 px high. The 96-pixel strip
    // therefore gives a 24x24 size for each state.
    EXPECT_EQ(pOk->GetImageSize(), CSize(24, 24)) << "a strip of four states";
    // icon.png is written as a single 12x12 frame, so the icon size is the whole picture.
    EXPECT_EQ(pOk->GetIconSize(), CSize(12, 12));
    EXPECT_FALSE(pOk->IsClass(L"imgbtn"));

    auto* pArrow = dynamic_cast<CImageButton*>(container.GetControl(CString(L"arrow")));
    ASSERT_NE(pArrow, nullptr);
    EXPECT_TRUE(pArrow->IsClass(L"button"));
    EXPECT_TRUE(pArrow->IsAnimate());
    EXPECT_EQ(pArrow->GetFrameCount(), 8);

    auto* pRemember = dynamic_cast<CDuiCheckButton*>(container.GetControl(CString(L"remember")));
    ASSERT_NE(pRemember, nullptr);
    EXPECT_TRUE(pRemember->GetCheck());
    // box6.png holds six 16-px frames: 96 / 6 = 16 wide, 16 high.
    EXPECT_EQ(pRemember->GetImageSize(), CSize(16, 16)) << "a strip of six states";

    auto* pRadio = dynamic_cast<CDuiRadioButton*>(container.GetControl(CString(L"r1")));
    ASSERT_NE(pRadio, nullptr);
    EXPECT_TRUE(pRadio->GetCheck());
    EXPECT_EQ(pRadio->GetGroupName(), L"g");
    EXPECT_EQ(pRadio->GetValue(), L"1");

    auto* pLink = dynamic_cast<CTextButton*>(container.GetControl(CString(L"link")));
    ASSERT_NE(pLink, nullptr);
    EXPECT_TRUE(pLink->IsTextType());
    // The "0,0,255" text colour becomes the GDI+ ARGB value 0xFF0000FF: alpha FF, red 00, green
    // 00, blue FF.
    EXPECT_EQ(pLink->GetStateColor(0).GetValue(), 0xFF0000FF);

    auto* pPwd = dynamic_cast<CDuiEdit*>(container.GetControl(CString(L"pwd")));
    ASSERT_NE(pPwd, nullptr);
    EXPECT_TRUE(pPwd->IsPassword());
    EXPECT_EQ(pPwd->GetMaxChar(), 12);
    EXPECT_EQ(pPwd->GetInputType(), L"uint");
    // Against pos (10,140,210,170), the text area is inset by 6 on the left, 4 at the top, 3 on
    // the right and 4 at the bottom.
    EXPECT_EQ(pPwd->GetTextRect(), CRect(16, 144, 207, 166));
}
