// View > History: the current target's section in the history window, asked of the page first.
#include "Console.h"
#include "HistoryWindow.h"
#include "MainFrame.h"

#include <ConsoleEvents.h>

namespace qx::console {

HWND Console::ShowHistory() {
    if (!m_frame)
        return nullptr;
    // Unsaved changes: the page asks as it does before closing, and Cancel stays.
    if (m_page && m_modified) {
        if (!m_component.Event(QXEV_QUERY_CLOSE))
            return nullptr;
        SetModified(m_component.Event(QXEV_QUERY_MODIFIED) != 0);
    }
    const Target& t = m_targets.Current();
    const std::string path = t.local ? "Local:\\MailNotifier"
                                     : "Windows:\\" + t.host + "\\" + t.domain + "\\MailNotifier";
    return ShowHistoryWindow(m_frame->GetSafeHwnd(), path, Hungarian());
}

} // namespace qx::console
