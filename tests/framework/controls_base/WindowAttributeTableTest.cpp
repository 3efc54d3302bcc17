// The attributes of a dialog's and of a popup's root element, read through their tables:
// what both share reads the same on either, each keeps its own rows and results, and a
// size is kept as written (the window scales it once when it is made).
#include "ControlsTestPackage.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/windows/CDlgAttributes.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/windows/CWndShadow.h"
#include "platform/CW2A.h"
#include <functional>
#include <vector>

namespace {

// One attribute given, its result, and what a getter of the object then reads.
struct Row
{
    const wchar_t* pszName;
    const wchar_t* pszValue;
    HRESULT hrExpected;
    // An optional getter read after the attribute is set; a null one means only the result code is
    // checked.
    std::function<int()> read;
    int nExpected;
};

// The attributes are read at 144 DPI, one and a half times 96, so any scaling on reading would
// show: a width written as 300 must still read 300.
class WindowAttributeTable : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        DuiInitDpi(144, 144);
    }
    void TearDown() override
    {
        // DPI goes back to 96 so later tests do not run scaled.
        DuiInitDpi(96, 96);
        ControlsTest::TearDown();
    }

    // Each row in turn on the object, while loading.
    template <class T>
    static void Check(const char* pszWho, T& object, const std::vector<Row>& rows)
    {
        // Rows run in order on one object, so each row sees what earlier rows left behind. The
        // "wide" row sets the width to 0, and the later "Width" row fails and leaves it at 0.
        for (const Row& row : rows) {
            // Builds a failure label such as dialog width="300" from the wide strings.
            const std::string strRow = std::string(pszWho) + " " + static_cast<const char*>(CW2A(row.pszName)) + "=\""
                + static_cast<const char*>(CW2A(row.pszValue)) + "\"";
            EXPECT_EQ(object.SetAttribute(row.pszName, row.pszValue, TRUE), row.hrExpected) << strRow;
            if (row.read) {
                EXPECT_EQ(row.read(), row.nExpected) << strRow;
            }
        }
    }

    // The rows both read alike, on an object of either kind.
    template <class T>
    static std::vector<Row> SharedRows(T& object)
    {
        T* p = &object;
        // The rows show that "12px" reads as 12 and a negative height is kept. A non-number width
        // reads 0, and "Width" with a capital fails, so names are matched with case.
        return {
            { L"width", L"300", S_FALSE, [p] { return p->GetWidth(); }, 300 },
            { L"height", L"12px", S_FALSE, [p] { return p->GetHeight(); }, 12 },
            { L"height", L"-20", S_FALSE, [p] { return p->GetHeight(); }, -20 },
            { L"width", L"wide", S_FALSE, [p] { return p->GetWidth(); }, 0 },
            { L"topmost", L"1", S_FALSE, [p] { return p->IsTopMost(); }, TRUE },
            { L"topmost", L"0", S_FALSE, [p] { return p->IsTopMost(); }, FALSE },
            { L"autoclose", L"1", S_FALSE, [p] { return p->IsAutoClose(); }, TRUE },
            { L"img-ecm", L"1", S_OK, nullptr, 0 },
            { L"framesize", L"6", S_FALSE, nullptr, 0 },
            { L"Width", L"10", E_FAIL, [p] { return p->GetWidth(); }, 0 },
            { L"no-such-attribute", L"1", E_FAIL, nullptr, 0 },
        };
    }
};

} // namespace

TEST_F(WindowAttributeTable, DialogReadsTheSharedRowsAndItsOwn)
{
    CWnd window;
    CWndShadow shadow;
    CDlgAttributes dialog(window, shadow);
    EXPECT_FALSE(dialog.IsTopMost()) << "a dialog is not topmost unless it says so";
    EXPECT_FALSE(dialog.IsAutoClose());
    // The shared rows run first; the dialog's own rows then continue on the same object.
    Check("dialog", dialog, SharedRows(dialog));
    // Translucency is held to 0..255, so 300 reads 255 and -4 reads 0. The bkmode and bkalpha
    // names fail on a dialog but are accepted by a popup.
    Check("dialog", dialog,
        {
            { L"translucent", L"300", S_FALSE, [&] { return dialog.GetTranslucent(); }, 255 },
            { L"translucent", L"-4", S_FALSE, [&] { return dialog.GetTranslucent(); }, 0 },
            { L"translucent", L"128", S_FALSE, [&] { return dialog.GetTranslucent(); }, 128 },
            { L"crbk", L"FF8001", S_FALSE, [&] { return static_cast<int>(dialog.GetBkColour()); },
                static_cast<int>(RGB(0xFF, 0x80, 0x01)) },
            { L"crtransparent", L"00FF00", S_FALSE,
                [&] { return static_cast<int>(dialog.GetTransparentColour()); }, static_cast<int>(RGB(0, 255, 0)) },
            { L"appwin", L"1", S_FALSE, [&] { return dialog.IsAppWindow(); }, TRUE },
            { L"wnd-drag", L"0", S_FALSE, [&] { return dialog.IsWindowDrag(); }, FALSE },
            { L"gravity", L"2", S_FALSE, [&] { return dialog.GetGravity(); }, 2 },
            { L"width-lt", L"4", S_FALSE, [&] { return dialog.IsNineGridFrame(); }, TRUE },
            { L"shadow-size", L"5", S_FALSE, [&] { return dialog.GetShadowStyle().IsWanted(); }, TRUE },
            { L"resize", L"", E_FAIL, [&] { return dialog.IsResizable(); }, FALSE },
            { L"resize", L"1", S_FALSE, [&] { return dialog.IsResizable(); }, TRUE },
            { L"bkmode", L"mid", E_FAIL, nullptr, 0 },
            { L"bkalpha", L"0", E_FAIL, nullptr, 0 },
        });
    EXPECT_EQ(dialog.SetAttribute(L"title", L"報價列表", TRUE), S_FALSE);
    EXPECT_EQ(dialog.GetTitle(), L"報價列表");
    EXPECT_EQ(dialog.SetAttribute(L"bkimg", L"skin:IDB_BACK", TRUE), S_FALSE);
    EXPECT_EQ(dialog.GetBkImage(), L"skin:IDB_BACK");
    // The earlier rows left width 0 (from "wide") and height -20, and the size keeps them unscaled
    // even at 144 DPI.
    EXPECT_EQ(dialog.GetSize(), CSize(0, -20)) << "the size stays as written until the window is made";
}

TEST_F(WindowAttributeTable, PopupReadsTheSharedRowsAndItsOwn)
{
    // The popup is made on the heap and deleted at the end of the test.
    CDlgPopup* pPopup = new CDlgPopup;
    CDlgPopup& popup = *pPopup;
    EXPECT_TRUE(popup.IsTopMost()) << "a popup is topmost unless it says otherwise";
    EXPECT_TRUE(popup.IsAutoClose());
    // The shared rows only check framesize's result, so the popup's own framesize row below checks
    // the value it reads.
    EXPECT_EQ(popup.GetFrameSize(), 4);
    Check("popup", popup, SharedRows(popup));
    // On a popup, translucency answers S_OK where a dialog answers S_FALSE, with the same limits.
    // A rejected bkmode of "tiles" leaves the 2 set by "mid", and gravity and crbk fail here.
    Check("popup", popup,
        {
            { L"framesize", L"9", S_FALSE, [&] { return popup.GetFrameSize(); }, 9 },
            { L"translucent", L"300", S_OK, [&] { return static_cast<int>(popup.GetTranslucent()); }, 255 },
            { L"translucent", L"-4", S_OK, [&] { return static_cast<int>(popup.GetTranslucent()); }, 0 },
            { L"bkalpha", L"0", S_OK, [&] { return popup.IsBkAlpha(); }, FALSE },
            { L"bkmode", L"mid", S_FALSE, [&] { return popup.GetBkMode(); }, 2 },
            { L"bkmode", L"tiles", E_FAIL, [&] { return popup.GetBkMode(); }, 2 },
            { L"bkimg", L"", E_FAIL, [&] { return popup.HasBkImage(); }, FALSE },
            { L"width-lt", L"3", S_FALSE, [&] { return static_cast<int>(popup.GetFrameCorners().left); }, 3 },
            { L"height-rb", L"5", S_FALSE, [&] { return static_cast<int>(popup.GetFrameCorners().bottom); }, 5 },
            { L"id", L"77", S_FALSE, [&] { return static_cast<int>(popup.GetID()); }, 77 },
            { L"gravity", L"2", E_FAIL, nullptr, 0 },
            { L"crbk", L"FF0000", E_FAIL, nullptr, 0 },
        });
    delete pPopup;
}
