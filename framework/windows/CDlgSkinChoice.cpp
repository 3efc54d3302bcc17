/*
 * Carries a skin chooser's picks to the dialog and applies them. A pick is copied into
 * m_lstChoices and its address is sent as lParam. OnSkinPicture acts only on an address still in
 * that list, so a value from elsewhere is never dereferenced. A wanted file is counted by
 * PostFileWanted and spent by TakeFileWanted before ChooseFile opens the file dialog. ApplyColour
 * and ApplyFile set this dialog's background, store the choice with DuiSystem and broadcast it.
 */
#include "framework/windows/CDlgSkinChoice.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"
#include <commdlg.h>

namespace {

const UINT kSkinPictureChosen = 1001;
const UINT kSkinFileWanted = 1002;
const INT32 kKindPicture = 0;
const INT32 kKindColour = 1;
// Kinds passed to SetSkinWindow: a colour is stored with an empty path, a file with colour 0.
const int kStoredColour = 1;
const int kStoredFile = 2;

// The file dialog's library is loaded only when a file is asked for: importing it would load
// comdlg32, and through it the print spooler, into every process at start.
BOOL AskOpenFileName(OPENFILENAMEW& ofn)
{
    typedef BOOL(WINAPI* PFN_GETOPENFILENAMEW)(LPOPENFILENAMEW);
    // Loaded for this call only, and freed once GetOpenFileNameW has returned.
    HMODULE hLibrary = ::LoadLibraryW(L"comdlg32.dll");
    if (!hLibrary)
        return FALSE;
    auto pfnGetOpenFileName = reinterpret_cast<PFN_GETOPENFILENAMEW>(::GetProcAddress(hLibrary, "GetOpenFileNameW"));
    const BOOL bChosen = pfnGetOpenFileName ? pfnGetOpenFileName(&ofn) : FALSE;
    ::FreeLibrary(hLibrary);
    return bChosen;
}

} // namespace

void CDlgSkinChoice::SendChoice(UINT uMessage, const SkinPicture& picture)
{
    const HWND hWnd = m_dialog.GetSafeHwnd();
    if (!::IsWindow(hWnd))
        return;
    m_lstChoices.push_back(picture);
    const LPARAM lParam = reinterpret_cast<LPARAM>(&m_lstChoices.back());
    // The dialog may be gone when the send returns: nothing of it is touched afterwards.
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    ::SendMessageW(hWnd, uMessage, kSkinPictureChosen, lParam);
    // Forgets the record if the dialog's handler did not take it; when the handler did, the search
    // simply finds nothing.
    if (*alive)
        TakeChoice(lParam, nullptr);
}

BOOL CDlgSkinChoice::PostFileWanted(UINT uMessage, LPARAM lParam)
{
    // Counted before the post and taken back if posting fails, so the count matches the 1002
    // messages actually queued.
    ++m_nFilesWanted;
    if (m_dialog.PostMessage(uMessage, kSkinFileWanted, lParam))
        return TRUE;
    --m_nFilesWanted;
    return FALSE;
}

bool CDlgSkinChoice::TakeFileWanted()
{
    if (m_nFilesWanted <= 0)
        return false;
    --m_nFilesWanted;
    return true;
}

bool CDlgSkinChoice::TakeChoice(LPARAM lParam, SkinPicture* pPicture)
{
    // Compared as addresses: what lParam points to is read only once it is found here.
    for (auto it = m_lstChoices.begin(); it != m_lstChoices.end(); ++it) {
        if (reinterpret_cast<LPARAM>(&*it) == lParam) {
            if (pPicture)
                *pPicture = *it;
            m_lstChoices.erase(it);
            return true;
        }
    }
    return false;
}

void CDlgSkinChoice::OnSkinPicture(UINT uCode, LPARAM lParam)
{
    if (uCode == kSkinPictureChosen) {
        SkinPicture picture {};
        if (!TakeChoice(lParam, &picture))
            return;
        if (picture.nKind == kKindColour) {
            // The chooser gives 0x00RRGGBB, while RGB builds a COLORREF laid out as 0x00BBGGRR:
            // 0x00FF8000 becomes RGB(255, 128, 0).
            const DWORD dwColour = static_cast<DWORD>(picture.nColour);
            ApplyColour(RGB((dwColour >> 16) & 0xFF, (dwColour >> 8) & 0xFF, dwColour & 0xFF));
        } else if (picture.nKind == kKindPicture) {
            CString strName;
            // Index 3, for example, looks up the skin named SKIN_PIC_3.
            strName.Format(L"SKIN_PIC_%d", picture.nIndex);
            ApplyFile(DuiSystem::Instance()->GetSkin(strName));
        }
    } else if (uCode == kSkinFileWanted && TakeFileWanted()) {
        ChooseFile();
    }
}

void CDlgSkinChoice::ApplyColour(COLORREF clrSkin)
{
    m_dialog.SetBackgroundColour(clrSkin);
    DuiSystem::Instance()->SetSkinWindow(kStoredColour, 0, clrSkin, CString());
    DuiSystem::Instance()->BroadcastToDialogs();
}

void CDlgSkinChoice::ApplyFile(const CString& strFile)
{
    m_dialog.SetBackgroundImage(strFile);
    DuiSystem::Instance()->SetSkinWindow(kStoredFile, 0, 0, strFile);
    DuiSystem::Instance()->BroadcastToDialogs();
}

BOOL CDlgSkinChoice::IsPictureFile(const CString& strPath)
{
    // Only the last three characters are compared, ignoring case: "a.PNG" passes, "a.jpeg" does
    // not.
    const CString strType = strPath.Right(3);
    return strType.CompareNoCase(L"bmp") == 0 || strType.CompareNoCase(L"jpg") == 0
        || strType.CompareNoCase(L"png") == 0;
}

void CDlgSkinChoice::ChooseFile()
{
    WCHAR szFile[MAX_PATH] = {};
    OPENFILENAMEW ofn {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_dialog.GetSafeHwnd();
    // Pairs of description and pattern, with an extra zero ending the list.
    ofn.lpstrFilter = L"Skin picture(*.bmp;*.png;*.jpg)\0*.bmp;*.png;*.jpg\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"Open";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // The file dialog runs its own loop, in which anything may happen to the dialog.
    const std::shared_ptr<bool> alive = m_dialog.GetAliveToken();
    const BOOL bChosen = AskOpenFileName(ofn);
    // On cancel or error, or when the dialog went away during the file dialog's loop, nothing is
    // applied.
    if (!*alive || !bChosen)
        return;
    const CString strFile(szFile);
    if (IsPictureFile(strFile))
        ApplyFile(strFile);
}
