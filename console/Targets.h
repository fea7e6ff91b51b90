// The console's targets: this machine and the remote machines of the configuration, the
// handles of their tree items as the component sees them, and the host contexts.
#pragma once

#include "ConsoleConfig.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace qx::console {

struct Target {
    bool local = true;
    std::string host;   // remote: the machine's name; local: this machine's host name
    std::string domain; // remote: its domain
};

// A tree item as host requests 1, 3 and 73 name it: a machine, or the component beneath it.
struct TreeNode {
    size_t target = 0;
    bool component = false;
};

class Targets {
public:
    Targets(std::string localHost, const std::vector<RemoteMachine>& remotes);

    const std::vector<Target>& All() const { return m_targets; }
    const Target& Current() const { return m_targets[m_current]; }
    size_t CurrentIndex() const { return m_current; }
    void SetCurrent(size_t index);
    // Appends a remote machine; its index is the last.
    void Add(const RemoteMachine& remote);
    // Removes remote target `index` (never this machine), with its host context; the current
    // target becomes this machine when it was the one removed. False for a bad index.
    bool Remove(size_t index);
    // The index of the remote machine `host` in `domain` (host without regard to case), or
    // 0 when there is none.
    size_t Find(const std::string& host, const std::string& domain) const;

    // The 32-bit handles of tree items: never 0, the machine and its component distinct.
    static DWORD NodeHandle(TreeNode node);
    // The node behind a handle; false for a handle that names none.
    bool Node(DWORD handle, TreeNode& node) const;

    // Host contexts: one per target while the page holds it. Acquire answers the current
    // target's (a new one when it has none); Fits answers whether a handle is the current
    // target's; Release forgets it (false for a handle that is not held).
    DWORD AcquireContext();
    bool Fits(DWORD context) const;
    bool Release(DWORD context);

private:
    std::vector<Target> m_targets;
    size_t m_current = 0;
    std::map<size_t, DWORD> m_contexts; // target -> its context
    DWORD m_nextContext = 0x5000;
};

} // namespace qx::console
