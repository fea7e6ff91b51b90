/*
 * Saves and reads one section of the store through a single CQxCompMan, keeping in m_dwOld the
 * number last written to each item, so that the next save can name the value it expects to
 * replace.
 */
#include "SectionSave.h"

const char* const kSectionPath = "Local:\\MailNotifier";
const char* const kSectionItems[5] = {"Enabled", "Message Type", "Detailed", "#rights", "Options"};

SectionSave::SectionSave(const std::string& strStore, uint32_t dwLockMode)
    : m_store(strStore.c_str()), m_dwLockMode(dwLockMode) {
    for (int i = 0; i < 5; ++i)
        m_store.ChkUpdateItem(kSectionPath, kSectionItems[i], COMP_TYPE_NUMBER, &m_dwOld[i], 4,
                              nullptr, 0);
}

bool SectionSave::Run() {
    bool bOk = m_store.LockComponent(kSectionPath, m_dwLockMode, 0xFFFFFFFF) == 0;
    for (int i = 0; i < 5; ++i) {
        const uint32_t dwNew = m_dwOld[i] + 1;
        // The call stands before && bOk so that all five items are written even after an earlier
        // one has failed.
        bOk = m_store.ChkUpdateItem(kSectionPath, kSectionItems[i], COMP_TYPE_NUMBER, &dwNew, 4,
                                    &m_dwOld[i], 4) == 0 &&
              bOk;
        m_dwOld[i] = dwNew;
    }
    return m_store.UnlockComponent(kSectionPath) == 0 && bOk;
}

bool SectionSave::Read() {
    uint32_t dw = 0, cb = 4;
    return m_store.ReadItem(kSectionPath, "Message Type", COMP_TYPE_NUMBER, &dw, &cb, nullptr, 0) ==
           0;
}
