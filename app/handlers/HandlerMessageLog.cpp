/*
 * Writes one debug-level line per control message a handler receives, with the handler's name, the
 * control id and name, the message and both parameters.
 */
#include "app/handlers/HandlerMessageLog.h"
#include "framework/DuiDefines.h"
#include "framework/runtime/DuiSystem.h"

void LogHandlerMessage(LPCTSTR lpszHandler, UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
    LPARAM lParam)
{
    if (uMsg == DuiKit::kNotifyMouseMove)
        return;
    DuiSystem::LogEvent(LOG_LEVEL_DEBUG, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
        lpszHandler, uID, strName.GetString(), uMsg, static_cast<int>(wParam), static_cast<int>(lParam));
}
