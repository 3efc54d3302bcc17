#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <shellapi.h>

class CDlgBase;
class CDlgSkinChoice;

// Files dropped on a dialog. "enableDragFile": "0" refuses drops (the window never accepts
// them), "1" offers them to the control under the mouse only, "2" takes a picture as the
// background only, anything else offers each file to the control first and takes a picture
// otherwise.
class DUIKIT_API CDlgFileDrop
{
public:
    // Whether the window accepts dropped files at all.
    static BOOL IsEnabled();
    static void OnDropFiles(CDlgBase& dialog, CDlgSkinChoice& skinChoice, HDROP hDropInfo);

private:
    static CString PathAt(HDROP hDropInfo, UINT nIndex);
    static BOOL IsFolder(const CString& strPath);
};
