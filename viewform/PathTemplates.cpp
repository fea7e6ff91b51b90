// CQXViewForm: template variables of store paths, filled from the console's tree.
#include "QXViewForm.h"

#include <string>
#include <vector>

#include "HostRequest.h"

namespace {

// The variables the framework knows, in the order each pass looks for them.
constexpr const char* kKnownVariables[] = {"%TREEITEMNAME%", "%TREEPARENTITEMNAME%",
                                           "%TREEITEMTASKNAME%"};

// The working text of one expansion: pieces of the caller's path, which are searched, and
// inserted values, which are not, so that a value holding a variable's name cannot make the
// expansion endless.
struct Piece {
    std::string strText;
    // True for text of the caller's path, false for an inserted value.
    bool bSearched;
};

// Replaces the first occurrence of strName in a searched piece by strValue; false when none.
bool ReplaceFirst(std::vector<Piece>& pieces, const std::string& strName,
                  const std::string& strValue) {
    // Pieces are searched one at a time, so a name that would arise only across the joint of two
    // pieces is not found.
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].bSearched)
            continue;
        const size_t nAt = pieces[i].strText.find(strName);
        if (nAt == std::string::npos)
            continue;
        // Copied before the piece is cut, as the cut discards this text.
        std::string strAfter = pieces[i].strText.substr(nAt + strName.size());
        pieces[i].strText.resize(nAt);
        // Replacing the name in "A%TREEITEMNAME%B" by "X" gives the pieces "A", "X" and "B", of
        // which only "A" and "B" are searched again.
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      {Piece{strValue, false}, Piece{std::move(strAfter), true}});
        return true;
    }
    return false;
}

bool Occurs(const std::vector<Piece>& pieces, const std::string& strName) {
    for (const Piece& piece : pieces)
        if (piece.bSearched && piece.strText.find(strName) != std::string::npos)
            return true;
    return false;
}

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
    // 1-2.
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
    // 3-5.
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
    // If the host supplies nothing, the list stays empty and the next expansion asks again.
    if (!m_pTemplates)
        FillTemplateVariables();

    std::vector<Piece> pieces{{std::string(static_cast<LPCSTR>(strPath)), true}};
    bool abUnresolved[std::size(kKnownVariables)] = {};
    // Each pass replaces at most one occurrence of each variable. Every replacement removes a name
    // from the searched text and adds none, so the passes come to an end.
    for (bool bReplaced = true; bReplaced;) {
        bReplaced = false;
        for (size_t v = 0; v < std::size(kKnownVariables); ++v) {
            if (abUnresolved[v] || !Occurs(pieces, kKnownVariables[v]))
                continue;
            const TEMPLATEVAR* pNode = m_pTemplates;
            while (pNode && pNode->strName != kKnownVariables[v])
                pNode = pNode->pNext;
            if (!pNode) {
                // A variable without a value stays in the path as written and is not looked up
                // again in this call.
                abUnresolved[v] = true;
                continue;
            }
            ReplaceFirst(pieces, kKnownVariables[v], static_cast<LPCSTR>(pNode->strValue));
            bReplaced = true;
        }
    }

    // Joining the pieces in order restores the path, with the values in place of the names.
    std::string strResult;
    for (const Piece& piece : pieces)
        strResult += piece.strText;
    return CString(strResult.c_str());
}
