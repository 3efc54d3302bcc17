// The pieces of ActiveX hosting on their own: the window wrapper, the site's interfaces, the
// scripting object a page is given, the enumerator and frame, where modules and pages may
// come from, and what the Flash control sets and reads.
#include "ActiveXTestKit.h"
#include "DialogTestKit.h"
#include "framework/rich/CActiveXCtrl.h"
#include "framework/rich/CDuiActiveX.h"
#include "framework/rich/CDuiFlashCtrl.h"
#include "framework/rich/CDuiWebBrowserCtrl.h"
#include "framework/rich/CWindowWnd.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "tests/wke/NavigationCases.h"
#include <gtest/gtest.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <wrl/client.h>
#include <string>
#include <vector>

using namespace ActiveXTestKit;
using Microsoft::WRL::ComPtr;

namespace {

// A wrapper that records what reached it.
class RecordingWnd : public CWindowWnd
{
public:
    // Wraps a window for the tests and records what reaches it. When a base class name is given,
    // the window is made as a superclass of that class.
    explicit RecordingWnd(LPCTSTR lpszSuperClass = nullptr) : m_lpszSuperClass(lpszSuperClass) {}
    // Picks one of two fixed class names by whether a base class was given, so every plain wrapper
    // shares one registered class and every superclassed one shares another.
    LPCTSTR GetWindowClassName() const override { return m_lpszSuperClass ? L"KestravaAxTestButton" : L"KestravaAxTestWrapper"; }
    LPCTSTR GetSuperClassName() const override { return m_lpszSuperClass; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        // Records each message in arrival order before the base handling, so a test can check
        // which message came first.
        m_messages.push_back(uMsg);
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    void OnFinalMessage(HWND hWnd) override
    {
        // Counts the final messages, so a test can tell one from none or two, and keeps the handle
        // each one came with.
        ++m_nFinal;
        m_hFinal = hWnd;
    }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL& bHandled) override
    {
        bHandled = FALSE;   // to the previous procedure, which validates
        return 0;
    }

    // Null for a plain wrapper, otherwise the base window class name the wrapper superclasses.
    LPCTSTR m_lpszSuperClass;
    std::vector<UINT> m_messages;
    int m_nFinal { 0 };
    HWND m_hFinal { nullptr };
};

// Two windows of one class must exist side by side. Destroying one must clear only its wrapper's
// handle and give it exactly one final message with the old handle, leaving the other untouched
// until it is destroyed in turn.
TEST(WindowWrapper, WindowsOfOneClassComeAndGoEachWithOneFinalMessage)
{
    RecordingWnd first, second;
    HWND hFirst = first.Create(nullptr, L"一", WS_POPUP, 0, 0, 0, 40, 40);
    HWND hSecond = second.Create(nullptr, L"二", WS_POPUP, 0, 0, 0, 40, 40);
    ASSERT_NE(hFirst, nullptr);
    ASSERT_NE(hSecond, nullptr) << "the class registered for the first window serves the second";
    EXPECT_EQ(first.GetHWND(), hFirst);
    ASSERT_FALSE(first.m_messages.empty());
    // A top-level window hears WM_GETMINMAXINFO before WM_NCCREATE: that goes to DefWindowProc.
    EXPECT_EQ(first.m_messages.front(), static_cast<UINT>(WM_NCCREATE));

    ::DestroyWindow(hFirst);
    EXPECT_EQ(first.GetHWND(), nullptr);
    EXPECT_EQ(first.m_nFinal, 1);
    EXPECT_EQ(first.m_hFinal, hFirst);
    EXPECT_EQ(second.m_nFinal, 0);
    ::DestroyWindow(hSecond);
    EXPECT_EQ(second.m_nFinal, 1);
}

// A window superclassing BUTTON keeps the button's own text handling. The test expects the
// wrapper's address under the "WndX" property of the window it made.
TEST(WindowWrapper, ASuperclassKeepsItsBaseClassBehaviour)
{
    RecordingWnd button(L"BUTTON");
    HWND hWnd = button.Create(nullptr, L"確定", WS_POPUP | BS_PUSHBUTTON, 0, 0, 0, 80, 30);
    ASSERT_NE(hWnd, nullptr);
    WCHAR szText[16] = {};
    ::GetWindowTextW(hWnd, szText, 16);
    EXPECT_STREQ(szText, L"確定") << "the button's own procedure keeps the text";
    EXPECT_EQ(::GetPropW(hWnd, L"WndX"), static_cast<HANDLE>(&button));
    ::DestroyWindow(hWnd);
    EXPECT_EQ(button.GetHWND(), nullptr);
    EXPECT_EQ(button.m_nFinal, 1);
}

class ActiveXSite : public ActiveXFixture
{
protected:
    // Opens a dialog holding one windowless test control at 20,20,180,120, with any extra
    // attributes appended to the element. Failures are EXPECTs rather than ASSERTs because gtest
    // ASSERT macros only work in functions returning void, so callers must check the returned
    // pointer and the site themselves.
    CDuiActiveX* OpenOne(const std::wstring& strMore = std::wstring())
    {
        Open(TestElement(L"activex", L"ax", L"20,20,180,120", kWindowlessClsid, strMore));
        CDuiActiveX* pAx = FindActiveX(m_pDialog, L"ax");
        EXPECT_NE(pAx, nullptr);
        EXPECT_NE(pAx ? pAx->GetSite() : nullptr, nullptr);
        return pAx;
    }
};

// COM identity rule: each interface the site hands out, asked for IUnknown, must give back the
// same pointer the site itself gave.
TEST_F(ActiveXSite, EveryInterfaceOfTheSiteHasOneIdentity)
{
    CDuiActiveX* pAx = OpenOne();
    ASSERT_TRUE(pAx && pAx->GetSite());
    ComPtr<IUnknown> pIdentity;
    ASSERT_EQ(pAx->GetSite()->QueryInterface(IID_PPV_ARGS(&pIdentity)), S_OK);
    const IID iids[] = { IID_IOleClientSite, IID_IOleInPlaceSiteWindowless, IID_IOleInPlaceSiteEx, IID_IOleInPlaceSite,
        IID_IOleWindow, IID_IOleControlSite, IID_IObjectWithSite, IID_IOleContainer, IID_IDocHostUIHandler };
    for (const IID& iid : iids) {
        ComPtr<IUnknown> pInterface, pBack;
        ASSERT_EQ(pAx->GetSite()->QueryInterface(iid, reinterpret_cast<void**>(pInterface.GetAddressOf())), S_OK);
        ASSERT_EQ(pInterface->QueryInterface(IID_PPV_ARGS(&pBack)), S_OK);
        EXPECT_EQ(pBack.Get(), pIdentity.Get());
    }
    // IDispatch is not among the site's interfaces, and a refused QueryInterface must leave the
    // out pointer null.
    ComPtr<IUnknown> pNone;
    EXPECT_EQ(pAx->GetSite()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pNone.GetAddressOf())), E_NOINTERFACE);
    EXPECT_EQ(pNone.Get(), nullptr);
}

TEST_F(ActiveXSite, TheContainerEnumeratesTheControlOnce)
{
    CDuiActiveX* pAx = OpenOne();
    ASSERT_TRUE(pAx && pAx->GetSite());
    ComPtr<IEnumUnknown> pEnum;
    ASSERT_EQ(pAx->GetSite()->EnumObjects(OLECONTF_EMBEDDINGS, &pEnum), S_OK);
    IUnknown* pObject = nullptr;
    // Preset to a value no answer would give, so the test sees that Next writes the count.
    ULONG nFetched = 9;
    EXPECT_EQ(pEnum->Next(1, &pObject, &nFetched), S_OK);
    EXPECT_EQ(nFetched, 1u);
    ASSERT_NE(pObject, nullptr);
    pObject->Release();
    pObject = nullptr;
    EXPECT_EQ(pEnum->Next(1, &pObject, &nFetched), S_FALSE);
    EXPECT_EQ(nFetched, 0u);
    EXPECT_EQ(pObject, nullptr);
    EXPECT_EQ(pEnum->Reset(), S_OK);
    // A null count pointer is allowed when only one element is asked for.
    EXPECT_EQ(pEnum->Next(1, &pObject, nullptr), S_OK);
    if (pObject)
        pObject->Release();

    // A skip of any length passes the one object, never wraps back before it.
    const struct
    {
        std::vector<ULONG> skips;
        HRESULT hrNext;
    } cases[] = {
        { { 0 }, S_OK },
        { { 1 }, S_FALSE },
        { { 0xFFFFFFFFu }, S_FALSE },
        { { 0x80000000u }, S_FALSE },
        { { 0x7FFFFFFFu, 0x7FFFFFFFu, 2 }, S_FALSE },
    };
    for (const auto& c : cases) {
        // Each case starts from the beginning, so skips from earlier cases do not add up.
        ASSERT_EQ(pEnum->Reset(), S_OK);
        for (ULONG nSkip : c.skips)
            EXPECT_EQ(pEnum->Skip(nSkip), S_OK);
        pObject = nullptr;
        EXPECT_EQ(pEnum->Next(1, &pObject, nullptr), c.hrNext) << "after skipping " << c.skips.front();
        if (pObject)
            pObject->Release();
    }
}

TEST_F(ActiveXSite, ThePagesScriptingObjectKnowsNoNameAndWritesEveryOutParameter)
{
    CDuiActiveX* pAx = OpenOne();
    ASSERT_TRUE(pAx && pAx->GetSite());
    ComPtr<IDispatch> pExternal;
    ASSERT_EQ(pAx->GetSite()->GetExternal(&pExternal), S_OK);
    ASSERT_NE(pExternal.Get(), nullptr);
    const wchar_t* const names[] = { L"ShowDialog", L"RunCommand", L"" };
    for (const wchar_t* pszName : names) {
        LPOLESTR pName = const_cast<LPOLESTR>(pszName);
        // Preset so the test sees each unknown name, the empty one included, written back as
        // DISPID_UNKNOWN.
        DISPID dispid = 12345;
        EXPECT_EQ(pExternal->GetIDsOfNames(IID_NULL, &pName, 1, LOCALE_USER_DEFAULT, &dispid), DISP_E_UNKNOWNNAME);
        EXPECT_EQ(dispid, DISPID_UNKNOWN);
    }
    VARIANT result;
    // The result, the argument-error index and the type-info count are all preset to nonzero
    // values. This lets the test see that a refused call still clears them to VT_EMPTY and 0.
    result.vt = VT_I4;
    result.lVal = 77;
    UINT nArgErr = 99;
    DISPPARAMS none = { nullptr, nullptr, 0, 0 };
    EXPECT_EQ(pExternal->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, &nArgErr),
        DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_EQ(nArgErr, 0u);
    UINT nInfo = 5;
    EXPECT_EQ(pExternal->GetTypeInfoCount(&nInfo), S_OK);
    EXPECT_EQ(nInfo, 0u);
    ComPtr<ITypeInfo> pInfo;
    EXPECT_TRUE(FAILED(pExternal->GetTypeInfo(0, LOCALE_USER_DEFAULT, &pInfo)));
    EXPECT_EQ(pInfo.Get(), nullptr);
}

TEST_F(ActiveXSite, HostInformationAndTheContextMenuFollowTheAttributes)
{
    struct Case
    {
        const wchar_t* pszAttributes;
        HRESULT hrContextMenu;
        bool bScrollBars;
    };
    // An empty attribute list gives the defaults. "0" and "false" both read as off, while "true"
    // and "1" read as on. For ShowContextMenu, S_OK means the host took the menu, so none is
    // shown, and S_FALSE lets the browser show its own.
    const Case cases[] = {
        { L"", S_FALSE, true },
        { L"show-contextmenu=\"0\" show-scroll=\"false\"", S_OK, false },
        { L"show-contextmenu=\"true\" show-scroll=\"1\"", S_FALSE, true },
    };
    for (const Case& c : cases) {
        CDuiActiveX* pAx = OpenOne(c.pszAttributes);
        ASSERT_TRUE(pAx && pAx->GetSite());
        POINT pt = { 0, 0 };
        EXPECT_EQ(pAx->GetSite()->ShowContextMenu(0, &pt, nullptr, nullptr), c.hrContextMenu);
        DOCHOSTUIINFO info {};
        info.cbSize = sizeof(info);
        // Preset to a nonzero value so the test sees GetHostInfo write DOCHOSTUIDBLCLK_DEFAULT.
        info.dwDoubleClick = 3;
        EXPECT_EQ(pAx->GetSite()->GetHostInfo(&info), S_OK);
        EXPECT_TRUE(info.dwFlags & DOCHOSTUIFLAG_NO3DBORDER);
        EXPECT_EQ((info.dwFlags & DOCHOSTUIFLAG_SCROLL_NO) == 0, c.bScrollBars);
        EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
        // Each case opens its own dialog, so the previous one is closed here. CloseDialog nulls
        // m_pDialog, which makes the fixture's own close at teardown a no-op.
        CloseDialog(m_pDialog);
    }
}

TEST_F(ActiveXSite, AFrameAndSiteKeptPastTheirControlReachNoGoneHost)
{
    CDuiActiveX* pAx = OpenOne();
    ASSERT_TRUE(pAx && pAx->GetSite());
    ComPtr<IOleInPlaceSite> pSite;
    ASSERT_EQ(pAx->GetSite()->QueryInterface(IID_PPV_ARGS(&pSite)), S_OK);
    ComPtr<IOleInPlaceFrame> pFrame;
    ComPtr<IOleInPlaceUIWindow> pDoc;
    RECT rcPos {}, rcClip {};
    OLEINPLACEFRAMEINFO info {};
    info.cb = sizeof(info);
    ASSERT_EQ(pSite->GetWindowContext(&pFrame, &pDoc, &rcPos, &rcClip, &info), S_OK);
    // The frame the control is handed is the dialog's window, both in the frame info and through
    // the frame object.
    EXPECT_EQ(info.hwndFrame, Dialog());
    HWND hFrame = nullptr;
    EXPECT_EQ(pFrame->GetWindow(&hFrame), S_OK);
    EXPECT_EQ(hFrame, Dialog());
    EXPECT_EQ(pFrame->RequestBorderSpace(nullptr), INPLACE_E_NOTOOLSPACE);
    // A null frame out-pointer is refused with E_POINTER before anything else is written.
    EXPECT_EQ(pSite->GetWindowContext(nullptr, &pDoc, &rcPos, &rcClip, &info), E_POINTER);

    // The ComPtrs keep the frame and site objects alive past the control. Each call on them must
    // then fail with E_UNEXPECTED and null its out handle, rather than reach the released host.
    pAx->ReleaseControl();
    EXPECT_EQ(pFrame->GetWindow(&hFrame), E_UNEXPECTED);
    EXPECT_EQ(hFrame, nullptr);
    // Preset to a non-null handle so the test sees the failing call clear it.
    HWND hSite = reinterpret_cast<HWND>(1);
    EXPECT_EQ(pSite->GetWindow(&hSite), E_UNEXPECTED);
    EXPECT_EQ(hSite, nullptr);
    EXPECT_EQ(pSite->OnInPlaceActivate(), E_UNEXPECTED);
}

// The web browser goes where the web view goes: the one table of cases, with a few of the
// browser's own addresses, through the control and through its site's BeforeNavigate2.
TEST(ActiveXPolicy, NavigationGoesOnlyToWebAddressesAndTheProgramsFiles)
{
    ActiveXTestKit::StartFramework();
    const std::wstring strFolder = ProgramFolder();
    // Starts from the navigation table shared with the web view and adds browser-only cases. A
    // parent step that leaves the program folder, a res: resource page and a bare relative path
    // are all refused.
    std::vector<NavigationCase> cases = NavigationCases(strFolder);
    cases.push_back({ L"https://www.kestrava.com.tw/news", true });
    cases.push_back({ strFolder + L"..\\outside.html", false });
    cases.push_back({ L"res://ieframe.dll/navcancl.htm", false });
    cases.push_back({ L"help\\index.html", false });
    CDuiWebBrowserCtrl browser(nullptr, nullptr);
    // CreateSite hands back a reference. Once the events interface is held, that creation
    // reference is released, leaving pEvents the only holder.
    CActiveXCtrl* pSite = browser.CreateSite();
    ASSERT_NE(pSite, nullptr);
    ComPtr<IDispatch> pEvents;
    ASSERT_EQ(pSite->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(pEvents.GetAddressOf())), S_OK);
    pSite->Release();
    for (const NavigationCase& c : cases) {
        // Narrows by casting each character, used only to label failure messages.
        const std::string strName(c.url.begin(), c.url.end());
        EXPECT_EQ(CDuiWebBrowserCtrl::IsNavigationAllowed(c.url.c_str()), c.allowed) << strName;
        // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel), last first.
        VARIANT url;
        url.vt = VT_BSTR;
        url.bstrVal = ::SysAllocString(c.url.c_str());
        VARIANT_BOOL bCancel = VARIANT_FALSE;
        VARIANTARG args[7];
        for (VARIANTARG& arg : args)
            ::VariantInit(&arg);
        args[5].vt = VT_BYREF | VT_VARIANT;
        // DISPPARAMS lists arguments in reverse, so URL, the second of seven, sits at 7 - 1 - 1 =
        // 5, and Cancel, the last, sits at 0.
        args[5].pvarVal = &url;
        args[0].vt = VT_BYREF | VT_BOOL;
        args[0].pboolVal = &bCancel;
        DISPPARAMS params = { args, nullptr, 7, 0 };
        EXPECT_EQ(pEvents->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
            nullptr, nullptr, nullptr), S_OK) << strName;
        // The site's BeforeNavigate2 handler must set Cancel exactly for the refused addresses,
        // matching the static check above.
        EXPECT_EQ(bCancel == VARIANT_TRUE, !c.allowed) << strName << ": the site's own refusal";
        ::VariantClear(&url);
    }
    // Released while OLE is still initialised, before StopFramework.
    pEvents.Reset();

    const CString strSkin = DuiSystem::Instance()->GetSkinPath();
    // A file: address with a relative path is taken under the skin folder. An absolute path just
    // loses the scheme, and a web address comes back unchanged.
    EXPECT_EQ(CDuiWebBrowserCtrl::ResolveUrl(L"file://help\\index.html"), strSkin + L"help\\index.html");
    EXPECT_EQ(CDuiWebBrowserCtrl::ResolveUrl(L"file://D:\\pages\\a.html"), CString(L"D:\\pages\\a.html"));
    EXPECT_EQ(CDuiWebBrowserCtrl::ResolveUrl(L"https://www.kestrava.com.tw"), CString(L"https://www.kestrava.com.tw"));
    ActiveXTestKit::StopFramework();
}

TEST(ActiveXPolicy, ModulesLoadOnlyFromUnderTheProgramsFolder)
{
    ActiveXTestKit::StartFramework();
    const std::wstring strFolder = ProgramFolder();
    std::wstring strSibling = strFolder.substr(0, strFolder.size() - 1) + L"evil\\x.dll";
    struct Case
    {
        std::wstring strName;
        std::wstring strResolved;   // empty: refused
    };
    const Case cases[] = {
        { L"KestravaAxTest.dll", strFolder + L"KestravaAxTest.dll" },
        { L"plugins\\ax.dll", strFolder + L"plugins\\ax.dll" },
        { strFolder + L"KestravaAxTest.dll", strFolder + L"KestravaAxTest.dll" },
        { L"plugins\\..\\..\\ax.dll", L"" },
        { L"..\\ax.dll", L"" },
        { strSibling, L"" },
        { L"C:\\windows\\system32\\shell32.dll", L"" },
        { L"\\\\server\\share\\ax.dll", L"" },
        { L"", L"" },
    };
    for (const Case& c : cases) {
        // An empty resolved string means the name was refused. Each name that escapes the folder,
        // whether through parent steps, a sibling, a system path or a UNC share, must give one, as
        // must an empty name.
        EXPECT_EQ(std::wstring(CDuiActiveX::ResolveModulePath(c.strName.c_str()).GetString()), c.strResolved)
            << std::string(c.strName.begin(), c.strName.end());
    }
    ActiveXTestKit::StopFramework();
}

TEST(ActiveXFlash, FlashKeepsLocalSecurityOnAndScriptsToTheirOwnDomain)
{
    typedef HRESULT(STDAPICALLTYPE * GetClassObjectFn)(REFCLSID, REFIID, LPVOID*);
    HMODULE hModule = ::GetModuleHandleW(kModule);
    ASSERT_NE(hModule, nullptr);
    // The test module must already be loaded in the process. Its DllGetClassObject is called
    // directly, without registration.
    auto pfnGetClassObject = reinterpret_cast<GetClassObjectFn>(::GetProcAddress(hModule, "DllGetClassObject"));
    ASSERT_NE(pfnGetClassObject, nullptr);
    AxTestReset();
    for (const bool bTransparent : { false, true }) {
        AxTestReset();
        {
            ComPtr<IClassFactory> pFactory;
            ASSERT_EQ(pfnGetClassObject(CLSID_KestravaAxWindowless, IID_PPV_ARGS(&pFactory)), S_OK);
            ComPtr<IUnknown> pPlayer;
            ASSERT_EQ(pFactory->CreateInstance(nullptr, IID_PPV_ARGS(&pPlayer)), S_OK);
            CDuiFlashCtrl flash(nullptr, nullptr);
            if (bTransparent) {
                // The test expects S_FALSE here. The attribute takes effect only through the later
                // SetControlProperties call, which records WMode before AllowScriptAccess.
                EXPECT_EQ(flash.SetAttribute(L"transparent", L"true", TRUE), S_FALSE);
            }
            flash.SetControlProperties(pPlayer.Get());
        }
        const AxTestStats stats = Stats();
        EXPECT_STREQ(stats.szPlayerCalls,
            bTransparent ? L"WMode=transparent;AllowScriptAccess=sameDomain;" : L"AllowScriptAccess=sameDomain;");
        EXPECT_EQ(stats.nLiveControls, 0);
        EXPECT_EQ(stats.nFactoryRefs, 0);
    }
}

TEST(ActiveXFlash, ThePlayerPathIsReadBoundedAndTerminated)
{
    const wchar_t kKey[] = L"Software\\KestravaAxTest\\FlashPlayerActiveX";
    WCHAR szExe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    const std::wstring strExe = szExe;
    // 700 characters take 1400 bytes, past the 1024 bytes the control reads.
    const std::wstring strLong(700, L'A');   // more than the 1024 bytes read
    struct Case
    {
        const char* pszWhat;
        DWORD dwType;
        std::wstring strValue;
        bool bTerminated;
        bool bValid;
    };
    const Case cases[] = {
        { "no PlayerPath at all", REG_NONE, L"", true, true },
        { "an existing player", REG_SZ, strExe, true, true },
        { "an existing player stored without its terminator", REG_SZ, strExe, false, true },
        { "a missing player", REG_SZ, L"C:\\nowhere\\Flash.ocx", true, false },
        { "a path longer than the buffer", REG_SZ, strLong, false, false },
        { "a number", REG_DWORD, L"", true, false },
    };
    for (const Case& c : cases) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        HKEY hKey = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
        const wchar_t szVersion[] = L"32.0.0.465";
        ::RegSetValueExW(hKey, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(szVersion), sizeof(szVersion));
        if (c.dwType == REG_SZ) {
            // The byte count includes the terminator only when the case asks for one. For example,
            // an executable path of n characters stored without it takes 2n bytes and no trailing
            // null.
            const DWORD cb = static_cast<DWORD>((c.strValue.size() + (c.bTerminated ? 1 : 0)) * sizeof(wchar_t));
            ::RegSetValueExW(hKey, L"PlayerPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.strValue.c_str()), cb);
        } else if (c.dwType == REG_DWORD) {
            const DWORD dwValue = 1;
            ::RegSetValueExW(hKey, L"PlayerPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
        }
        // Only a terminated or unterminated path to an existing file counts as valid, or no
        // PlayerPath at all. A missing file, an over-long value or a number does not.
        EXPECT_EQ(CDuiFlashCtrl::IsPlayerKeyValid(hKey), c.bValid) << c.pszWhat;
        ::RegCloseKey(hKey);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KestravaAxTest");
}

} // namespace
