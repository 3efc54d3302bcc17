/*
 * Start creates a message-only window and a timer. On each tick, OnTimer posts the next line
 * through PostLine; after the last line it posts the end message and calls Stop. Stop kills the
 * timer, destroys the window and clears the state. Start calls Stop first, so a new report
 * replaces one still running.
 */
#include "modules/quote/CProgressReport.h"

BEGIN_MESSAGE_MAP(CProgressReport, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// construction

CProgressReport::~CProgressReport()
{
    Stop();
}

// operations

BOOL CProgressReport::Start(HWND hWndTarget, const std::vector<CStringW>& lines, UINT nIntervalMs)
{
    Stop();
    if (!::IsWindow(hWndTarget))
        return FALSE;
    if (!CreateEx(0, nullptr, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr))
        return FALSE;
    m_hWndTarget = hWndTarget;
    m_lines = lines;
    m_nNext = 0;
    if (!SetTimer(kTimerId, nIntervalMs)) {
        Stop();
        return FALSE;
    }
    return TRUE;
}

void CProgressReport::Stop()
{
    if (GetSafeHwnd()) {
        KillTimer(kTimerId);
        DestroyWindow();
    }
    m_hWndTarget = nullptr;
    // Swapping with an empty vector releases the lines' storage, not only their count.
    std::vector<CStringW>().swap(m_lines);
    m_nNext = 0;
}

BOOL CProgressReport::PostLine(HWND hWndTarget, const CStringW& strLine)
{
    auto* pText = new CStringW(strLine);
    if (::PostMessageW(hWndTarget, kLineMessage, reinterpret_cast<WPARAM>(pText), 0))
        return TRUE;
    delete pText;
    return FALSE;
}

// message handlers

void CProgressReport::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId)
        return;
    if (m_nNext < m_lines.size()) {
        // A target that is gone takes nothing more: the report ends without the end message.
        if (!PostLine(m_hWndTarget, m_lines[m_nNext++]))
            Stop();
        return;
    }
    ::PostMessageW(m_hWndTarget, kEndMessage, 0, 0);
    Stop();
}
