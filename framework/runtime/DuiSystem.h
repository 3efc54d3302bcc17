#pragma once
#include "framework/DuiKitApi.h"
#include "framework/runtime/Singleton.h"
#include "framework/skin/CDuiSkinPackage.h"
#include "framework/skin/DuiFontInfo.h"
#include "framework/objects/DuiControlFactory.h"
#include "framework/objects/DuiFontFace.h"
#include "framework/skin/MemFileInfo.h"
#include "framework/runtime/CTaskRunner.h"
#include "framework/runtime/CDuiActionRunner.h"
#include "framework/runtime/CDuiTrayIcon.h"
#include "framework/runtime/CDuiHandlerRegistry.h"
#include "framework/runtime/CDuiDialogRegistry.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CMap.h"
#include "platform/CSize.h"
#include <functional>
#include <map>
#include <string>
#include <vector>

// Levels of DuiSystem::LogEvent.
#define LOG_LEVEL_DEBUG 1
#define LOG_LEVEL_INFO 2
#define LOG_LEVEL_ERROR 4
#define LOG_LEVEL_CRITICAL 8

class CBitmap;
class CControlBase;
class CDuiActionTask;
class CDlgBase;
class CDuiObject;
class IDuiDialogBuilder;
namespace Gdiplus {
class Image;
}
class CDuiHandler;
class DuiXmlDoc;
class DuiXmlRef;
class IDuiLoadCallback;

// The framework's one process-wide object: the skin package and the tables read from it,
// fonts, strings, configuration, the log, DPI and the registries of dialogs and handlers.
// The work is done by the parts it holds: the skin package (CDuiSkinPackage), the dialog
// and handler registries, the action interpreter (CDuiActionRunner), the task runner, the
// tray icon and the operating-system helpers (CDuiOSInfo); this class keeps them together
// and answers for them.
class DUIKIT_API DuiSystem : public Singleton<DuiSystem>, private IDuiSkinHost
{
public:
    typedef CDuiSkinPackage::CStringTable CStringTable;
    typedef CDuiSkinPackage::CFontTable CFontTable;
    typedef CDuiSkinPackage::CMemFileTable CMemFileTable;

    // construction
    DuiSystem(HINSTANCE hInst, IDuiLoadCallback* pCallback, LANGID wLangID, CString strResourceFile,
        UINT uAppID, UINT nIDTemplate, CString strStyle);
    DuiSystem(CString strVariant, HINSTANCE hInst, IDuiLoadCallback* pCallback, LANGID wLangID,
        CString strResourceFile, UINT uAppID, UINT nIDTemplate, CString strStyle);
    virtual ~DuiSystem();
    // The instance; when none exists, a default one is made, but never while an instance
    // is being released nor after ReleaseForGood (null then) until one is made explicitly.
    static DuiSystem* Instance();
    static void Release();
    // The program's last release: a late call of Instance() finds no framework and makes none.
    static void ReleaseForGood();
    void DeleteAllDialogsAndHandlers();

    // attributes: configuration, strings, images, templates and fonts
    CString GetConfig(CString strName);
    CString GetString(CString strName);
    CString GetSkin(CString strName);
    CString GetXmlFile(CString strName);
    DuiFontInfo* GetFont(CString strName);
    CString GetDefaultFont(CString strFont);
    // The default face's text, made once: it follows the system's version and the language,
    // both fixed for a DuiSystem.
    const DuiFontFace& GetDefaultFontFace() const { return m_faceDefault; }
    void ExpandString(CString& strText);
    CString GetCurrentStyle() const { return m_package.GetCurrentStyle(); }
    CString GetResourceFile() const { return m_package.GetResourceFile(); }
    UINT GetAppID() const { return m_uAppID; }
    int GetDpiAwareType() const { return m_nDpiAwareType; }
    BOOL IsArchiveOpen() const { return m_package.IsArchiveOpen(); }

    // attributes: the parts
    // New code reaches the parts here rather than through forwarders of this class; the
    // forwarders below stay for the modules, which are built against them. The action
    // interpreter (CDuiActionRunner) has only static operations and is reached by its name.
    CDuiSkinPackage& GetSkinPackage() { return m_package; }
    CDuiDialogRegistry& GetDialogRegistry() { return m_dialogs; }
    CDuiHandlerRegistry& GetHandlerRegistry() { return m_handlers; }
    // Any thread: the task thread's queue (CTaskRunner::AddTask takes the queue's reference).
    CTaskRunner& GetTaskRunner() { return m_TaskRunner; }

    // attributes: environment
    CString GetLanguage();
    static CString GetOSName();
    static int GetOSMajorVersion();
    static BOOL CheckOSCondition(CString strCondition);
    static CString GetExePath();
    CString GetRootPath();
    CString GetSkinPath();
    CString GetXmlPath();
    static UINT GetDialogTemplateId();
    static IDuiLoadCallback* GetCallback();
    static CString GetApiFile(CString strName);
    static UINT GetApplicationMessage();
    // A second copy hands its command line to the running copy of the application uAppID
    // and its key; FALSE when the shared block could not be made (nothing is sent).
    static BOOL SendToRunningInstance(UINT uMsg, UINT uAppID, LPARAM lParam, CString strKey, CString strCommand);

    // operations: the skin package
    BOOL LoadResource();
    BOOL LoadResourceXml(CString strStyle, CString strResFile);
    BOOL LoadXmlFile(DuiXmlDoc& xmlDoc, CString strFileName);
    BYTE* LoadZipFile(CString strFile, DWORD& dwSize);
    BOOL GetMemFile(CString strName, MemFileInfo& info);
    void SetMemFile(CString strName, const MemFileInfo& info);
    BOOL LoadFileToBuffer(CString strFile, std::vector<BYTE>& buffer);
    void SetDpiAware(int nType, int nDpiX, int nDpiY);

    // operations: images of the skin package
    BOOL LoadImageFile(CString strFileName, BOOL bUseIcm, Gdiplus::Image*& pImage);
    // An image file's bytes within the bounds of one image and of the package, for a
    // control that splits them itself (see CDuiSkinPackage::LoadImageBytes).
    BOOL LoadImageBytes(const CString& strFileName, std::vector<BYTE>& buffer);
    BOOL LoadBitmapFile(CString strFileName, CBitmap& bitmap, CSize& size);
    BOOL LoadIconFile(CString strFileName, HICON& hIcon);

    // operations: control factories
    // How deep controls may nest in one window: an element below that depth is not built.
    static constexpr int kMaxControlNesting = 256;
    void RegisterControlFactories();
    void AddControlFactory(DuiControlFactory* pFactory);
    // The control of an element below pParentObject, or null (unknown name, or nested
    // deeper than kMaxControlNesting; both logged).
    static CControlBase* CreateControlByName(LPCTSTR lpszName, HWND hWnd, CDuiObject* pParentObject);
    void ReleaseControlFactories();

    // operations: controls of the registered dialogs
    static CControlBase* GetControl(CDuiObject* pDuiObject, UINT uControlID);
    static CControlBase* GetControl(CDuiObject* pDuiObject, CString strControlName);
    static CControlBase* GetControlFromDuiDialog(UINT uControlID);

    // operations: dialogs
    static CDlgBase* CreateDuiDialog(LPCTSTR lpszXmlTemplate, CDuiObject* pParentObject,
        CString strName = CString(), BOOL bModal = TRUE, UINT nIDTemplate = 0, BOOL bAdd = TRUE);
    static int ShowDuiDialog(LPCTSTR lpszXmlTemplate, CDuiObject* pParentObject, CString strName = CString(),
        BOOL bModal = TRUE);
    void AddDuiDialog(CDlgBase* pDuiDialog);
    // Unlists and deletes the dialog (also one that was not listed), and first the handlers
    // registered for it or for its controls: they served it alone.
    void RemoveDuiDialog(CDlgBase* pDuiDialog);
    CDlgBase* CreateNotifyMsgBox(LPCTSTR lpszXmlTemplate, CString strName = CString());
    static void SetDialogBuilder(IDuiDialogBuilder* pDialogBuilder);
    static IDuiDialogBuilder* GetDialogBuilder();
    CDlgBase* GetDuiDialog(int nIndex);
    CDlgBase* GetDuiDialogByName(CString strName);
    CDlgBase* FindDuiDialogByXml(CString strXmlTemplate);
    // Every registered dialog applies the stored window background again.
    void BroadcastToDialogs();

    // operations: handlers
    static BOOL RegisterDuiHandler(CDuiObject* pDuiObject, CDuiHandler* pDuiHandler,
        CString strControlName = CString(), BOOL bInit = TRUE);
    void AddDuiHandler(CDuiHandler* pDuiHandler);
    BOOL RemoveDuiHandler(CDuiHandler* pDuiHandler);
    void CallDuiHandler(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void CallDuiHandlerTimer(UINT uTimerID, CString strTimerName);
    LRESULT SetSkinWindow(int nType, UINT uIDResource, COLORREF clr, CString strImgFile);
    LRESULT GetSkinWindow(int* pnType, UINT* puIDResource, COLORREF* pclr, CString* pstrImgFile);

    // operations: timers of the main dialog
    // User-interface thread only (the thread that made this object): the timers and their
    // ticks belong to it. A call from another thread is refused with a log line (0).
    UINT SetMainTimer(UINT uDelay, CString strTimerName, UINT uTimerFlag);
    void KillMainTimer(UINT uTimerID);
    void KillMainTimerByName(CString strTimerName);

    // operations: the tray icon
    // Shows the program's icon in the tray for the main dialog (WM_USER+4 reaches it); the
    // main dialog keeps the tray-menu handler and name. FALSE without a main dialog or icon.
    BOOL InitTray(CDuiHandler* pDuiHandler = nullptr, CString strIcon = CString(), CString strTip = CString(),
        CString strTrayMenu = CString());

    // operations: COM
    // Initialises COM on the user-interface thread the first time something there needs it
    // (a dialog, a hosted control, a shell call): start-up pays for it only when it is used.
    // Any other thread initialises COM itself; FALSE there, without an instance, and when
    // COM cannot start.
    static BOOL EnsureComInitialised();

    // operations: the task thread
    // On the user-interface thread: gives a task that the task thread handed back to the
    // main dialog as WM_USER+3 (one reference for the dialog); FALSE with no main window.
    // The task thread's own tasks that no main dialog takes run on its hand-over window.
    BOOL PostTaskToUI(DuiKit::IBaseTask* pTask, CTaskRunner* pTaskRunner);
    // The main dialog's side of WM_USER+3: the task and runner that the message names, when
    // PostTaskToUI is handing over exactly that task now; each hand-over is taken once. Null
    // for anything else: a message that names no task on its way carries nothing to run.
    DuiKit::IBaseTask* TakeTaskForUI(WPARAM wParam, LPARAM lParam, CTaskRunner*& pTaskRunner);

    // operations: action strings
    // Any thread: queues the sender's event with its action string; the task thread hands
    // it back to the user-interface thread, where ExecuteAction runs it.
    void AddDuiActionTask(UINT uControlID, UINT uMsg, WPARAM wParam, LPARAM lParam, CString strControlName,
        CString strAction, CDuiObject* pParentObject);
    // Runs a task's action string (CDuiActionRunner); an empty one takes the sender's
    // handler route, or reaches every handler when the sender is gone.
    void ExecuteAction(CDuiActionTask* pTask);
    // The operations behind "run:" and "link:" (CDuiActionRunner).
    BOOL RunCommand(CString strCommand);
    static BOOL OpenLink(CString strUrl);
    static BOOL RunProcess(CString strProgram, CString strParameters, BOOL bAdmin, BOOL bWait);
    static BOOL GetCanonicalPath(CString& strPath);
    typedef CDuiActionRunner::PFN_SHELLEXECUTE PFN_SHELLEXECUTE;
    typedef CDuiActionRunner::PFN_SHELLEXECUTEEX PFN_SHELLEXECUTEEX;
    static void SetShellExecute(PFN_SHELLEXECUTE pfnShellExecute, PFN_SHELLEXECUTEEX pfnShellExecuteEx);

    // operations: the log
    void InitLog();
    static void LogEvent(int nLevel, LPCTSTR lpszFormat, ...);

private:
    void Construct(CString strVariant, HINSTANCE hInst, IDuiLoadCallback* pCallback, LANGID wLangID,
        CString strResourceFile, UINT uAppID, UINT nIDTemplate, CString strStyle);
    void Init();
    void DeleteHandlers();
    void DeleteDialogs();
    bool IsUIThread(LPCTSTR lpszOperation) const;
    BOOL HandTaskToUI(DuiKit::IBaseTask* pTask, CTaskRunner* pTaskRunner);

    // the skin package's questions
    CString GetSkinRoot() override;
    CString GetSkinLanguage() override;
    CString GetSkinDefaultFont(const CString& strFont) override;
    BOOL AcceptsOSCondition(const CString& strCondition) override;
    void OnDpiAwareEntry(int nType, int nDpiX, int nDpiY) override;
    void OnApiEntry(const CString& strName, const CString& strFile) override;
    void OnSkinError(const CString& strMessage) override;

    // state
    CDuiSkinPackage m_package { *this };
    HINSTANCE m_hInst { nullptr };
    UINT m_uAppID { 0 };
    LANGID m_wLangID { 0 };
    DuiFontFace m_faceDefault;
    int m_nDpiAwareType { 0 };
    int m_nForcedDpiX { 0 };
    int m_nForcedDpiY { 0 };
    CDuiHandlerRegistry m_handlers;
    // The tasks on their way to the main dialog (a task may run a modal loop, in which the
    // next one is handed over): the one record of what WM_USER+3 may name.
    struct TaskForUI
    {
        DuiKit::IBaseTask* pTask;
        CTaskRunner* pTaskRunner;
    };
    std::vector<TaskForUI> m_vecTasksForUI;
    CDuiDialogRegistry m_dialogs { m_handlers };
    std::vector<DuiControlFactory*> m_vecControlFactory;   // asked in order; owned
    // The record of m_vecControlFactory that built each tag so far, asked first for that tag.
    std::map<std::wstring, DuiControlFactory*, std::less<>> m_mapFactoryOfTag;
    CDuiTrayIcon m_trayIcon;
    bool m_bComInitialised { false };
    bool m_bComTried { false };
    ULONG_PTR m_gdiplusToken { 0 };
    DWORD m_dwUIThreadId { ::GetCurrentThreadId() };
    CTaskRunner m_TaskRunner { [this](DuiKit::IBaseTask* pTask, CTaskRunner* pTaskRunner) {
        return HandTaskToUI(pTask, pTaskRunner);
    } };
};
