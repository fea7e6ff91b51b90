// The accessible mirror: a walk of the visible windows (and the tree's and list's visible
// rows) into nodes with a role, a name and a state, as the page shows them to screen readers
// and tests. Runs on the thread that owns the windows.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace qx::web {

struct MirrorNode {
    std::string id;     // "w<handle>" for a window, "w<handle>i<item>" for a row
    std::string parent; // empty for a top-level window
    std::string role;   // an ARIA role ("none" for a container), empty for a static text
    std::string name;
    std::string value; // an edit's text, a combo box's choice
    RECT rect{};       // screen pixels
    POINT action{};    // where a click acts on it (a check box's box, a state image)
    HWND hwnd = nullptr;
    bool enabled = true;
    bool focused = false;
    bool isDefault = false;
    bool selected = false;
    bool hasPopup = false; // a menu item that opens a menu
    int checked = -1;      // -1 not checkable, 0, 1, 2 (mixed)
    int expanded = -1;     // -1 not expandable, 0, 1
    int level = 0;         // a tree item's depth, from 1
    int posInSet = 0;      // a tree item's place among its siblings, from 1 (0: not told)
    int setSize = 0;       // the number of those siblings
};

// Every visible window, top-level windows from the bottom of the z-order up, each followed
// by its children in their order.
std::vector<MirrorNode> WalkWindows();

// The page's form of one node (a JSON object).
std::string NodeJson(const MirrorNode& node);

// The mirror as the page last received it, node id to JSON; Update answers the message that
// brings the page from the last state to `nodes` ("" when nothing changed).
class MirrorState {
public:
    std::string Update(const std::vector<MirrorNode>& nodes);
    // The message that builds the whole mirror afresh.
    std::string Snapshot() const;
    // The node's action point and window, when the node exists.
    bool Find(const std::string& id, POINT& action, HWND& hwnd) const;

private:
    struct Entry {
        std::string json;
        POINT action;
        HWND hwnd;
    };
    std::vector<std::string> m_order;
    std::map<std::string, Entry> m_nodes;
};

} // namespace qx::web
