/*
 * Builds the fixture for the main-window tests. SetUp writes a skin folder of XML resource and
 * dialog files, starts the DUI framework over it, loads a quote fixture module and clears that
 * module's records. Tests then open the main window, send it messages through CMessageLedger, and
 * read back what the fixture modules saw through functions those modules export by name. The
 * replaced global new and delete count the deletes of one watched object and never free a region
 * taken above 4 GB, which TearDown gives back whole. RunWhen polls a ready test on a 30 ms thread
 * timer and runs the next step once it holds or 10 seconds pass.
 */
#include "MainWndTestKit.h"
#include "app/CMessageLedger.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "app/controls/AppControlFactories.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/CLogWriter.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"
#include <cstdlib>
#include <new>

namespace {

// Address whose deletes are counted; operator new clears it when malloc hands that address out
// again, so a later block there is not counted.
const void* g_pWatched = nullptr;
std::size_t g_nWatchedSize = 0;     // 0: a delete of any size counts
// Reset to zero by WatchDeletes and read by WatchedDeletes.
int g_nWatchedDeletes = 0;
// One region above 4 GB at a time; VirtualFree gives it back.
void* g_pHigh = nullptr;
size_t g_nHighSize = 0;

// Half-open range check: with a 4096-byte region, g_pHigh + 4095 matches and g_pHigh + 4096 does
// not; with no region held, nothing matches.
bool IsHighMemory(const void* pObject)
{
    const char* pHigh = static_cast<const char*>(g_pHigh);
    return pHigh && pObject >= pHigh && pObject < pHigh + g_nHighSize;
}

// Counts the watched object's deletes; memory above 4 GB is the test's to give back. A block
// the modules (or an inlined library call) took again at the watched address is not seen
// here when it is made; a sized delete of another size is that block, not the watched object.
void ReleaseObject(void* pObject, std::size_t nSize = 0)
{
    // With a watched size of 48, an unsized delete or a sized delete of 48 counts, and a sized
    // delete of 64 at the same address does not.
    if (pObject && pObject == g_pWatched && (nSize == 0 || g_nWatchedSize == 0 || nSize == g_nWatchedSize))
        ++g_nWatchedDeletes;
    // A pointer inside the high region never came from malloc, so free is skipped for it.
    if (!IsHighMemory(pObject))
        std::free(pObject);
}

// Frees the whole region and clears its bounds so IsHighMemory stops matching; with no region held
// it only clears.
void ReleaseHighMemory()
{
    if (g_pHigh)
        ::VirtualFree(g_pHigh, 0, MEM_RELEASE);
    g_pHigh = nullptr;
    g_nHighSize = 0;
}

} // namespace

// The test program's own deletes (the main window's code is linked into it) are counted
// for the watched object; an allocation that reuses its address ends the watch. Memory is
// taken and given back as the library's operators do.
void* operator new(std::size_t nSize)
{
    // A zero-byte request asks malloc for one byte, so new still returns a distinct non-null
    // pointer.
    void* pObject = std::malloc(nSize ? nSize : 1);
    if (!pObject)
        throw std::bad_alloc();
    // A new block at the watched address means the watched object is already gone, so the watch
    // ends here.
    if (pObject == g_pWatched)
        g_pWatched = nullptr;
    return pObject;
}

// An unsized delete passes size 0, which matches any watched size.
void operator delete(void* pObject) noexcept
{
    ReleaseObject(pObject);
}

void operator delete(void* pObject, std::size_t nSize) noexcept
{
    ReleaseObject(pObject, nSize);
}

namespace MainWndTestKit
{
namespace {

// Resource index that StartFramework is given: the cfg entries set the log file, level, file size
// and file count, and each xml entry maps a dialog or view name to a skin file written by SetUp.
const char kResource[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n"
    "<res type=\"cfg\" name=\"logfile\" value=\"mainwnd_skin\\mainwnd.log\"/>\r\n"
    "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\r\n"
    "<res type=\"cfg\" name=\"logFileSize\" value=\"4096\"/>\r\n"
    "<res type=\"cfg\" name=\"logFileNumber\" value=\"2\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_main\" file=\"mainwnd_skin\\dlg_main.xml\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_main_lite\" file=\"mainwnd_skin\\dlg_main_lite.xml\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_news\" file=\"mainwnd_skin\\dlg_news.xml\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_msgbox\" file=\"mainwnd_skin\\dlg_msgbox.xml\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_quotesdetail\" file=\"mainwnd_skin\\dlg_quotesdetail.xml\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_fo_quotesdetail\" file=\"mainwnd_skin\\dlg_fo_quotesdetail.xml\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_holder\" file=\"mainwnd_skin\\dlg_holder.xml\"/>\r\n"
    "<res type=\"xml\" name=\"view_split_other\" file=\"mainwnd_skin\\view_split_other.xml\"/>\r\n"
    "<res type=\"xml\" name=\"view_main_order\" file=\"mainwnd_skin\\view_main_order.xml\"/>\r\n"
    "</root>\r\n";

// Index with only the log file and dlg_main, so RestartWithoutMessageBox leaves every other dialog
// name, dlg_msgbox included, unresolved.
const char kResourceWithoutBox[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n"
    "<res type=\"cfg\" name=\"logfile\" value=\"mainwnd_skin\\mainwnd.log\"/>\r\n"
    "<res type=\"xml\" name=\"dlg_main\" file=\"mainwnd_skin\\dlg_main.xml\"/>\r\n"
    "</root>\r\n";

// The controls the main window's messages name, two module views, text controls for the
// titles and the price, and two anchors: one near the top left, one at the bottom right.
const char kMain[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<dlg title=\"main\" width=\"640\" height=\"420\" crbk=\"F5F7FA\" appwin=\"0\"><body>"
    "<div name=\"layout_full\" pos=\"3,75,-3,-33\"/>"
    "<div name=\"order_bar\" pos=\"3,-170,-3,-33\" show=\"0\"/>"
    "<button name=\"statusbar_btn_order\" title=\"開啟下單\" pos=\"500,-30,600,-4\"/>"
    "<text name=\"title.a\" pos=\"10,4,200,24\"/>"
    "<text name=\"title.b\" pos=\"210,4,400,24\"/>"
    "<text name=\"price\" pos=\"410,4,500,24\"/>"
    "<text name=\"anchor\" title=\"2330\" pos=\"20,40,120,64\"/>"
    "<text name=\"anchor.corner\" title=\"TXF\" pos=\"-120,-28,-20,-4\"/>"
    "<myview name=\"view.a\" type=\"recorder\" param=\"viewA\" pos=\"20,80,120,120\"/>"
    "<myview name=\"view.none\" type=\"none\" pos=\"130,80,230,120\"/>"
    "<myview name=\"view.b\" type=\"recorder\" param=\"viewB\" pos=\"240,80,340,120\"/>"
    "</body></dlg>";

// A split arrangement of one plain view, which replaces whatever "layout_full" held.
const char kSplitOther[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<div title=\"other\"><div name=\"split.other\" pos=\"0,0,-0,-0\"/></div>";

// The order page of the function tabs.
const char kOrderPage[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<div title=\"order\"><div name=\"order.page\" pos=\"0,0,-0,-0\"/></div>";

// A main window without the order bar, the full layout or any view.
const char kMainLite[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<dlg title=\"lite\" width=\"400\" height=\"300\" crbk=\"F5F7FA\" appwin=\"0\"><body>"
    "<text name=\"price\" pos=\"10,4,100,24\"/>"
    "</body></dlg>";

const char kNews[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<dlg name=\"dlg_news\" title=\"news\" width=\"300\" height=\"200\" crbk=\"F5F7FA\" appwin=\"0\"><body>"
    "<myview name=\"view_newsbody\" type=\"recorder\" param=\"news\" pos=\"10,10,-10,-10\"/>"
    "</body></dlg>";

// Title, text and a button row named msgbox.type.0 that holds a single OK button.
const char kMessageBox[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<dlg title=\"box\" width=\"300\" height=\"160\" crbk=\"F5F7FA\" appwin=\"0\"><body>"
    "<text name=\"msgbox.title\" pos=\"10,4,-10,24\"/>"
    "<text name=\"msgbox.text\" pos=\"10,30,-10,80\"/>"
    "<div name=\"msgbox.type.0\" pos=\"0,-40,-0,-0\"><button name=\"button.ok\" title=\"OK\" pos=\"100,5,200,30\"/></div>"
    "</body></dlg>";

// Written to both the stock and the futures quote-detail file names.
const char kQuotesDetail[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<dlg title=\"quote\" width=\"300\" height=\"200\" crbk=\"F5F7FA\" appwin=\"0\"><body>"
    "<text name=\"view_adstkref_stkID\" pos=\"10,10,-10,34\"/>"
    "</body></dlg>";

// A dialog of a module that holds controls the main window is told about.
const char kHolder[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<dlg title=\"holder\" width=\"300\" height=\"120\" crbk=\"F5F7FA\" appwin=\"0\"><body>"
    "<text name=\"holder.title\" pos=\"10,10,-10,30\"/>"
    "<text name=\"holder.price\" title=\"10.00\" pos=\"10,40,-10,60\"/>"
    "<text name=\"holder.anchor\" title=\"2330\" pos=\"10,70,-10,90\"/>"
    "</body></dlg>";

// State of the single pending RunWhen wait; a later RunWhen replaces it.
std::function<bool()> g_fnReady;
std::function<void(bool)> g_fnStep;
DWORD g_dwWaitStart = 0;

void CALLBACK OnPoll(HWND, UINT, UINT_PTR uTimer, DWORD)
{
    const bool bReady = g_fnReady && g_fnReady();
    // Unsigned subtraction keeps the 10-second timeout right across a GetTickCount wrap.
    if (!bReady && ::GetTickCount() - g_dwWaitStart < 10000)
        return;
    ::KillTimer(nullptr, uTimer);
    // The step is moved out and the globals cleared before it runs, so the step can call RunWhen
    // to chain another wait without that wait being wiped afterward.
    auto fnStep = std::move(g_fnStep);
    g_fnReady = nullptr;
    g_fnStep = nullptr;
    if (fnStep)
        fnStep(bReady);
}

// The framework object is not kept here; it is ended through DuiSystem::Release before another is
// started.
void StartFramework(CZeloApp* pApp, LPCWSTR lpszResource)
{
    DuiSystem* pSystem = new DuiSystem(nullptr, pApp, 1028, lpszResource, CZeloApp::AppId, CZeloApp::DialogTemplateId,
        CString());
    DuiSystem::SetDialogBuilder(pApp);
    RegisterAppControlFactories(pSystem);
}

// A null module yields a null function, so each caller can fall back when a fixture module is not
// loaded or lacks the export.
template <class TFunction>
TFunction ModuleFunction(HMODULE hModule, const char* pszName)
{
    return hModule ? reinterpret_cast<TFunction>(::GetProcAddress(hModule, pszName)) : nullptr;
}

std::wstring ModuleText(HMODULE hModule, const char* pszName)
{
    auto pfnText = ModuleFunction<const wchar_t* (*)()>(hModule, pszName);
    // A missing module or export reads as "<no module>", so a test's text comparison fails instead
    // of calling through null.
    return pfnText ? std::wstring(pfnText()) : std::wstring(L"<no module>");
}

// Fixture DLLs are looked for in the test program's own folder.
std::wstring FixtureModule(const wchar_t* pszName)
{
    return TestFiles::ProgramFolder() + pszName;
}

} // namespace

// Returns a committed read-write region above 4 GB, or null when none is found and always null in
// 32-bit builds. Any earlier region is released first, so at most one is held.
void* HighMemory(size_t nSize)
{
    ReleaseHighMemory();
#ifdef _WIN64
    // Top down first; where that stays low, the first free place from 4 GB up.
    void* pMemory = ::VirtualAlloc(nullptr, nSize, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
    // Top-down allocation can still land below 4 GB; such a block is given back and the probe
    // below takes over.
    if (pMemory && reinterpret_cast<ULONG_PTR>(pMemory) <= 0xFFFFFFFFull) {
        ::VirtualFree(pMemory, 0, MEM_RELEASE);
        pMemory = nullptr;
    }
    // Probes fixed addresses from 0x100000000 up in 0x10000000 steps, stopping below 0x10000000000
    // or at the first success.
    for (ULONG_PTR nAddress = 0x100000000ull; !pMemory && nAddress < 0x10000000000ull; nAddress += 0x10000000ull)
        pMemory = ::VirtualAlloc(reinterpret_cast<void*>(nAddress), nSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    // Recording the bounds lets ReleaseObject skip free for pointers inside the region.
    g_pHigh = pMemory;
    g_nHighSize = pMemory ? nSize : 0;
    return pMemory;
#else
    (void)nSize;
    return nullptr;
#endif
}

// A size of 0 makes a delete of any size count; the counter restarts at zero.
void WatchDeletes(const void* pObject, std::size_t nSize)
{
    g_pWatched = pObject;
    g_nWatchedSize = nSize;
    g_nWatchedDeletes = 0;
}

int WatchedDeletes()
{
    return g_nWatchedDeletes;
}

// The timer has no window, so OnPoll runs only while this thread dispatches messages; the step
// receives true when ready and false after the 10-second timeout.
void RunWhen(const std::function<bool()>& fnReady, const std::function<void(bool)>& fnStep)
{
    g_fnReady = fnReady;
    g_fnStep = fnStep;
    g_dwWaitStart = ::GetTickCount();
    ::SetTimer(nullptr, 0, 30, OnPoll);
}

void MainWindowTest::SetUpTestSuite()
{
    // The program's one dialog template is a resource of Kestrava.exe; here it is made.
    CDialogTemplate::Register(CZeloApp::DialogTemplateId, CDialogTemplate());
}

void MainWindowTest::SetUp()
{
    // Drops any framework left over from an earlier test before the skin is rewritten.
    DuiSystem::Release();
    const std::wstring strSkin = TestFiles::MakeScratchFolder(L"mainwnd_skin");
    ::CreateDirectoryW((strSkin + L"xml").c_str(), nullptr);
    TestFiles::WriteFile(strSkin + L"xml\\resource.xml", kResource);
    TestFiles::WriteFile(strSkin + L"dlg_main.xml", kMain);
    TestFiles::WriteFile(strSkin + L"dlg_main_lite.xml", kMainLite);
    TestFiles::WriteFile(strSkin + L"dlg_news.xml", kNews);
    TestFiles::WriteFile(strSkin + L"dlg_msgbox.xml", kMessageBox);
    TestFiles::WriteFile(strSkin + L"dlg_quotesdetail.xml", kQuotesDetail);
    TestFiles::WriteFile(strSkin + L"dlg_fo_quotesdetail.xml", kQuotesDetail);
    // The bare index sits beside the full one for RestartWithoutMessageBox.
    TestFiles::WriteFile(strSkin + L"xml\\resource_bare.xml", kResourceWithoutBox);
    TestFiles::WriteFile(strSkin + L"dlg_holder.xml", kHolder);
    TestFiles::WriteFile(strSkin + L"view_split_other.xml", kSplitOther);
    TestFiles::WriteFile(strSkin + L"view_main_order.xml", kOrderPage);
    m_pApp.reset(new CZeloApp);
    StartFramework(m_pApp.get(), L"mainwnd_skin\\xml\\resource.xml");
    m_pApp->GetModuleHost().SetQuoteFile(FixtureModule(L"MainWndQuote.dll").c_str());
    // A failed load ends SetUp here, so no test runs without the quote fixture.
    ASSERT_TRUE(m_pApp->GetModuleHost().LoadQuoteModule());
    // Each test starts with the fixture module's records empty.
    ResetModules();
    // The request flag is static on CZeloMainDlg, so without this it would carry over from the
    // previous test.
    CZeloMainDlg::SetOrderBarRequested(false);
}

void MainWindowTest::TearDown()
{
    m_pMain = nullptr;
    DuiSystem::Release();
    // The dialog builder is cleared before the app is destroyed, so the framework keeps no pointer
    // to a freed app.
    DuiSystem::SetDialogBuilder(nullptr);
    m_pApp.reset();
    CLogWriter::Release();
    // The next test starts with no watch and no high region.
    WatchDeletes(nullptr);
    ReleaseHighMemory();
}

// Keeps the app and its loaded modules and restarts only the framework on the bare index.
void MainWindowTest::RestartWithoutMessageBox()
{
    m_pMain = nullptr;
    DuiSystem::Release();
    StartFramework(m_pApp.get(), L"mainwnd_skin\\xml\\resource_bare.xml");
}

CZeloMainDlg* MainWindowTest::OpenMainWindow(LPCWSTR lpszTemplate)
{
    auto* pMain = new CZeloMainDlg;
    pMain->SetTemplateName(lpszTemplate);
    // On failure null is returned and m_pMain keeps its previous value.
    if (!pMain->CreateMainWindow())
        return nullptr;
    pMain->ShowWindow(SW_SHOW);
    m_pMain = pMain;
    // EXPECT rather than ASSERT, so the window is still returned and the test goes on after a
    // paint timeout.
    EXPECT_TRUE(DialogTestKit::PumpUntilPainted(pMain->GetSafeHwnd())) << "the main window did not show";
    return pMain;
}

// Loaded only by tests that need it; ResetModules then clears the records of both modules.
void MainWindowTest::LoadTradeModule()
{
    m_pApp->GetModuleHost().SetTradeFile(FixtureModule(L"MainWndTrade.dll").c_str());
    ASSERT_TRUE(m_pApp->GetModuleHost().LoadTradeModule());
    ResetModules();
}

LRESULT MainWindowTest::Send(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return CMessageLedger::Send(MainHwnd(), nMessage, wParam, lParam);
}

// Quote and trade modules both export their call record under the same name, MainWndCalls.
std::wstring MainWindowTest::QuoteCalls() const
{
    return ModuleText(m_pApp->GetModuleHost().GetQuoteModule(), "MainWndCalls");
}

std::wstring MainWindowTest::TradeCalls() const
{
    return ModuleText(m_pApp->GetModuleHost().GetTradeModule(), "MainWndCalls");
}

std::wstring MainWindowTest::ViewMessages() const
{
    return ModuleText(m_pApp->GetModuleHost().GetQuoteModule(), "MainWndViewMessages");
}

// 'T' selects the trade module and any other entry the quote module; -1 means the export is
// missing, which keeps it apart from a count of zero.
int MainWindowTest::OfferCount(wchar_t cEntry, UINT nMessage) const
{
    const HMODULE hModule = cEntry == L'T' ? m_pApp->GetModuleHost().GetTradeModule()
                                           : m_pApp->GetModuleHost().GetQuoteModule();
    auto pfnCount = ModuleFunction<int (*)(wchar_t, unsigned int)>(hModule, "MainWndOfferCount");
    return pfnCount ? pfnCount(cEntry, nMessage) : -1;
}

void MainWindowTest::LastOffer(wchar_t cEntry, UINT nMessage, WPARAM& wParam, LPARAM& lParam) const
{
    const HMODULE hModule = cEntry == L'T' ? m_pApp->GetModuleHost().GetTradeModule()
                                           : m_pApp->GetModuleHost().GetQuoteModule();
    // Zeroed first so both read 0 when the export is missing.
    wParam = 0;
    lParam = 0;
    if (auto pfnLast = ModuleFunction<void (*)(wchar_t, unsigned int, WPARAM*, LPARAM*)>(hModule, "MainWndLastOffer"))
        pfnLast(cEntry, nMessage, &wParam, &lParam);
}

void MainWindowTest::ResetModules()
{
    // A module that is not loaded has a null handle and is skipped by ModuleFunction.
    for (HMODULE hModule : { m_pApp->GetModuleHost().GetQuoteModule(), m_pApp->GetModuleHost().GetTradeModule() }) {
        if (auto pfnReset = ModuleFunction<void (*)()>(hModule, "MainWndReset"))
            pfnReset();
    }
}

void MainWindowTest::ConsumeInQuoteModule(UINT nMessage)
{
    if (auto pfnConsume = ModuleFunction<void (*)(unsigned int)>(m_pApp->GetModuleHost().GetQuoteModule(),
            "MainWndConsume"))
        pfnConsume(nMessage);
}

// Null when the quote module or its export is missing.
void* MainWindowTest::StockProfile() const
{
    auto pfnProfile = ModuleFunction<void* (*)()>(m_pApp->GetModuleHost().GetQuoteModule(), "MainWndStockProfile");
    return pfnProfile ? pfnProfile() : nullptr;
}

// Null when no main window is open or the named control is not a CControlBaseFont.
CControlBaseFont* MainWindowTest::TextControl(LPCWSTR lpszName) const
{
    return m_pMain ? dynamic_cast<CControlBaseFont*>(m_pMain->GetControl(lpszName)) : nullptr;
}

CDlgBase* MainWindowTest::OpenHolder()
{
    DuiSystem::ShowDuiDialog(L"dlg_holder", nullptr, L"holder", FALSE);
    CDlgBase* pHolder = DuiSystem::Instance()->GetDuiDialogByName(L"holder");
    // Waits up to 5 seconds for the dialog to show; the dialog is returned even if that wait times
    // out.
    if (pHolder)
        PumpUntil([pHolder] { return ::IsWindowVisible(pHolder->GetSafeHwnd()) != FALSE; }, 5000);
    return pHolder;
}

bool MainWindowTest::CloseHolder()
{
    CDlgBase* pHolder = DuiSystem::Instance()->GetDuiDialogByName(L"holder");
    if (!pHolder)
        return false;
    pHolder->PostEndDialogCancel();
    // True only if the framework stops listing the dialog by name within 5 seconds after the
    // cancel is posted.
    return PumpUntil([] { return DuiSystem::Instance()->GetDuiDialogByName(L"holder") == nullptr; }, 5000);
}

std::string MainWindowTest::LogText() const
{
    // The log path comes from the log writer, which the cfg entries in the resource index point at
    // mainwnd.log.
    const CString strLog = CLogWriter::GetInstance()->GetLogFile();
    return TestFiles::ReadFile(strLog.GetString());
}
}
