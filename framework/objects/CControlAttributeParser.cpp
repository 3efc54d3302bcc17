#include "framework/objects/CControlAttributeParser.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/DuiAttributeTable.h"
#include "framework/drawing/DuiDpi.h"

namespace {

LPCTSTR CursorOfName(const CString& strName)
{
    static const struct { LPCTSTR lpszName; LPCTSTR lpszCursor; } cursors[] = {
        { L"arrow", IDC_ARROW }, { L"wait", IDC_WAIT }, { L"cross", IDC_CROSS }, { L"sizewe", IDC_SIZEWE },
        { L"sizens", IDC_SIZENS }, { L"hand", IDC_HAND }, { L"help", IDC_HELP },
    };
    for (const auto& cursor : cursors) {
        if (strName == cursor.lpszName)
            return cursor.lpszCursor;
    }
    return nullptr;
}

} // namespace

HRESULT CControlAttributeParser::Set(CControlBase& control, const CString& strName, const CString& strValue,
    BOOL bLoading)
{
    typedef DuiAttributeTable<CControlBase> Table;
    // Entries whose field lies in the part few controls use, made as the attribute is set.
    auto rareText = [](LPCWSTR lpszName, CString DuiControlRareState::*pField, HRESULT hrResult) -> Table::Entry {
        return { lpszName, [pField, hrResult](CControlBase& control, const CString& strValue, BOOL) {
                    CString strText = strValue;
                    CDuiObject::ParseDuiString(strText);
                    control.RareState().*pField = strText;
                    return hrResult;
                } };
    };
    auto rareNumber = [](LPCWSTR lpszName, int DuiControlRareState::*pField, HRESULT hrResult) -> Table::Entry {
        return { lpszName, [pField, hrResult](CControlBase& control, const CString& strValue, BOOL) {
                    control.RareState().*pField = DuiAttributeIndex::ReadDecimal(strValue.GetString());
                    return hrResult;
                } };
    };
    static const Table table {
        { L"show", &OnShow },
        Table::Flag(L"response", &CControlBase::m_bRresponse),
        Table::Flag(L"tabstop", &CControlBase::m_bTabStop),
        Table::Flag(L"drag", &CControlBase::m_bDragEnable),
        Table::Flag(L"dropfile", &CControlBase::m_bDropFileEnable),
        { L"disable", &OnDisable },
        Table::Method(L"pos", &CControlBase::OnAttributePosChange),
        { L"width", [](CControlBase& control, const CString& strValue, BOOL bLoading) {
             return OnSize(control, strValue, bLoading, TRUE);
         } },
        { L"height", [](CControlBase& control, const CString& strValue, BOOL bLoading) {
             return OnSize(control, strValue, bLoading, FALSE);
         } },
        { L"menupos", &OnMenuPos },
        rareText(L"action", &DuiControlRareState::strAction, S_FALSE),
        rareNumber(L"taskmsg", &DuiControlRareState::nTaskMsg, S_OK),
        Table::Number(L"img-ecm", &CControlBase::m_nImageEcm, S_OK),
        rareText(L"tip", &DuiControlRareState::strTooltip, S_FALSE),
        rareNumber(L"tip-width", &DuiControlRareState::nTipWidth, S_OK),
        { L"shortcut", &OnShortcut },
        { L"cursor", &OnCursor },
        { L"duimsg", &OnDuiMsg },
        rareNumber(L"img-change", &DuiControlRareState::nImgChange, S_FALSE),
        rareText(L"skin1", &DuiControlRareState::strSkin1, S_FALSE),
        rareText(L"skin2", &DuiControlRareState::strSkin2, S_FALSE),
    };
    return table.Set(control, strName, strValue, bLoading);
}

// Through SetControlVisible, so that derived controls (a panel, a native window) react; on
// a control already shown, as SetVisible does it, repaint and keyboard placement included.
HRESULT CControlAttributeParser::OnShow(CControlBase& control, const CString& strValue, BOOL bLoading)
{
    if (bLoading)
        control.SetControlVisible(CDuiObject::ParseBool(strValue));
    else
        control.SetVisible(CDuiObject::ParseBool(strValue));
    return S_OK;
}

// Through SetControlDisable, so that derived controls react; a change on a control already
// shown, as SetDisable makes it.
HRESULT CControlAttributeParser::OnDisable(CControlBase& control, const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    const BOOL bDisable = CDuiObject::ParseBool(strValue);
    if (!bLoading && bDisable != control.GetDisable())
        control.SetDisable(bDisable);
    else
        control.SetControlDisable(bDisable);
    return CDuiObject::LoadingResult(bLoading);
}

// The size is applied at once; a two-item "pos", applied last, then places a control of it.
HRESULT CControlAttributeParser::OnSize(CControlBase& control, const CString& strValue, BOOL bLoading, BOOL bWidth)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    int nSize = _wtoi(strValue);
    DuiDpiScale(nSize);
    CRect rc = control.m_rc;
    if (bWidth) {
        control.m_nWidth = nSize;
        rc.right = rc.left + nSize;
    } else {
        control.m_nHeight = nSize;
        rc.bottom = rc.top + nSize;
    }
    control.SetRect(rc);
    return CDuiObject::LoadingResult(bLoading);
}

// Kept as items: the "menu:" action evaluates them over the control when it opens the menu.
HRESULT CControlAttributeParser::OnMenuPos(CControlBase& control, const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    ParsePosition(strValue, control.RareState().posMenu);
    return CDuiObject::LoadingResult(bLoading);
}

HRESULT CControlAttributeParser::OnShortcut(CControlBase& control, const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    DuiControlRareState& rare = control.RareState();
    CDuiObject::ParseKeyCode(strValue, rare.nShortcutKey, rare.nShortcutFlag);
    return CDuiObject::LoadingResult(bLoading);
}

// A name outside the list keeps the cursor the control had.
HRESULT CControlAttributeParser::OnCursor(CControlBase& control, const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    // System cursors are shared: they are never destroyed.
    if (LPCTSTR lpszCursor = CursorOfName(strValue))
        control.SetControlCursor(::LoadCursorW(nullptr, lpszCursor));
    return CDuiObject::LoadingResult(bLoading);
}

// Each name goes through the overridable GetEventMsgByName; unknown names are passed over.
HRESULT CControlAttributeParser::OnDuiMsg(CControlBase& control, const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    int nStart = 0;
    for (CString strName = strValue.Tokenize(L"|", nStart); nStart >= 0; strName = strValue.Tokenize(L"|", nStart))
        control.GetEventMsgByName(strName);
    return CDuiObject::LoadingResult(bLoading);
}
