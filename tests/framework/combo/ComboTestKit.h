#pragma once
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/CDuiHandler.h"
#include "platform/AfxMsgMap.h"
#include <string>
#include <vector>

// What the combo, chooser and animation tests share: the dialog test package with the
// pictures these controls use, a "dlg_skin" popup, a dialog class that records the skin
// chooser's posted requests, and GIF files made byte by byte.
namespace ComboTestKit
{
// The dialog class of these tests: answers of the skin chooser with code 1002 (a picture
// file wanted) are recorded instead of opening the file dialog.
class SkinDialog : public CDlgBase
{
public:
    SkinDialog(UINT nIDTemplate, CWnd* pParent) : CDlgBase(nIDTemplate, pParent) {}
    std::vector<WPARAM> m_fileRequests;

protected:
    LRESULT OnSkinAnswer(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// A handler that copies what reaches it; a select box record is copied during the call.
class RecordingHandler : public CDuiHandler
{
public:
    struct Record
    {
        CString strName;
        UINT uMsg;
        WPARAM wParam;
        INT32 info[3];   // the select box record, when one came
    };
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    std::vector<Record> m_records;
};

// The application's store of the chosen window background (the "skin.wnd" requests of
// the framework): light at first.
class SkinStoreHandler : public CDuiHandler
{
public:
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    int m_nType { 1 };
    COLORREF m_clr { RGB(0xF5, 0xF7, 0xFA) };
    CString m_strFile;
    int m_nStored { 0 };
};

void StartFramework();
void StopFramework();
// A shown dialog from the XML text, in front.
SkinDialog* OpenDialog(const wchar_t* pszXml);
void DestroyDialog(CDlgBase* pDialog);
// The name to load a package file by.
CString PackageFile(const wchar_t* pszName);

// One frame of a GIF: its rectangle, its colour index (0-3 of the global table), its delay
// (-1: no graphic control block) and an optional comment block before its image.
struct GifFrameSpec
{
    int nLeft, nTop, nWidth, nHeight;
    int nColour;
    int nDelay;
    bool bComment;
};
// A GIF89a of the screen size with a four-colour global table (red, green, blue, white).
std::vector<unsigned char> MakeGif(int nWidth, int nHeight, const std::vector<GifFrameSpec>& frames);
// Size in bytes of one frame's image block (descriptor and data).
size_t GifImageBlockSize(const GifFrameSpec& frame);
void WritePackageFile(const wchar_t* pszName, const std::vector<unsigned char>& bytes);
}
