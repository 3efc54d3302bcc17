#pragma once
// A control bench's dialog: made from the bench's XML, set at a place on the screen, with the
// one control it measures, repainted at once and scrolled so that the view always moves.
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "platform/Win32.h"

template <class T>
struct BenchControlDialog {
    CDlgBase* pDialog = nullptr;
    T* pControl = nullptr;
    int nDirection = 1;

    // Dialog resource 102 is the benches' empty template.
    bool Open(const CString& strXml, LPCWSTR lpszName, int x)
    {
        pDialog = DuiSystem::CreateDuiDialog(strXml, nullptr, CString(), FALSE, 102, TRUE);
        if (!pDialog || !pDialog->GetSafeHwnd())
            return false;
        ::SetWindowPos(pDialog->GetSafeHwnd(), nullptr, x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        pControl = dynamic_cast<T*>(pDialog->GetControl(CString(lpszName)));
        return pControl != nullptr;
    }

    void Close()
    {
        if (pDialog)
            DuiSystem::Instance()->RemoveDuiDialog(pDialog);
        pDialog = nullptr;
        pControl = nullptr;
    }

    void Repaint()
    {
        pControl->UpdateControl(TRUE);
        ::UpdateWindow(pDialog->GetSafeHwnd());
        ::GdiFlush();
    }

    // nRows down, then as many back up at the next call.
    void ScrollAndRepaint(int nRows)
    {
        pControl->GetScrollVertical()->ScrollRow(nDirection * nRows);
        nDirection = -nDirection;
        Repaint();
    }
};
