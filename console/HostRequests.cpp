// The answers to the component's host requests, as the console gives them.
#include "Console.h"

#include "AddressBook.h"
#include "MainFrame.h"

#include <ConsoleMenu.h>
#include <QXViewFormRecords.h> // TREEITEMINFO, the record of request 3

#include <algorithm>
#include <cstring>

namespace qx::console {

namespace {

// Copies `text` into buffer `i` of the list, cut to the buffer and zero-terminated.
bool Put(TEXTLIST& list, int i, const std::string& text) {
    // nCount is the number of buffers and dwSize the size of each. Size 0 must be refused here,
    // because dwSize - 1 below would wrap round to a huge length.
    if (i >= list.nCount || list.dwSize == 0 || !list.ppszTexts || !list.ppszTexts[i])
        return false;
    // One byte stays free for the terminating zero: with dwSize 8, "workstation" is stored as
    // "worksta".
    size_t n = std::min<size_t>(text.size(), list.dwSize - 1);
    std::memcpy(list.ppszTexts[i], text.data(), n);
    list.ppszTexts[i][n] = 0;
    return true;
}

// The cast checks nothing: each request has to know the type behind its parameter and test for
// null before it writes or reads.
template <typename T> T* As(UINT_PTR p) {
    return reinterpret_cast<T*>(p);
}

} // namespace

// Answers 1 when a request was carried out and 0 when it was refused or is unknown. What p1 and p2
// mean depends on the code: most results are written through p2, while the context requests use
// p1.
int Console::Answer(DWORD, WORD code, UINT_PTR p1, UINT_PTR p2) {
    switch (code) {
    case HOSTREQ_GET_CURRENT_ITEM:
        if (!p2)
            return 0;
        *As<DWORD>(p2) = Targets::NodeHandle(TreeNode{m_targets.CurrentIndex(), true});
        return 1;
    case HOSTREQ_GET_ITEM_INFO:
        return AnswerItemInfo(p1, p2);
    case HOSTREQ_GET_PARENT_ITEM: {
        // Only a component's node has a parent, which is the node of the same target with the
        // component flag off; asking for the parent of a target's node answers 0.
        TreeNode node;
        if (!p2 || !m_targets.Node(static_cast<DWORD>(p1), node) || !node.component)
            return 0;
        *As<DWORD>(p2) = Targets::NodeHandle(TreeNode{node.target, false});
        return 1;
    }
    case HOSTREQ_ADD_MENU_GROUP:
        return p1 && m_menus && m_menus->AddGroup(*As<MENUGROUP>(p1)) ? 1 : 0;
    case HOSTREQ_ADD_MENU_COMMAND:
        return p1 && m_menus && m_menus->AddCommand(*As<MENUCOMMAND>(p1)) ? 1 : 0;
    case HOSTREQ_ADD_MENU_ENTRY:
        return p1 && m_menus && m_menus->AddEntry(*As<MENUENTRY>(p1)) ? 1 : 0;
    case HOSTREQ_EVENT3_FIRST: // the target tree is redrawn
        // Without a frame there is nothing to redraw, and the event still counts as handled.
        if (m_frame)
            m_frame->Tree().Invalidate();
        return 1;
    case HOSTREQ_EVENT3_SECOND: // the menu bar is redrawn
        if (m_frame)
            DrawMenuBar(m_frame->GetSafeHwnd());
        return 1;
    case HOSTREQ_EVENT3_THIRD: // the title and status bar are brought up to date
        if (m_frame)
            m_frame->UpdateState();
        return 1;
    case HOSTREQ_SETTINGS_COMMAND:
        OpenPage();
        return 1;
    case HOSTREQ_SET_MODIFIED:
        SetModified(p1 != 0);
        return 1;
    case HOSTREQ_BROWSE_ADDRESSES:
        return AnswerAddressBook(p2);
    case HOSTREQ_GET_MSGTYPE_NAMES:
        return AnswerMessageTypes(p2);
    case HOSTREQ_GET_CONNECTION_MODE:
        if (!p2)
            return 0;
        *As<DWORD>(p2) = m_targets.Current().local ? QXCONN_LOCAL : QXCONN_REMOTE;
        return 1;
    case HOSTREQ_GET_CONNECTION_NAMES:
        return AnswerConnectionNames(p2);
    case HOSTREQ_GET_CONTEXT:
        if (!p1)
            return 0;
        *As<DWORD>(p1) = m_targets.AcquireContext();
        return 1;
    case HOSTREQ_CHECK_CONTEXT:
        return m_targets.Fits(static_cast<DWORD>(p1)) ? 1 : 0;
    case HOSTREQ_RELEASE_CONTEXT:
        if (!p1)
            return 0;
        // The caller's variable is zeroed after the release, so it no longer holds the released
        // handle.
        m_targets.Release(*As<DWORD>(p1));
        *As<DWORD>(p1) = 0;
        return 1;
    default:
        return 0;
    }
}

int Console::AnswerItemInfo(UINT_PTR p1, UINT_PTR p2) {
    TreeNode node;
    if (!p2 || !m_targets.Node(static_cast<DWORD>(p1), node))
        return 0;
    auto* info = As<TREEITEMINFO>(p2);
    // Task numbers start at 1 and target indices at 0, so the first target is task 1.
    info->nTaskNumber = static_cast<BYTE>(node.target + 1);
    const Target& t = m_targets.All()[node.target];
    info->strName = node.component ? m_displayName.c_str() : t.host.c_str();
    return 1;
}

int Console::AnswerMessageTypes(UINT_PTR p2) {
    if (!p2)
        return 0;
    auto* list = As<TEXTLIST>(p2);
    const MessageTypeNames& names = Hungarian() ? m_config.typesHungarian : m_config.typesEnglish;
    // Serves as the next buffer's index and as the count reported. nCount is the capacity Put
    // tests against, so it may be overwritten only after the loop; with three buffers and five
    // names it ends as 3.
    int written = 0;
    for (const std::string& name : names) {
        if (!Put(*list, written, name))
            break;
        ++written;
    }
    list->nCount = written;
    return 1;
}

int Console::AnswerConnectionNames(UINT_PTR p2) {
    // A local target has no connection names to give, so the request is refused and the list left
    // untouched.
    const Target& t = m_targets.Current();
    if (!p2 || t.local)
        return 0;
    auto* list = As<TEXTLIST>(p2);
    // The order is fixed: host in buffer 0, domain in buffer 1.
    Put(*list, 0, t.host);
    Put(*list, 1, t.domain);
    return 1;
}

int Console::AnswerAddressBook(UINT_PTR p2) {
    if (!p2)
        return 0;
    auto* list = As<TEXTLIST>(p2);
    HWND owner = m_frame ? m_frame->GetSafeHwnd() : nullptr;
    // Choosing none is an answer too (the page then changes nothing); only a book that
    // cannot be shown fails.
    std::optional<std::string> chosen = ChooseAddresses(owner, m_config.addressBook, Hungarian());
    if (!chosen)
        return 0;
    return Put(*list, 0, *chosen) ? 1 : 0;
}

} // namespace qx::console
