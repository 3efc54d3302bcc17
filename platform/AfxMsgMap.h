#pragma once
// Message maps: each class that handles window messages declares a static table of
// entries (message, command id, handler signature, handler). Dispatch looks for the first
// matching entry from the object's own class through its base classes, so a derived class
// overrides a base's entry by listing the same message. The handler is stored as a
// generic member-function pointer and converted back to its exact type by its signature.
//
//   class CMyWnd : public CWnd { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//       ON_WM_SIZE()                      // void OnSize(UINT nType, int cx, int cy)
//       ON_MESSAGE(WM_USER + 5, OnEnd)    // LRESULT OnEnd(WPARAM, LPARAM)
//   END_MESSAGE_MAP()
#include "platform/Win32.h"

class CCmdTarget;
class CWnd;
class CDC;
class CPoint;

// The generic handler type of a table entry.
typedef void (CCmdTarget::*AfxMsgHandler)();

// The handler signatures that dispatch knows how to call.
enum class AfxSig : unsigned char
{
    End,             // end of a table
    Command,         // void ()                          ON_COMMAND
    Notify,          // void (NMHDR*, LRESULT*)          ON_NOTIFY
    Message,         // LRESULT (WPARAM, LPARAM)         ON_MESSAGE, ON_REGISTERED_MESSAGE
    CtlColorReflect, // HBRUSH (CDC*, UINT)              ON_WM_CTLCOLOR_REFLECT
    v_v,             // void ()
    i_create,        // int (LPCREATESTRUCT)
    b_dc,            // BOOL (CDC*)
    v_u_i_i,         // void (UINT, int, int)
    v_i_i,           // void (int, int)
    v_u_pt,          // void (UINT, CPoint)
    b_u_s_pt,        // BOOL (UINT, short, CPoint)
    v_u_u_u,         // void (UINT, UINT, UINT)
    v_u_l,           // void (UINT, LPARAM)
    v_up,            // void (UINT_PTR)
    b_w_u_u,         // BOOL (CWnd*, UINT, UINT)
    l_pt,            // LRESULT (CPoint)
    v_b_ncc,         // void (BOOL, NCCALCSIZE_PARAMS*)
    b_b,             // BOOL (BOOL)
    v_u_w_b,         // void (UINT, CWnd*, BOOL)
    v_b_dw,          // void (BOOL, DWORD)
    v_w,             // void (CWnd*)
    v_mmi,           // void (MINMAXINFO*)
    v_wp,            // void (WINDOWPOS*)
    v_b_u,           // void (BOOL, UINT)
    v_hdrop,         // void (HDROP)
    hbr_dc_w_u,      // HBRUSH (CDC*, CWnd*, UINT)
    b_w_cds,         // BOOL (CWnd*, COPYDATASTRUCT*)
    v_u_prc,         // void (UINT, LPRECT)
    v_u_psz,         // void (UINT, LPCTSTR)
    hcur_v,          // HCURSOR ()
    i_w_u_u,         // int (CWnd*, UINT, UINT)
    v_w_pt,          // void (CWnd*, CPoint)
};

struct AfxMsgMapEntry
{
    UINT nMessage;               // window message (0 for entries matched otherwise)
    UINT nCode;                  // notification code (ON_NOTIFY)
    UINT nID;                    // command or control id (ON_COMMAND, ON_NOTIFY)
    AfxSig sig;
    const UINT* pnRegisteredMsg; // ON_REGISTERED_MESSAGE: the variable holding the id
    AfxMsgHandler pfn;
};

struct AfxMsgMap
{
    const AfxMsgMap* (*pfnGetBaseMap)();
    const AfxMsgMapEntry* pEntries;
};

// Exact handler types, one per signature; a handler whose parameters differ fails to
// compile in the map instead of being called with the wrong arguments.
typedef void (CCmdTarget::*AfxPmfCommand)();
typedef void (CWnd::*AfxPmfNotify)(NMHDR*, LRESULT*);
typedef LRESULT (CWnd::*AfxPmfMessage)(WPARAM, LPARAM);
typedef HBRUSH (CWnd::*AfxPmfCtlColorReflect)(CDC*, UINT);
typedef void (CWnd::*AfxPmf_v_v)();
typedef int (CWnd::*AfxPmf_i_create)(LPCREATESTRUCT);
typedef BOOL (CWnd::*AfxPmf_b_dc)(CDC*);
typedef void (CWnd::*AfxPmf_v_u_i_i)(UINT, int, int);
typedef void (CWnd::*AfxPmf_v_i_i)(int, int);
typedef void (CWnd::*AfxPmf_v_u_pt)(UINT, CPoint);
typedef BOOL (CWnd::*AfxPmf_b_u_s_pt)(UINT, short, CPoint);
typedef void (CWnd::*AfxPmf_v_u_u_u)(UINT, UINT, UINT);
typedef void (CWnd::*AfxPmf_v_u_l)(UINT, LPARAM);
typedef void (CWnd::*AfxPmf_v_up)(UINT_PTR);
typedef BOOL (CWnd::*AfxPmf_b_w_u_u)(CWnd*, UINT, UINT);
typedef LRESULT (CWnd::*AfxPmf_l_pt)(CPoint);
typedef void (CWnd::*AfxPmf_v_b_ncc)(BOOL, NCCALCSIZE_PARAMS*);
typedef BOOL (CWnd::*AfxPmf_b_b)(BOOL);
typedef void (CWnd::*AfxPmf_v_u_w_b)(UINT, CWnd*, BOOL);
typedef void (CWnd::*AfxPmf_v_b_dw)(BOOL, DWORD);
typedef void (CWnd::*AfxPmf_v_w)(CWnd*);
typedef void (CWnd::*AfxPmf_v_mmi)(MINMAXINFO*);
typedef void (CWnd::*AfxPmf_v_wp)(WINDOWPOS*);
typedef void (CWnd::*AfxPmf_v_b_u)(BOOL, UINT);
typedef void (CWnd::*AfxPmf_v_hdrop)(HDROP);
typedef HBRUSH (CWnd::*AfxPmf_hbr_dc_w_u)(CDC*, CWnd*, UINT);
typedef BOOL (CWnd::*AfxPmf_b_w_cds)(CWnd*, COPYDATASTRUCT*);
typedef void (CWnd::*AfxPmf_v_u_prc)(UINT, LPRECT);
typedef void (CWnd::*AfxPmf_v_u_psz)(UINT, LPCTSTR);
typedef HCURSOR (CWnd::*AfxPmf_hcur_v)();
typedef int (CWnd::*AfxPmf_i_w_u_u)(CWnd*, UINT, UINT);
typedef void (CWnd::*AfxPmf_v_w_pt)(CWnd*, CPoint);

template <typename TPmf>
inline AfxMsgHandler AfxMakeMsgHandler(TPmf pmf)
{
    return reinterpret_cast<AfxMsgHandler>(pmf);
}

template <typename TPmf>
inline TPmf AfxMsgHandlerAs(AfxMsgHandler pfn)
{
    return reinterpret_cast<TPmf>(pfn);
}

// ---- declaring and defining a map ----

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AfxMsgMap* GetThisMessageMap(); \
    const AfxMsgMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AfxMsgMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AfxMsgMap* theClass::GetThisMessageMap() \
    { \
        typedef theClass ThisClass; \
        typedef baseClass TheBaseClass; \
        static const AfxMsgMapEntry s_entries[] = {

#define END_MESSAGE_MAP() \
            { 0, 0, 0, AfxSig::End, nullptr, nullptr } \
        }; \
        static const AfxMsgMap s_map = { &TheBaseClass::GetThisMessageMap, s_entries }; \
        return &s_map; \
    }

// ---- entries ----

#define AFX_MSG_ENTRY(msg, sig, pmfType, memberFxn) \
    { msg, 0, 0, AfxSig::sig, nullptr, AfxMakeMsgHandler(static_cast<pmfType>(&ThisClass::memberFxn)) },

#define ON_MESSAGE(message, memberFxn) AFX_MSG_ENTRY(message, Message, AfxPmfMessage, memberFxn)
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    { 0, 0, 0, AfxSig::Message, &(nMessageVariable), \
      AfxMakeMsgHandler(static_cast<AfxPmfMessage>(&ThisClass::memberFxn)) },
#define ON_COMMAND(id, memberFxn) \
    { WM_COMMAND, 0, static_cast<UINT>(id), AfxSig::Command, nullptr, \
      AfxMakeMsgHandler(static_cast<AfxPmfCommand>(&ThisClass::memberFxn)) },
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    { WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), AfxSig::Notify, nullptr, \
      AfxMakeMsgHandler(static_cast<AfxPmfNotify>(&ThisClass::memberFxn)) },
// The child answers its own WM_CTLCOLOR* that the parent received: HBRUSH CtlColor(CDC*, UINT).
#define ON_WM_CTLCOLOR_REFLECT() AFX_MSG_ENTRY(0, CtlColorReflect, AfxPmfCtlColorReflect, CtlColor)

#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, i_create, AfxPmf_i_create, OnCreate)
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, v_v, AfxPmf_v_v, OnDestroy)
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, v_v, AfxPmf_v_v, OnNcDestroy)
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, v_v, AfxPmf_v_v, OnClose)
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, v_v, AfxPmf_v_v, OnPaint)
#define ON_WM_NCPAINT() AFX_MSG_ENTRY(WM_NCPAINT, v_v, AfxPmf_v_v, OnNcPaint)
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY(WM_MOUSELEAVE, v_v, AfxPmf_v_v, OnMouseLeave)
#define ON_WM_EXITSIZEMOVE() AFX_MSG_ENTRY(WM_EXITSIZEMOVE, v_v, AfxPmf_v_v, OnExitSizeMove)
#define ON_WM_ERASEBKGND() AFX_MSG_ENTRY(WM_ERASEBKGND, b_dc, AfxPmf_b_dc, OnEraseBkgnd)
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, v_u_i_i, AfxPmf_v_u_i_i, OnSize)
#define ON_WM_DISPLAYCHANGE() AFX_MSG_ENTRY(WM_DISPLAYCHANGE, v_u_i_i, AfxPmf_v_u_i_i, OnDisplayChange)
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, v_i_i, AfxPmf_v_i_i, OnMove)
#define ON_WM_MOUSEMOVE() AFX_MSG_ENTRY(WM_MOUSEMOVE, v_u_pt, AfxPmf_v_u_pt, OnMouseMove)
#define ON_WM_MOUSEHOVER() AFX_MSG_ENTRY(WM_MOUSEHOVER, v_u_pt, AfxPmf_v_u_pt, OnMouseHover)
#define ON_WM_LBUTTONDOWN() AFX_MSG_ENTRY(WM_LBUTTONDOWN, v_u_pt, AfxPmf_v_u_pt, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MSG_ENTRY(WM_LBUTTONUP, v_u_pt, AfxPmf_v_u_pt, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MSG_ENTRY(WM_LBUTTONDBLCLK, v_u_pt, AfxPmf_v_u_pt, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MSG_ENTRY(WM_RBUTTONDOWN, v_u_pt, AfxPmf_v_u_pt, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MSG_ENTRY(WM_RBUTTONUP, v_u_pt, AfxPmf_v_u_pt, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MSG_ENTRY(WM_RBUTTONDBLCLK, v_u_pt, AfxPmf_v_u_pt, OnRButtonDblClk)
#define ON_WM_MOUSEWHEEL() AFX_MSG_ENTRY(WM_MOUSEWHEEL, b_u_s_pt, AfxPmf_b_u_s_pt, OnMouseWheel)
#define ON_WM_KEYDOWN() AFX_MSG_ENTRY(WM_KEYDOWN, v_u_u_u, AfxPmf_v_u_u_u, OnKeyDown)
#define ON_WM_KEYUP() AFX_MSG_ENTRY(WM_KEYUP, v_u_u_u, AfxPmf_v_u_u_u, OnKeyUp)
#define ON_WM_CHAR() AFX_MSG_ENTRY(WM_CHAR, v_u_u_u, AfxPmf_v_u_u_u, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_MSG_ENTRY(WM_SYSKEYDOWN, v_u_u_u, AfxPmf_v_u_u_u, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_MSG_ENTRY(WM_SYSKEYUP, v_u_u_u, AfxPmf_v_u_u_u, OnSysKeyUp)
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, v_u_l, AfxPmf_v_u_l, OnSysCommand)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, v_up, AfxPmf_v_up, OnTimer)
#define ON_WM_SETCURSOR() AFX_MSG_ENTRY(WM_SETCURSOR, b_w_u_u, AfxPmf_b_w_u_u, OnSetCursor)
#define ON_WM_NCHITTEST() AFX_MSG_ENTRY(WM_NCHITTEST, l_pt, AfxPmf_l_pt, OnNcHitTest)
#define ON_WM_NCCALCSIZE() AFX_MSG_ENTRY(WM_NCCALCSIZE, v_b_ncc, AfxPmf_v_b_ncc, OnNcCalcSize)
#define ON_WM_NCACTIVATE() AFX_MSG_ENTRY(WM_NCACTIVATE, b_b, AfxPmf_b_b, OnNcActivate)
#define ON_WM_ACTIVATE() AFX_MSG_ENTRY(WM_ACTIVATE, v_u_w_b, AfxPmf_v_u_w_b, OnActivate)
#define ON_WM_ACTIVATEAPP() AFX_MSG_ENTRY(WM_ACTIVATEAPP, v_b_dw, AfxPmf_v_b_dw, OnActivateApp)
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, v_w, AfxPmf_v_w, OnKillFocus)
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, v_w, AfxPmf_v_w, OnSetFocus)
#define ON_WM_CAPTURECHANGED() AFX_MSG_ENTRY(WM_CAPTURECHANGED, v_w, AfxPmf_v_w, OnCaptureChanged)
#define ON_WM_GETMINMAXINFO() AFX_MSG_ENTRY(WM_GETMINMAXINFO, v_mmi, AfxPmf_v_mmi, OnGetMinMaxInfo)
#define ON_WM_WINDOWPOSCHANGING() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGING, v_wp, AfxPmf_v_wp, OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, v_wp, AfxPmf_v_wp, OnWindowPosChanged)
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, v_b_u, AfxPmf_v_b_u, OnShowWindow)
#define ON_WM_DROPFILES() AFX_MSG_ENTRY(WM_DROPFILES, v_hdrop, AfxPmf_v_hdrop, OnDropFiles)
// One entry serves every WM_CTLCOLOR* message; nCtlColor tells which (CTLCOLOR_EDIT...).
#define ON_WM_CTLCOLOR() AFX_MSG_ENTRY(WM_CTLCOLORMSGBOX, hbr_dc_w_u, AfxPmf_hbr_dc_w_u, OnCtlColor)
#define ON_WM_COPYDATA() AFX_MSG_ENTRY(WM_COPYDATA, b_w_cds, AfxPmf_b_w_cds, OnCopyData)
#define ON_WM_SIZING() AFX_MSG_ENTRY(WM_SIZING, v_u_prc, AfxPmf_v_u_prc, OnSizing)
#define ON_WM_SETTINGCHANGE() AFX_MSG_ENTRY(WM_SETTINGCHANGE, v_u_psz, AfxPmf_v_u_psz, OnSettingChange)
#define ON_WM_QUERYDRAGICON() AFX_MSG_ENTRY(WM_QUERYDRAGICON, hcur_v, AfxPmf_hcur_v, OnQueryDragIcon)
#define ON_WM_MOUSEACTIVATE() AFX_MSG_ENTRY(WM_MOUSEACTIVATE, i_w_u_u, AfxPmf_i_w_u_u, OnMouseActivate)
#define ON_WM_CONTEXTMENU() AFX_MSG_ENTRY(WM_CONTEXTMENU, v_w_pt, AfxPmf_v_w_pt, OnContextMenu)
