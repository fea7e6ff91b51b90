// The store's side of the save benchmarks: five compare-and-set writes of one section under one
// lock, committed at the unlock, as a page saves them.
#pragma once

#include "QXCompM.h"

#include <cstdint>
#include <string>

extern const char* const kSectionPath;
extern const char* const kSectionItems[5];

class SectionSave {
public:
    // dwLockMode: the page's read lock, or a write lock where the reference locks its rows.
    SectionSave(const std::string& strStore, uint32_t dwLockMode);
    bool Run();
    bool Read(); // one number of the section

private:
    CQxCompMan m_store;
    uint32_t m_dwLockMode;
    uint32_t m_dwOld[5] = {};
};
