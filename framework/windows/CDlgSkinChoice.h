#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <list>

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

    // What the skin chooser picked: a colour (kind 1, 0x00RRGGBB) or a picture (kind 0, its
    // index among the skin's pictures).
    struct SkinPicture
    {
        INT32 nKind;
        INT32 nColour;
        INT32 nIndex;
    };

    // operations
    // The chooser's side. The choice is sent to the dialog with the chooser's message, 1001
    // and a record that this object keeps while the message is on its way; a file wanted is
    // posted with 1002 and counted here until the dialog takes it.
    void SendChoice(UINT uMessage, const SkinPicture& picture);
    BOOL PostFileWanted(UINT uMessage, LPARAM lParam);
    // The skin chooser's answer: 1 closed, 1001 a picture or colour chosen (lParam points to
    // the record {kind, colour 0x00RRGGBB, picture index}), 1002 a picture file wanted. Only
    // what the chooser sent through this object is taken: the same numbers from anywhere
    // else (another program can post them) are passed over without a word.
    void OnSkinPicture(UINT uCode, LPARAM lParam);
    // A file wanted by the chooser and not yet taken: counted off once; false for a 1002
    // that the chooser did not post.
    bool TakeFileWanted();
    void ApplyColour(COLORREF clrSkin);
    // A picture that cannot be loaded leaves the background as it was; the choice is still
    // stored and every dialog asked to apply it.
    void ApplyFile(const CString& strFile);
    // Whether the path names a picture a background can be made of ("bmp", "jpg", "png").
    static BOOL IsPictureFile(const CString& strPath);

private:
    // The record on its way at lParam, copied out and forgotten; false for any other value.
    bool TakeChoice(LPARAM lParam, SkinPicture* pPicture);
    void ChooseFile();

    CDlgBase& m_dialog;
    std::list<SkinPicture> m_lstChoices;   // on their way; a list, so that their addresses hold
    int m_nFilesWanted { 0 };
};
