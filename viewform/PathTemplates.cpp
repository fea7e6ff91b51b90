// CQXViewForm: template variables of store paths, filled from the console's tree.
#include "QXViewForm.h"

#include <algorithm>
#include <string>
#include <vector>

#include "HostRequest.h"

namespace {

// The variables the framework knows, in the order each pass looks for them.
constexpr const char* kKnownVariables[] = {"%TREEITEMNAME%", "%TREEPARENTITEMNAME%",
                                           "%TREEITEMTASKNAME%"};

// The working text of one expansion, each character marked with whether a value brought it
// in. An occurrence is made of the caller's characters alone, so that a value holding a
// variable's name cannot make the expansion endless; the caller's text on both sides of an
// empty value joins up, as the value adds no character between them. Every replacement takes
// away caller's characters, so the passes end.
class CWorkingText {
public:
    explicit CWorkingText(std::string strText)
        : m_strText(std::move(strText)), m_inserted(m_strText.size(), false) {}

    // The first occurrence of strName made of the caller's characters, or npos.
    size_t Find(const std::string& strName) const {
        for (size_t nAt = m_strText.find(strName); nAt != std::string::npos;
             nAt = m_strText.find(strName, nAt + 1)) {
            const auto first = m_inserted.begin() + static_cast<std::ptrdiff_t>(nAt);
            if (std::find(first, first + static_cast<std::ptrdiff_t>(strName.size()), true) ==
                first + static_cast<std::ptrdiff_t>(strName.size()))
                return nAt;
        }
        return std::string::npos;
    }
    void Replace(size_t nAt, size_t nLength, const std::string& strValue) {
        m_strText.replace(nAt, nLength, strValue);
        const auto first = m_inserted.begin() + static_cast<std::ptrdiff_t>(nAt);
        m_inserted.insert(m_inserted.erase(first, first + static_cast<std::ptrdiff_t>(nLength)),
                          strValue.size(), true);
    }
    const std::string& Text() const { return m_strText; }

private:
    std::string m_strText;
    std::vector<bool> m_inserted;
};

} // namespace

// A new node goes in front and ExpandTemplates takes the first match, so a later value for the
// same name hides the earlier one.
void CQXViewForm::AddTemplateVariable(CString strName, CString strValue) {
    auto* pNode = new TEMPLATEVAR{};
    pNode->strValue = strValue;
    pNode->strName = strName;
    pNode->pNext = m_pTemplates;
    m_pTemplates = pNode;
}

// Works in two independent stages, the current item and then its parent; each adds its variables
// only when its requests answer non-zero and give a non-zero handle.
void CQXViewForm::FillTemplateVariables() {
    const auto pTreeItem = reinterpret_cast<UINT_PTR>(&m_hTreeItem);
    // The current tree item's name and task name.
    if (SendHostRequest(HOSTREQ_GET_CURRENT_ITEM, 0, pTreeItem, m_dwComponentId) != 0 &&
        m_hTreeItem != 0 &&
        SendHostRequest(HOSTREQ_GET_ITEM_INFO, m_hTreeItem, reinterpret_cast<UINT_PTR>(&m_itemInfo),
                        m_dwComponentId) != 0) {
        AddTemplateVariable("%TREEITEMNAME%", m_itemInfo.strName);
        CString strTask;
        // Task number 7 gives "Task7".
        strTask.Format("Task%d", static_cast<int>(m_itemInfo.nTaskNumber));
        AddTemplateVariable("%TREEITEMTASKNAME%", strTask);
    }
    // Its parent's name, asked for anew.
    if (SendHostRequest(HOSTREQ_GET_CURRENT_ITEM, 0, pTreeItem, m_dwComponentId) == 0 ||
        m_hTreeItem == 0)
        return;
    // The current item is asked for again above, so the parent can be found even when the first
    // stage failed.
    if (SendHostRequest(HOSTREQ_GET_PARENT_ITEM, m_hTreeItem,
                        reinterpret_cast<UINT_PTR>(&m_hParentItem), m_dwComponentId) == 0 ||
        m_hParentItem == 0)
        return;
    if (SendHostRequest(HOSTREQ_GET_ITEM_INFO, m_hParentItem,
                        reinterpret_cast<UINT_PTR>(&m_parentInfo), m_dwComponentId) != 0)
        AddTemplateVariable("%TREEPARENTITEMNAME%", m_parentInfo.strName);
}

CString CQXViewForm::ExpandTemplates(CString strPath) {
    if (!m_pTemplates)
        FillTemplateVariables();

    CWorkingText text{std::string(static_cast<LPCSTR>(strPath))};
    bool abUnresolved[std::size(kKnownVariables)] = {};
    // One pass replaces at most one occurrence of each variable; passes go on until one
    // replaces nothing.
    for (bool bReplaced = true; bReplaced;) {
        bReplaced = false;
        for (size_t v = 0; v < std::size(kKnownVariables); ++v) {
            const std::string strName = kKnownVariables[v];
            const size_t nAt = abUnresolved[v] ? std::string::npos : text.Find(strName);
            if (nAt == std::string::npos)
                continue;
            const TEMPLATEVAR* pNode = m_pTemplates;
            while (pNode && pNode->strName != kKnownVariables[v])
                pNode = pNode->pNext;
            if (!pNode) {
                abUnresolved[v] = true;
                continue;
            }
            text.Replace(nAt, strName.size(), static_cast<LPCSTR>(pNode->strValue));
            bReplaced = true;
        }
    }
    return CString(text.Text().c_str());
}
