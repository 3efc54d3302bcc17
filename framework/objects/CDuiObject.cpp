#include "framework/objects/CDuiObject.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Ids of objects; never wraps, never reused.
UINT g_uObjectCounter = 1000;

std::string ToNarrow(LPCTSTR lpszValue)
{
    if (!lpszValue || !*lpszValue)
        return std::string();
    const int nBytes = ::WideCharToMultiByte(CP_ACP, 0, lpszValue, -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 1)
        return std::string();
    std::string strText(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, lpszValue, -1, &strText[0], nBytes, nullptr, nullptr);
    strText.resize(static_cast<size_t>(nBytes - 1));
    return strText;
}

std::string Trimmed(const std::string& strText)
{
    const size_t nFirst = strText.find_first_not_of(" \t\r\n");
    if (nFirst == std::string::npos)
        return std::string();
    const size_t nLast = strText.find_last_not_of(" \t\r\n");
    return strText.substr(nFirst, nLast - nFirst + 1);
}

int HexDigitValue(WCHAR ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return -1;
}

// One colour component of a hex text; a position past the end of a short text reads 0.
UINT HexPair(LPCTSTR lpszValue, size_t nLength, size_t nPos)
{
    return nPos < nLength ? CDuiObject::HexStringToInt(lpszValue + nPos, 2) : 0;
}

UINT NamedKey(const std::string& strName)
{
    static const struct { const char* pszName; UINT nKey; } keys[] = {
        { "RETURN", 13 }, { "ESC", 27 }, { "BACK", 8 }, { "TAB", 9 }, { "SPACE", 32 },
        { "PRIOR", 33 }, { "NEXT", 34 }, { "END", 35 }, { "HOME", 36 }, { "LEFT", 37 },
        { "UP", 38 }, { "RIGHT", 39 }, { "DOWN", 40 }, { "SELECT", 41 }, { "PRINT", 42 },
        { "INSERT", 45 }, { "DELETE", 46 },
    };
    for (const auto& key : keys) {
        if (strName == key.pszName)
            return key.nKey;
    }
    if (strName.size() >= 2 && strName.size() <= 3 && strName[0] == 'F'
        && strName.find_first_not_of("0123456789", 1) == std::string::npos) {
        const int nNumber = std::atoi(strName.c_str() + 1);
        if (nNumber >= 1 && nNumber <= 12)
            return static_cast<UINT>(111 + nNumber);
    }
    const char ch = strName[0];
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'))
        return static_cast<UINT>(ch);
    return 0;
}

UINT ModifierKey(const std::string& strName)
{
    if (strName == "CTRL")
        return VK_CONTROL;
    if (strName == "ALT")
        return VK_MENU;
    if (strName == "SHIFT")
        return VK_SHIFT;
    return 0;
}

} // namespace

// construction

CDuiObject::CDuiObject()
{
    m_uID = g_uObjectCounter++;
    InitAttributeInfo();
}

CDuiObject::~CDuiObject()
{
    LetGoOfHandler();
}

// overridables

BOOL CDuiObject::IsClass(LPCTSTR /*lpszName*/)
{
    return FALSE;
}

LPCTSTR CDuiObject::GetClassName()
{
    return nullptr;
}

LPCTSTR CDuiObject::GetBaseClassName()
{
    return nullptr;
}

LRESULT CDuiObject::OnMessage(UINT /*uID*/, UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return 0;
}

LRESULT CDuiObject::OnControlUpdate(CRect /*rcUpdate*/, BOOL /*bUpdate*/, CControlBase* /*pControl*/)
{
    return 0;
}

HRESULT CDuiObject::SetAttribute(CString strName, CString strValue, BOOL bLoading)
{
    return SetAttributeUncopied(strName, strValue, bLoading);
}

HRESULT CDuiObject::SetAttributeUncopied(const CString& strName, const CString& strValue, BOOL /*bLoading*/)
{
    if (strName == L"id") {
        m_uID = static_cast<UINT>(_wtoi(strValue));
        return S_FALSE;
    }
    if (strName == L"name") {
        m_strName = strValue;
        return S_FALSE;
    }
    return E_FAIL;
}

BOOL CDuiObject::InitAttributeInfo()
{
    struct BaseAttributes
    {
        AttributeInfoMap map { 10 };
        BaseAttributes()
        {
            map.InitHashTable(17);
            for (LPCTSTR lpszName : { L"id", L"name" }) {
                DuiObjectAttributeInfo info;
                info.strName = lpszName;
                map.SetAt(lpszName, info);
            }
        }
    };
    static const BaseAttributes base;
    m_pAttributeInfo = &base.map;
    return TRUE;
}

BOOL CDuiObject::Load(DuiXmlRef pXmlElem)
{
    // "pos" goes last: the sizes and everything else a position depends on come first.
    // Each text is made once, right into the call.
    DuiXmlRef attrPos;
    for (DuiXmlRef attr = pXmlElem.first_attribute(); attr; attr = attr.next_attribute()) {
        LPCTSTR lpszName = attr.name();
        if (std::wcscmp(lpszName, L"pos") == 0) {
            attrPos = attr;
            continue;
        }
        SetAttribute(CString(lpszName), CString(attr.value()), TRUE);
    }
    if (attrPos && *attrPos.value())
        SetAttribute(CString(L"pos"), CString(attrPos.value()), TRUE);
    OnInit();
    return TRUE;
}

BOOL CDuiObject::OnInit()
{
    return TRUE;
}

void CDuiObject::SetRect(CRect rc)
{
    m_rc = rc;
}

CRect CDuiObject::GetRect()
{
    return m_rc;
}

void CDuiObject::SetRect2(CRect rc)
{
    m_rc2 = rc;
}

CRect CDuiObject::GetRect2()
{
    return m_rc2;
}

// attributes

BOOL CDuiObject::IsThisObject(UINT uID, LPCTSTR lpszName)
{
    if (uID == 0 || !lpszName || !*lpszName)
        return FALSE;
    return (uID == m_uID || m_strName == lpszName) ? TRUE : FALSE;
}

// operations

BOOL CDuiObject::RegisterHandler(CDuiHandler* pDuiHandler)
{
    if (!pDuiHandler)
        return FALSE;
    if (pDuiHandler != m_pDuiHandler)
        LetGoOfHandler();
    m_pDuiHandler = pDuiHandler;
    pDuiHandler->SetDuiObject(this);
    return TRUE;
}

void CDuiObject::DetachHandler(CDuiHandler* pDuiHandler)
{
    if (pDuiHandler && m_pDuiHandler == pDuiHandler)
        LetGoOfHandler();
}

// At the end of a run the framework is gone before the objects a module keeps: the registry
// deleted its handlers then, and there is nothing left to hand this one to.
void CDuiObject::RemoveOwnHandler()
{
    CDuiHandler* pHandler = m_pDuiHandler;
    LetGoOfHandler();
    DuiSystem* pSystem = pHandler ? DuiSystem::Instance() : nullptr;
    if (pSystem)
        pSystem->RemoveDuiHandler(pHandler);
}

// A handler outlives the object it serves when the registry owns it (a popup deletes itself
// with its window): however the object lets go of it (destroyed, another handler in its
// place, detached), it is told once that its object went, so that nothing reaches through
// it later. One that has moved on to another object is left alone.
void CDuiObject::LetGoOfHandler()
{
    CDuiHandler* pHandler = m_pDuiHandler;
    m_pDuiHandler = nullptr;
    if (pHandler && pHandler->GetDuiObject() == this)
        pHandler->SetDuiObject(nullptr);
}

void CDuiObject::ParseDuiString(CString& strString)
{
    DuiSystem::Instance()->ExpandString(strString);
}

BOOL CDuiObject::ParseBool(const CString& strValue)
{
    return (_wtoi(strValue) > 0 || strValue == L"true") ? TRUE : FALSE;
}

void CDuiObject::ParseColor(Gdiplus::Color& clr, LPCTSTR lpszValue, Gdiplus::Color clrDefault)
{
    const std::string strText = ToNarrow(lpszValue);
    if (strText.empty()) {
        clr = clrDefault;
        return;
    }
    if (strText.find(',') == std::string::npos) {
        HexStringToColor(clr, lpszValue);
        return;
    }
    // Up to four parts; whatever follows the third comma is the fourth.
    long parts[4] = { 0, 0, 0, 0 };
    int nParts = 0;
    size_t nStart = 0;
    while (nParts < 4) {
        const size_t nComma = (nParts < 3) ? strText.find(',', nStart) : std::string::npos;
        const std::string strPart = strText.substr(nStart, nComma == std::string::npos ? std::string::npos : nComma - nStart);
        parts[nParts++] = std::strtol(strPart.c_str(), nullptr, 10) & 0xFF;
        if (nComma == std::string::npos)
            break;
        nStart = nComma + 1;
    }
    Gdiplus::ARGB argb = 0;
    if (nParts == 4) {
        argb = (static_cast<Gdiplus::ARGB>(parts[0]) << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
    } else {
        const long nGreen = nParts >= 3 ? parts[1] : 0;
        const long nBlue = nParts >= 3 ? parts[2] : 0;
        argb = 0xFF000000u | (parts[0] << 16) | (nGreen << 8) | nBlue;
    }
    clr = Gdiplus::Color(argb);
}

UINT CDuiObject::HexStringToInt(LPCTSTR lpszValue, int nDigits)
{
    if (!lpszValue)
        return 0;
    UINT nResult = 0;
    for (int i = 0; i < nDigits && lpszValue[i]; ++i) {
        const int nDigit = HexDigitValue(lpszValue[i]);
        if (nDigit < 0)
            return 0;
        nResult = nResult * 16 + static_cast<UINT>(nDigit);
    }
    return nResult;
}

void CDuiObject::HexStringToColor(Gdiplus::Color& clr, LPCTSTR lpszValue)
{
    const size_t nLength = lpszValue ? std::wcslen(lpszValue) : 0;
    const UINT nRed = HexPair(lpszValue, nLength, 0);
    const UINT nGreen = HexPair(lpszValue, nLength, 2);
    const UINT nBlue = HexPair(lpszValue, nLength, 4);
    clr = Gdiplus::Color(static_cast<Gdiplus::ARGB>(0xFF000000u | (nRed << 16) | (nGreen << 8) | nBlue));
}

COLORREF CDuiObject::HexStringToRGB(LPCTSTR lpszValue)
{
    const size_t nLength = lpszValue ? std::wcslen(lpszValue) : 0;
    return RGB(HexPair(lpszValue, nLength, 0), HexPair(lpszValue, nLength, 2), HexPair(lpszValue, nLength, 4));
}

void CDuiObject::ParseKeyCode(LPCTSTR lpszValue, UINT& nKey, UINT& nModifier)
{
    nKey = 0;
    nModifier = 0;
    std::string strText = Trimmed(ToNarrow(lpszValue));
    for (char& ch : strText) {
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    }
    // Every name before the last "+" is a modifier; the key is what follows it, so that
    // "CTRL+SHIFT+A" names the key A with Ctrl and Shift.
    std::string strKey = strText;
    const size_t nLastPlus = strText.rfind('+');
    if (nLastPlus != std::string::npos) {
        BOOL bCtrl = FALSE, bShift = FALSE, bAlt = FALSE;
        size_t nStart = 0;
        while (nStart <= nLastPlus) {
            const size_t nPlus = strText.find('+', nStart);
            const UINT uKey = ModifierKey(Trimmed(strText.substr(nStart, nPlus - nStart)));
            bCtrl |= uKey == VK_CONTROL;
            bShift |= uKey == VK_SHIFT;
            bAlt |= uKey == VK_MENU;
            nStart = nPlus + 1;
        }
        nModifier = MakeKeyModifier(bCtrl, bShift, bAlt);
        strKey = Trimmed(strText.substr(nLastPlus + 1));
    }
    if (!strKey.empty())
        nKey = NamedKey(strKey);
}

UINT CDuiObject::MakeKeyModifier(BOOL bCtrl, BOOL bShift, BOOL bAlt)
{
    const int nHeld = (bCtrl ? 1 : 0) + (bShift ? 1 : 0) + (bAlt ? 1 : 0);
    UINT uModifier = (bCtrl ? VK_CONTROL : 0) | (bShift ? VK_SHIFT : 0) | (bAlt ? VK_MENU : 0);
    // The plain OR cannot tell Ctrl+Shift from Ctrl (0x11 | 0x10 = 0x11): a combination
    // also carries one bit per key held.
    if (nHeld > 1)
        uModifier |= (bCtrl ? 0x100 : 0) | (bShift ? 0x200 : 0) | (bAlt ? 0x400 : 0);
    return uModifier;
}

HRESULT CDuiObject::LoadingResult(BOOL bLoading)
{
    return bLoading ? S_FALSE : S_OK;
}
