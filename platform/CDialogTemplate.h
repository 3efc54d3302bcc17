#pragma once
// A dialog template built in memory (the extended DLGTEMPLATEEX form, no controls), and
// the process-wide table of templates by id that CDialog consults before the module's
// RT_DIALOG resources. The framework draws everything itself, so its dialogs need only
// an empty template:
//
//   CDialogTemplate::Register(102, CDialogTemplate());   // once, at start-up
//   dlg.Create(102, pParent);  /  CDialog dlg(102); dlg.DoModal();
#include <vector>
#include "platform/Win32.h"
#include "platform/PlatformApi.h"

class PLATFORM_API CDialogTemplate
{
public:
    // construction
    // The framework's dialog: title "DUI", 320 by 200 dialog units at (0, 0), font
    // "MS Shell Dlg" 9 points, popup, visible, caption, modal frame, set font
    // (0x90C000C0), application window (0x40000).
    CDialogTemplate();
    CDialogTemplate(DWORD dwStyle, DWORD dwExStyle, short cx, short cy, LPCWSTR lpszTitle,
                    LPCWSTR lpszFaceName, WORD wPointSize);

    // attributes
    LPCDLGTEMPLATE GetTemplate() const;
    size_t GetSize() const;

    // operations
    // Keeps a copy under the id; a later registration of the id replaces it for dialogs
    // created afterwards.
    static void Register(UINT nIDTemplate, const CDialogTemplate& dialogTemplate);
    // The registered template of the id, else the RT_DIALOG resource of the resource
    // module, else null.
    static LPCDLGTEMPLATE Find(UINT nIDTemplate);

private:
    void AppendString(LPCWSTR lpsz);
    void AppendDword(DWORD dw);

    std::vector<WORD> m_words;
};
