// CQXReportList's column widths in the application's profile: written as "120,80,200," when
// the list is destroyed, read back as columns are appended.
#include "CQXReportList.h"

#include <cstdlib>
#include <cstring>

namespace {

// Widths beyond this are not taken from the profile.
constexpr long kMaxStoredWidth = 32767;

} // namespace

void CQXReportList::SetWidthsKey(CString strSection, CString strEntry) {
    m_strWidthsSection = strSection;
    m_strWidthsEntry = strEntry;
    m_bSaveWidths = TRUE;
}

void CQXReportList::SaveColumnWidths() {
    CString strWidths;
    for (int nColumn = 0; nColumn < HeaderItemCount(); ++nColumn) {
        CString strWidth;
        strWidth.Format("%d,", GetColumnWidth(nColumn));
        strWidths += strWidth;
    }
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileStringA(m_strWidthsSection, m_strWidthsEntry, strWidths);
}

int CQXReportList::StoredWidth(int nColumn) const {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || !m_bSaveWidths || nColumn < 0)
        return -1;
    const CString strWidths = pApp->GetProfileStringA(m_strWidthsSection, m_strWidthsEntry, "");
    const char* p = strWidths;
    for (int nField = 0; *p != '\0'; ++nField) {
        char* end = nullptr;
        const long width = std::strtol(p, &end, 10);
        const bool valid = end != p && (*end == ',' || *end == '\0') && *p >= '0' && *p <= '9' &&
                           width <= kMaxStoredWidth;
        if (nField == nColumn)
            return valid ? static_cast<int>(width) : -1;
        const char* comma = std::strchr(p, ',');
        if (comma == nullptr)
            break;
        p = comma + 1;
    }
    return -1;
}

BOOL CQXReportList::RestoreColumnWidths() {
    BOOL bRestored = FALSE;
    for (int nColumn = 0; nColumn < HeaderItemCount(); ++nColumn) {
        const int cx = StoredWidth(nColumn);
        if (cx >= 0) {
            SetColumnWidth(nColumn, cx);
            bRestored = TRUE;
        }
    }
    return bRestored;
}

LRESULT CQXReportList::OnInsertColumn(WPARAM, LPARAM) {
    const auto nColumn = static_cast<int>(Default());
    // Only a column appended at the end has a stored width of its own: one inserted before
    // others would take the width of the column that was there.
    if (nColumn >= 0 && nColumn == HeaderItemCount() - 1) {
        const int cx = StoredWidth(nColumn);
        if (cx >= 0)
            SetColumnWidth(nColumn, cx);
    }
    return nColumn;
}
