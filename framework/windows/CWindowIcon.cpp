/*
 * Holds at most one icon and whether it must be destroyed: each load first releases the previous
 * icon, and Release destroys only an icon made from a file, then resets both fields.
 */
#include "framework/windows/CWindowIcon.h"
#include "framework/runtime/DuiSystem.h"

CWindowIcon::~CWindowIcon()
{
    Release();
}

void CWindowIcon::LoadFromSkinValue(const CString& strValue, HINSTANCE hInstance)
{
    Release();
    if (strValue.Find(L'.') >= 0) {
        HICON hIcon = nullptr;
        if (DuiSystem::Instance()->LoadIconFile(strValue, hIcon) && hIcon) {
            m_hIcon = hIcon;
            m_bOwned = TRUE;
        }
    } else if (!strValue.IsEmpty()) {
        m_hIcon = ::LoadIconW(hInstance, MAKEINTRESOURCEW(_wtoi(strValue)));
    }
}

void CWindowIcon::Release()
{
    if (m_hIcon && m_bOwned)
        ::DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    m_bOwned = FALSE;
}
