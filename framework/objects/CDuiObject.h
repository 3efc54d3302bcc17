#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/DuiObjectAttributeInfo.h"
#include "framework/skin/DuiXmlRef.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CMap.h"
#include "platform/CRect.h"
#include <gdiplus.h>
#include <memory>

class CControlBase;
class CDuiHandler;

// Root of every framework object built from an XML element: id, name, rectangle, the
// attached handler, and the attribute protocol by which an element configures it.
class DUIKIT_API CDuiObject
{
public:
    // construction
    CDuiObject();
    virtual ~CDuiObject();
    CDuiObject(const CDuiObject&) = delete;
    CDuiObject& operator=(const CDuiObject&) = delete;

    // overridables, in the order of the table of virtual functions
    virtual BOOL IsClass(LPCTSTR lpszName);
    virtual LPCTSTR GetClassName();
    virtual LPCTSTR GetBaseClassName();
    virtual LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl);
    virtual HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading);
    virtual BOOL InitAttributeInfo();
    virtual BOOL Load(DuiXmlRef pXmlElem);
    virtual BOOL OnInit();
    virtual void SetRect(CRect rc);
    virtual CRect GetRect();
    virtual void SetRect2(CRect rc);
    virtual CRect GetRect2();

    // attributes
    UINT GetID() const { return m_uID; }
    void SetID(UINT uID) { m_uID = uID; }
    CString GetName() const { return m_strName; }
    void SetName(CString strName) { m_strName = strName; }
    CDuiHandler* GetDuiHandler() const { return m_pDuiHandler; }
    BOOL IsThisObject(UINT uID, LPCTSTR lpszName);

    // operations
    // Takes the handler; one it displaces is told that its object went.
    BOOL RegisterHandler(CDuiHandler* pDuiHandler);
    // Lets go of the handler when it is still the object's own (a short-lived one).
    void DetachHandler(CDuiHandler* pDuiHandler);
    static void ParseDuiString(CString& strString);
    static BOOL ParseBool(const CString& strValue);
    static void ParseColor(Gdiplus::Color& clr, LPCTSTR lpszValue, Gdiplus::Color clrDefault);
    static void HexStringToColor(Gdiplus::Color& clr, LPCTSTR lpszValue);
    static COLORREF HexStringToRGB(LPCTSTR lpszValue);
    static UINT HexStringToInt(LPCTSTR lpszValue, int nDigits);
    static void ParseKeyCode(LPCTSTR lpszValue, UINT& nKey, UINT& nModifier);
    // The modifier of the keys held: the key's own code for one (0x11 Ctrl, 0x10 Shift,
    // 0x12 Alt), and a value of its own for each combination, so that Ctrl+Shift+S is not
    // Ctrl+S.
    static UINT MakeKeyModifier(BOOL bCtrl, BOOL bShift, BOOL bAlt);
    // The result of an attribute that was taken: S_FALSE (1) while loading, S_OK otherwise.
    static HRESULT LoadingResult(BOOL bLoading);

protected:
    // What SetAttribute does, the texts taken by reference. A derived class's SetAttribute
    // asks its base through the base's SetAttributeUncopied, so that a value longer than the
    // string's short buffer ("skin:IDB_CELL") is not copied again at every level.
    HRESULT SetAttributeUncopied(const CString& strName, const CString& strValue, BOOL bLoading);
    // The one way the object lets go of its handler: the handler is told its object went.
    void LetGoOfHandler();
    // Lets go of the handler and gives it to the registry, which deletes it when it lists it.
    void RemoveOwnHandler();

    // state
    UINT m_uID { 0 };
    CString m_strName;
    CRect m_rc;
    // The attributes the object describes. Every object describes the same ones, so they
    // share one table, which lives as long as the framework's module: a dialog of many
    // controls neither builds nor counts references to a table for each.
    typedef CMap<CString, LPCTSTR, DuiObjectAttributeInfo, const DuiObjectAttributeInfo&> AttributeInfoMap;
    const AttributeInfoMap* m_pAttributeInfo { nullptr };
    CDuiHandler* m_pDuiHandler { nullptr };
    CRect m_rc2;
};
