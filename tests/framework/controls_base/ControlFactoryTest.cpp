/*
 * Tests the control-factory records: the built-in list and its order, adding application records
 * to the system, building a control from a tag through them, and releasing them. Each record pairs
 * a class-name function, a create function that returns null for any tag it does not build, and an
 * optional clean-up. NewFactory makes such records on the heap and hands them to the system. The
 * tests then call DuiSystem::CreateControlByName and use AppControl::m_nMaker to tell which create
 * function built the control.
 */
#include "ControlsTestPackage.h"
#include "TestControls.h"
#include "framework/controls/DuiBuiltinControlFactories.h"
#include "framework/skin/DuiXmlDoc.h"
#include "platform/CW2A.h"
#include <functional>
#include <memory>
#include <vector>

namespace {

// Application controls made by the test's own factories.
class AppControl : public CControlBase
{
public:
    // m_nMaker holds the number of the create function that built the control: 1, 2, 3 or 4.
    AppControl(HWND hWnd, CDuiObject* pParent, int nMaker) : CControlBase(hWnd, pParent), m_nMaker(nMaker) {}
    LPCTSTR GetClassName() override { return L"appctrl"; }
    int m_nMaker;
};

int g_nCleanups = 0;

// Serves as the class-name function of every record made here, including the one that builds
// "otherctrl".
LPCTSTR AppTag()
{
    return L"appctrl";
}

// Returns null for other tags, so the lookup can go on to the next record.
CControlBase* CreateFirst(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, AppTag()) == 0 ? new AppControl(hWnd, pParent, 1) : nullptr;
}

CControlBase* CreateSecond(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, AppTag()) == 0 ? new AppControl(hWnd, pParent, 2) : nullptr;
}

// Builds the application tag only while g_bGateOpen: a record that cannot make its control
// every time.
bool g_bGateOpen = true;

// Builds only while g_bGateOpen is true. A test shuts the gate to make a record fail on a tag it
// built before.
CControlBase* CreateGated(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return (g_bGateOpen && wcscmp(lpszTag, AppTag()) == 0) ? new AppControl(hWnd, pParent, 4) : nullptr;
}

CControlBase* CreateOther(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"otherctrl") == 0 ? new AppControl(hWnd, pParent, 3) : nullptr;
}

// Each clean-up call is counted, so a test can check how many records were cleaned up on release.
void CountCleanup()
{
    ++g_nCleanups;
}

// pfnCleanup defaults to null, which means the record has no clean-up.
DuiControlFactory* NewFactory(DUI_FACTORY_CREATE pfnCreate, DUI_FACTORY_CLEANUP pfnCleanup = nullptr)
{
    auto* pFactory = new DuiControlFactory;
    pFactory->pfnGetClassName = &AppTag;
    pFactory->pfnCreateControl = pfnCreate;
    pFactory->pfnCleanup = pfnCleanup;
    return pFactory;
}

} // namespace

typedef ControlsTest ControlFactory;

TEST_F(ControlFactory, BuiltinFactoriesAreListedInTheirOrder)
{
    const wchar_t* const expected[] = { L"div", L"layout", L"nativewnd", L"button", L"imgbtn", L"chkbtn",
        L"radiobtn", L"hidebtn", L"linkbtn", L"textbtn", L"listctrl", L"gridctrl", L"treectrl", L"area", L"imgstr",
        L"rect", L"animateimg", L"scrollv", L"scrollh", L"selectbox", L"img", L"progress", L"slider", L"tabctrl",
        L"text", L"menuitem", L"edit", L"richedit", L"combobox", L"activex", L"webbrowser", L"flash",
        L"mediaplayer" };
    std::vector<DuiControlFactory*> factories;
    CreateBuiltinControlFactories(factories);
    // The list must have exactly 33 records, one for each expected tag. The test owns the vector
    // and deletes each record itself.
    ASSERT_EQ(factories.size(), 33u);
    for (size_t i = 0; i < factories.size(); ++i) {
        EXPECT_STREQ(factories[i]->pfnGetClassName(), expected[i]) << "record " << i + 1;
        EXPECT_EQ(factories[i]->pfnCleanup, nullptr);
        delete factories[i];
    }
}

TEST_F(ControlFactory, AppendedFactoriesCreateByExactTagAndTheEarlierWins)
{
    g_nCleanups = 0;
    DuiControlFactory* pFirst = NewFactory(&CreateFirst, &CountCleanup);
    m_pSystem->AddControlFactory(pFirst);
    // The same pointer is added a second time. The test expects two clean-ups in all, one for each
    // of the two distinct records, so the repeat does not add it again.
    m_pSystem->AddControlFactory(pFirst);                  // the same record once only
    m_pSystem->AddControlFactory(NewFactory(&CreateSecond, &CountCleanup));
    RecordingParent parent;

    // unique_ptr deletes the built control when the test ends.
    std::unique_ptr<CControlBase> pControl(DuiSystem::CreateControlByName(L"appctrl", nullptr, &parent));
    ASSERT_NE(pControl, nullptr);
    EXPECT_EQ(static_cast<AppControl*>(pControl.get())->m_nMaker, 1) << "the earlier record wins";
    EXPECT_EQ(pControl->GetParent(), &parent);
    EXPECT_STREQ(pControl->GetClassName(), L"appctrl");
    // Lookup is case-sensitive, and an empty tag builds nothing.
    EXPECT_EQ(DuiSystem::CreateControlByName(L"AppCtrl", nullptr, &parent), nullptr) << "tags keep their case";
    EXPECT_EQ(DuiSystem::CreateControlByName(L"", nullptr, &parent), nullptr);

    DuiSystem::Release();
    // Cleared because the system it points to has just been released.
    m_pSystem = nullptr;
    EXPECT_EQ(g_nCleanups, 2) << "each record's clean-up runs once";
}

TEST_F(ControlFactory, UnknownElementsAreLoggedAndLoadingGoesOn)
{
    // A record with no clean-up.
    m_pSystem->AddControlFactory(NewFactory(&CreateFirst));
    DuiXmlDoc doc;
    // "Button" does not match a lower-case built-in tag, so like "nosuchctrl" it is unknown and
    // should be logged.
    ASSERT_TRUE(doc.load(L"<body><appctrl name=\"a\"/><nosuchctrl name=\"b\"/><Button/><appctrl name=\"c\"/></body>",
        pugi::parse_default));
    // A container's loading loop: create by element name, load, keep; skip what is unknown.
    CControlBase container(nullptr, nullptr);
    for (DuiXmlRef element = doc.child(L"body").first_child(); element; element = element.next_sibling()) {
        CControlBase* pControl = DuiSystem::CreateControlByName(element.name(), nullptr, &container);
        // Unknown elements are skipped, not treated as errors, so "c" after them is still loaded.
        if (!pControl)
            continue;
        pControl->Load(element);
        container.AddControl(pControl);
    }
    ASSERT_EQ(container.GetControls().size(), 2u);
    EXPECT_EQ(container.GetControls()[0]->GetName(), L"a");
    EXPECT_EQ(container.GetControls()[1]->GetName(), L"c");
    // Both unknown names must appear in the log. The log text is streamed out when the check
    // fails.
    const std::string strLog = ReadLog();
    EXPECT_NE(strLog.find("nosuchctrl"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("Button"), std::string::npos) << strLog;
}

// Whichever records were asked before, a tag is built by the first record in order that
// builds it: records added later, released, added again, and a record that refuses a tag
// it built before.
TEST_F(ControlFactory, ATagIsBuiltByTheFirstRecordThatBuildsItAsTheListChanges)
{
    // A sentinel outside the 1-4 maker range, meaning "the built-in img control".
    const int kPicture = 100;
    // Maps a result to a number: 0 for no control, the maker for an AppControl, kPicture for the
    // img class, and -1 for anything else.
    auto makerOf = [kPicture](CControlBase* pControl) {
        if (!pControl)
            return 0;
        if (auto* pApp = dynamic_cast<AppControl*>(pControl))
            return pApp->m_nMaker;
        return pControl->IsClass(L"img") ? kPicture : -1;
    };
    DuiSystem& system = *m_pSystem;
    // Each step runs its change, builds its tag, and compares the maker. The list's state carries
    // over from one step to the next.
    const struct {
        const char* pszStep;
        std::function<void()> change;
        const wchar_t* pszTag;
        int nMaker;     // 0: no control
    } steps[] = {
        { "built in", [] {}, L"img", kPicture },
        { "built in, again", [] {}, L"img", kPicture },
        { "no record builds it", [] {}, L"appctrl", 0 },
        { "an added record builds it", [&] { system.AddControlFactory(NewFactory(&CreateFirst)); }, L"appctrl", 1 },
        { "asked again", [] {}, L"appctrl", 1 },
        { "a later record builds it too", [&] { system.AddControlFactory(NewFactory(&CreateSecond)); }, L"appctrl", 1 },
        { "another tag of another record", [&] { system.AddControlFactory(NewFactory(&CreateOther)); }, L"otherctrl",
            3 },
        { "the first tag after the other", [] {}, L"appctrl", 1 },
        { "the built-in tag after them", [] {}, L"img", kPicture },
        { "records released", [&] { system.ReleaseControlFactories(); }, L"appctrl", 0 },
        { "built-in records released", [] {}, L"img", 0 },
        { "added again, the later one first", [&] {
             // After the release, CreateSecond is added ahead of CreateFirst, so the "appctrl"
             // step expects maker 2.
             system.AddControlFactory(NewFactory(&CreateSecond));
             system.AddControlFactory(NewFactory(&CreateFirst));
         }, L"appctrl", 2 },
        { "built-in records registered again", [&] { system.RegisterControlFactories(); }, L"img", kPicture },
        { "released, a record that can fail first", [&] {
             // The release drops the built-in records as well as the added ones. CreateGated then
             // comes first and builds "appctrl" with maker 4 until the gate shuts.
             system.ReleaseControlFactories();
             system.AddControlFactory(NewFactory(&CreateGated));
             system.AddControlFactory(NewFactory(&CreateFirst));
         }, L"appctrl", 4 },
        { "it fails: the next one builds", [] { g_bGateOpen = false; }, L"appctrl", 1 },
        { "it fails again", [] {}, L"appctrl", 1 },
        { "the others' tags unchanged", [] {}, L"otherctrl", 0 },
    };
    // Opened before the steps and again after them, so the table starts with the gate open and no
    // later test finds it shut.
    g_bGateOpen = true;
    RecordingParent parent;
    for (const auto& step : steps) {
        step.change();
        // Only the makers are compared. Each control built here is deleted at the end of its step.
        std::unique_ptr<CControlBase> pControl(DuiSystem::CreateControlByName(step.pszTag, nullptr, &parent));
        EXPECT_EQ(makerOf(pControl.get()), step.nMaker) << step.pszStep;
    }
    g_bGateOpen = true;
}
