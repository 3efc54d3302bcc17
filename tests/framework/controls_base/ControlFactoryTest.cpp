#include "ControlsTestPackage.h"
#include "TestControls.h"
#include "framework/controls/DuiBuiltinControlFactories.h"
#include "framework/skin/DuiXmlDoc.h"
#include "platform/CW2A.h"
#include <memory>
#include <vector>

namespace {

// Application controls made by the test's own factories.
class AppControl : public CControlBase
{
public:
    AppControl(HWND hWnd, CDuiObject* pParent, int nMaker) : CControlBase(hWnd, pParent), m_nMaker(nMaker) {}
    LPCTSTR GetClassName() override { return L"appctrl"; }
    int m_nMaker;
};

int g_nCleanups = 0;

LPCTSTR AppTag()
{
    return L"appctrl";
}

CControlBase* CreateFirst(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, AppTag()) == 0 ? new AppControl(hWnd, pParent, 1) : nullptr;
}

CControlBase* CreateSecond(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, AppTag()) == 0 ? new AppControl(hWnd, pParent, 2) : nullptr;
}

void CountCleanup()
{
    ++g_nCleanups;
}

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
    m_pSystem->AddControlFactory(pFirst);                  // the same record once only
    m_pSystem->AddControlFactory(NewFactory(&CreateSecond, &CountCleanup));
    RecordingParent parent;

    std::unique_ptr<CControlBase> pControl(DuiSystem::CreateControlByName(L"appctrl", nullptr, &parent));
    ASSERT_NE(pControl, nullptr);
    EXPECT_EQ(static_cast<AppControl*>(pControl.get())->m_nMaker, 1) << "the earlier record wins";
    EXPECT_EQ(pControl->GetParent(), &parent);
    EXPECT_STREQ(pControl->GetClassName(), L"appctrl");
    EXPECT_EQ(DuiSystem::CreateControlByName(L"AppCtrl", nullptr, &parent), nullptr) << "tags keep their case";
    EXPECT_EQ(DuiSystem::CreateControlByName(L"", nullptr, &parent), nullptr);

    DuiSystem::Release();
    m_pSystem = nullptr;
    EXPECT_EQ(g_nCleanups, 2) << "each record's clean-up runs once";
}

TEST_F(ControlFactory, UnknownElementsAreLoggedAndLoadingGoesOn)
{
    m_pSystem->AddControlFactory(NewFactory(&CreateFirst));
    DuiXmlDoc doc;
    ASSERT_TRUE(doc.load(L"<body><appctrl name=\"a\"/><nosuchctrl name=\"b\"/><Button/><appctrl name=\"c\"/></body>",
        pugi::parse_default));
    // A container's loading loop: create by element name, load, keep; skip what is unknown.
    CControlBase container(nullptr, nullptr);
    for (DuiXmlRef element = doc.child(L"body").first_child(); element; element = element.next_sibling()) {
        CControlBase* pControl = DuiSystem::CreateControlByName(element.name(), nullptr, &container);
        if (!pControl)
            continue;
        pControl->Load(element);
        container.AddControl(pControl);
    }
    ASSERT_EQ(container.GetControls().size(), 2u);
    EXPECT_EQ(container.GetControls()[0]->GetName(), L"a");
    EXPECT_EQ(container.GetControls()[1]->GetName(), L"c");
    const std::string strLog = ReadLog();
    EXPECT_NE(strLog.find("nosuchctrl"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("Button"), std::string::npos) << strLog;
}
