#pragma once
// The interface between the program and its two modules, the quote module and the trade
// module. Each module exports plain functions under the decorated names the program looks
// up (module-definition files map the names onto the definitions); the program resolves
// them with GetProcAddress and calls them through the pointer types below. Every object
// that crosses this interface is the program's own and lives in the DLLs the program and
// the modules share (DuiPlatform, DuiKit, one C++ runtime).
// Window-message values cross as WPARAM and LPARAM: they carry pointers (the order record,
// controls, texts), which are 64 bits wide in the x64 build. In the 32-bit build these are
// the 32-bit types the decorated names describe, and the names themselves come from the
// module-definition files, so the export tables stay as they are.
#include "platform/Win32.h"
#include "platform/CStringT.h"

class CWnd;
class DuiSystem;
class IDuiDialogBuilder;
class CDuiHandler;
class CControlBase;
class CDuiPanel;
class CDuiEdit;
namespace QRN { struct _QRN; }
namespace checkconnect { struct _checkConnect; }

namespace zelosystem {

// The product versions the program hands to the quote module once after start-up;
// a module that is not loaded gives an empty text.
struct _systemInfo
{
    CStringW strAppVersion;
    CStringW strQuoteVersion;
    CStringW strTradeVersion;
};

} // namespace zelosystem

// The quote module's exports, in the order the program resolves them.
namespace ZeloDlg {
using SetQRNInfo = int (*)(QRN::_QRN&, checkconnect::_checkConnect&);
using SetDuiSystem = void (*)(DuiSystem*, unsigned int);
using Init = void (*)(CWnd*);
using Finish = void (*)(CWnd*);
using GetView = CWnd* (*)(CWnd*, const wchar_t*, const wchar_t*);
using GetPanelHandler = CDuiHandler* (*)(CControlBase*, const wchar_t*);
using DefWindowProc = int (*)(unsigned int, WPARAM, LPARAM);
using OnTimer = void (*)(unsigned int);
using SetDlgBuilder = void (*)(IDuiDialogBuilder*);
using IsMaxGroupNumber = bool (*)(int);
using SaveLayoutSetting = bool (*)(CDuiPanel*);
using LoadLayoutSetting = bool (*)(CDuiPanel*);
using ControlFUZZYVIew = void (*)(CDuiEdit*, LPARAM, int);
using GetAllStockProfile = void* (*)();
using GetStockMarketType = CStringW (*)(CStringW);
using CreateDialog = int (*)(unsigned int, WPARAM, LPARAM);
using SetSystemInfo = void (*)(zelosystem::_systemInfo);
using SetAppMainWnd = void (*)(CWnd*);
} // namespace ZeloDlg

// The trade module's exports, in the order the program resolves them.
namespace Harbex {
using SetQRNInfo = int (*)(QRN::_QRN&);
using SetDuiSystem = void (*)(DuiSystem*, unsigned int);
using Init = void (*)(CWnd*);
using SetDlgWnd = void (*)(CWnd*);
using Finish = void (*)(CWnd*);
using SetDlgBuilder = void (*)(IDuiDialogBuilder*);
using GetView = CWnd* (*)(CWnd*, const wchar_t*, const wchar_t*);
using GetPanelHandler = CDuiHandler* (*)(CControlBase*, const wchar_t*);
using DefWindowProc = int (*)(unsigned int, WPARAM, LPARAM);
using SetAllStockProfile = void (*)(void*);
using GetCAExpired = int (*)();
using GetDecrypt = CStringW (*)(const wchar_t*);
using GetEncrypt = CStringW (*)(const wchar_t*);
} // namespace Harbex
