/*
 * Implements the shared popup test helpers. StartFramework registers the "probe" and "probearea"
 * factories and installs a builder so that every dialog the framework creates is an OwnerDialog,
 * which CreateOwnerDialog relies on when it casts. TestPopup gets its memory from VirtualAlloc
 * and, on deletion, records its address and makes the block inaccessible instead of freeing it.
 * WasDeleted answers from that address list alone, so tests can ask about a popup without touching
 * its memory. LoadPopup writes XML into the package folder and loads it by the package-relative
 * name.
 */
#include "PopupTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>

namespace PopupTestKit
{
namespace {

const wchar_t kOwnerXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"400\" height=\"300\" crbk=\"404040\" wnd-drag=\"0\">"
    L" <body>"
    L"  <probe name=\"opener\" pos=\"20,20,120,60\"/>"
    L"  <probe name=\"peer\" id=\"4242\" pos=\"20,100,120,140\"/>"
    L" </body>"
    L"</dlg>";

// Sizes of the guarded allocations, by address.
std::map<void*, size_t>& GuardedBlocks()
{
    // The static map holds every guarded block for the whole run, since blocks are never released.
    static std::map<void*, size_t> blocks;
    return blocks;
}

LPCTSTR ProbeName()
{
    return L"probe";
}

CControlBase* CreateProbe(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"probe") == 0 ? new ProbeControl(hWnd, pParent) : nullptr;
}

LPCTSTR ProbeAreaName()
{
    return L"probearea";
}

CControlBase* CreateProbeArea(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"probearea") == 0 ? new ProbeArea(hWnd, pParent) : nullptr;
}

class OwnerBuilder : public IDuiDialogBuilder
{
public:
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override
    {
        return new OwnerDialog(nIDTemplate, pParentDialog);
    }
};

OwnerBuilder g_builder;

void AddFactory(DUI_FACTORY_CLASS_NAME pfnName, DUI_FACTORY_CREATE pfnCreate)
{
    DuiControlFactory* pFactory = new DuiControlFactory;
    pFactory->pfnGetClassName = pfnName;
    pFactory->pfnCreateControl = pfnCreate;
    DuiSystem::Instance()->AddControlFactory(pFactory);
}

BOOL CALLBACK CountPopup(HWND hWnd, LPARAM lParam)
{
    // FromHandlePermanent yields an object only for windows MFC has attached, so windows of this
    // thread that are not CDlgPopup objects are skipped. Returning TRUE keeps the enumeration
    // going.
    if (dynamic_cast<CDlgPopup*>(CWnd::FromHandlePermanent(hWnd)))
        ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

} // namespace

// ProbeControl

BOOL ProbeControl::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    // Reports code 2 only for a release inside the control. A release outside is still taken
    // (TRUE) without a message.
    if (m_rc.PtInRect(point))
        SendMessage(2, 0, 0);
    return TRUE;
}

BOOL ProbeControl::OnControlKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nModifiers)
{
    m_keys.push_back(KeyRecord { nChar, nModifiers });
    // Every offer is recorded, and the return value lets a test decide whether the key counts as
    // taken.
    return m_bTakeKeys;
}

BOOL ProbeControl::OnControlScroll(BOOL /*bVertical*/, UINT nFlags, CPoint /*point*/, UINT nLines)
{
    m_scrolls.push_back(std::make_pair(nFlags, nLines));
    return TRUE;
}

BOOL ProbeControl::OnControlTimer()
{
    ++m_nTicks;
    return FALSE;
}

LRESULT ProbeControl::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    m_messages.push_back(MessageRecord { uID, uMsg, wParam });
    // The message is recorded first, then passed to the base so normal handling still runs.
    return CControlBase::OnControlMessage(uID, uMsg, wParam, lParam);
}

BOOL ProbeArea::IsClass(LPCTSTR lpszName)
{
    // Claims class "area" on top of the base's classes; the load test shows such an element ending
    // up among the popup's areas.
    if (lpszName && wcscmp(lpszName, L"area") == 0)
        return TRUE;
    return CControlBase::IsClass(lpszName);
}

// TestPopup

TestPopup::~TestPopup()
{
    // This runs before operator delete protects the block, so the address is recorded while the
    // object is still accessible.
    DeletedPopups().push_back(this);
}

void* TestPopup::operator new(size_t nSize)
{
    void* pBlock = ::VirtualAlloc(nullptr, nSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!pBlock)
        throw std::bad_alloc();
    GuardedBlocks()[pBlock] = nSize;
    return pBlock;
}

void TestPopup::operator delete(void* pObject)
{
    auto it = GuardedBlocks().find(pObject);
    // A pointer this operator did not hand out is left alone.
    if (it == GuardedBlocks().end())
        return;
    DWORD dwOld = 0;
    ::VirtualProtect(pObject, it->second, PAGE_NOACCESS, &dwOld);
}

BOOL TestPopup::OnPopupKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT nFlags)
{
    m_hookKeys.push_back(KeyRecord { nChar, nFlags });
    return FALSE;
}

void TestPopup::DrawWindowEx(CDC& dc, CRect rcClient)
{
    // A fresh canvas is made at the client size on each paint, so it holds only the most recent
    // picture.
    m_pBackground.reset(new DialogTestKit::Canvas(rcClient.Width(), rcClient.Height(), RGB(0, 0, 0)));
    ::BitBlt(m_pBackground->GetDC(), 0, 0, rcClient.Width(), rcClient.Height(), dc.GetSafeHdc(), rcClient.left,
        rcClient.top, SRCCOPY);
}

std::vector<const void*>& DeletedPopups()
{
    static std::vector<const void*> deleted;
    return deleted;
}

bool WasDeleted(const void* pPopup)
{
    const std::vector<const void*>& deleted = DeletedPopups();
    return std::find(deleted.begin(), deleted.end(), pPopup) != deleted.end();
}

// OwnerDialog

BEGIN_MESSAGE_MAP(OwnerDialog, CDlgBase)
    ON_MESSAGE(kCloseMessage, OnPopupClosed)
END_MESSAGE_MAP()

LRESULT OwnerDialog::OnPopupClosed(WPARAM wParam, LPARAM lParam)
{
    m_closes.push_back(CloseRecord { wParam, lParam, CountPopupWindows() });
    return 0;
}

LONG RecordingHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    m_records.push_back(Record { uID, strName, uMsg });
    return 0;
}

// set-up

void StartFramework()
{
    DialogTestKit::StartFramework();
    AddFactory(&ProbeName, &CreateProbe);
    AddFactory(&ProbeAreaName, &CreateProbeArea);
    DuiSystem::SetDialogBuilder(&g_builder);
}

void StopFramework()
{
    // Undoes StartFramework in reverse order, clearing the static builder before the framework
    // stops.
    DuiSystem::SetDialogBuilder(nullptr);
    DialogTestKit::StopFramework();
}

OwnerDialog* CreateOwnerDialog()
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(kOwnerXml, nullptr, L"owner", FALSE, 102, TRUE);
    if (!pDialog)
        return nullptr;
    EXPECT_TRUE(DialogTestKit::BringToFront(pDialog->GetSafeHwnd())) << "the dialog did not come to the front";
    // The cast depends on the builder installed by StartFramework having made this dialog.
    return static_cast<OwnerDialog*>(pDialog);
}

void DestroyOwnerDialog(OwnerDialog* pDialog)
{
    DialogTestKit::RemoveDialog(pDialog);
}

CString WritePopupXml(const std::wstring& strName, const std::string& strXml)
{
    TestFiles::WriteFile(DialogTestKit::PackageFolder() + strName, strXml);
    // The file lands in the package folder on disk, while the returned name is relative to the
    // package. The load tests expect this name back from GetXmlFile.
    return CString((L"dlgtest_pkg\\" + strName).c_str());
}

TestPopup* LoadPopup(const std::wstring& strName, const std::string& strXml)
{
    TestPopup* pPopup = new TestPopup;
    pPopup->LoadXmlFile(WritePopupXml(strName, strXml));
    return pPopup;
}

ProbeControl* ProbeOf(CDlgPopup* pPopup, LPCTSTR lpszName)
{
    return dynamic_cast<ProbeControl*>(pPopup->GetControlByName(lpszName));
}

ProbeControl* ProbeOf(CDlgBase* pDialog, LPCTSTR lpszName)
{
    return dynamic_cast<ProbeControl*>(pDialog->GetControl(CString(lpszName)));
}

COLORREF ScreenPixel(int x, int y)
{
    HDC hScreen = ::GetDC(nullptr);
    const COLORREF cr = ::GetPixel(hScreen, x, y);
    ::ReleaseDC(nullptr, hScreen);
    return cr;
}

int CountPopupWindows()
{
    int nCount = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CountPopup, reinterpret_cast<LPARAM>(&nCount));
    return nCount;
}
}
