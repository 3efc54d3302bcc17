#pragma once
// The quote module's start-up report to the main window: one line at a time, then the
// end, from a timer of a message-only window of its own. Each line travels as a CStringW
// made on the heap (0x4A3, wParam): once posted it belongs to the receiver, which frees
// it; when the post fails (the main window is gone) the text is freed here. The end is
// 0x4AA with no payload.
#include "platform/CWnd.h"
#include <vector>

class CProgressReport : public CWnd
{
public:
    static const UINT kLineMessage = 0x4A3;
    static const UINT kEndMessage = 0x4AA;

    // construction
    CProgressReport() = default;
    ~CProgressReport() override;

    // operations
    // Reports the lines to hWndTarget, one every nIntervalMs, then the end; a report
    // still running is dropped first. FALSE when the timer window cannot be made.
    BOOL Start(HWND hWndTarget, const std::vector<CStringW>& lines, UINT nIntervalMs);
    void Stop();
    bool IsRunning() const { return GetSafeHwnd() != nullptr; }

    // Posts one line; TRUE when the target took it (and with it the text).
    static BOOL PostLine(HWND hWndTarget, const CStringW& strLine);

protected:
    // message handlers
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    static const UINT_PTR kTimerId = 1;

    // state
    HWND m_hWndTarget { nullptr };
    std::vector<CStringW> m_lines;
    size_t m_nNext { 0 };
};
