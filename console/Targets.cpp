// Targets, tree item handles and host contexts.
#include "Targets.h"

namespace qxconsole {

// Keeps the machines the console can manage, which of them is current, and the contexts given out
// for them. The local machine is target 0 and the remotes follow in their given order. A target
// has at most one context at a time, and it fits only while that target is current.
Targets::Targets(std::string localHost, const std::vector<RemoteMachine>& remotes) {
    m_targets.push_back(Target{true, std::move(localHost), ""});
    for (const RemoteMachine& r : remotes)
        m_targets.push_back(Target{false, r.host, r.domain});
}

void Targets::SetCurrent(size_t index) {
    if (index < m_targets.size())
        m_current = index;
}

DWORD Targets::NodeHandle(TreeNode node) {
    // Even handles are machines and odd ones components: target 0 has 0x100 and 0x101.
    return static_cast<DWORD>(0x100 + node.target * 2 + (node.component ? 1 : 0));
}

bool Targets::Node(DWORD handle, TreeNode& node) const {
    // The lower bound is tested first because the unsigned subtraction would wrap.
    if (handle < 0x100 || (handle - 0x100) / 2 >= m_targets.size())
        return false;
    node.target = (handle - 0x100) / 2;
    node.component = ((handle - 0x100) & 1) != 0;
    return true;
}

DWORD Targets::AcquireContext() {
    auto it = m_contexts.find(m_current);
    if (it != m_contexts.end())
        return it->second;
    // Counted up instead of reusing a released number.
    DWORD context = ++m_nextContext;
    m_contexts.emplace(m_current, context);
    return context;
}

bool Targets::Fits(DWORD context) const {
    auto it = m_contexts.find(m_current);
    return context != 0 && it != m_contexts.end() && it->second == context;
}

bool Targets::Release(DWORD context) {
    for (auto it = m_contexts.begin(); it != m_contexts.end(); ++it)
        if (it->second == context) {
            m_contexts.erase(it);
            return true;
        }
    return false;
}

} // namespace qxconsole
