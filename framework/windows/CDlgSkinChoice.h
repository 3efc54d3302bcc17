#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"

class CDlgBase;

// The background a user picks for the dialogs (from the skin chooser, a file dialog or a
// dropped picture): applied to this dialog, stored with DuiSystem and broadcast to every
// registered dialog.
class DUIKIT_API CDlgSkinChoice
{
public:
    // construction
    explicit CDlgSkinChoice(CDlgBase& dialog) : m_dialog(dialog) {}
    CDlgSkinChoice(const CDlgSkinChoice&) = delete;
    CDlgSkinChoice& operator=(const CDlgSkinChoice&) = delete;

    // operations
    // The skin chooser's answer: 1 closed, 1001 a picture or colour chosen (lParam points to
    // the record {kind, colour 0x00RRGGBB, picture index}), 1002 a picture file wanted.
    void OnSkinPicture(UINT uCode, LPARAM lParam);
    void ApplyColour(COLORREF clrSkin);
    // A picture that cannot be loaded leaves the background as it was; the choice is still
    // stored and every dialog asked to apply it.
    void ApplyFile(const CString& strFile);
    // Whether the path names a picture a background can be made of ("bmp", "jpg", "png").
    static BOOL IsPictureFile(const CString& strPath);

private:
    void ChooseFile();

    CDlgBase& m_dialog;
};
