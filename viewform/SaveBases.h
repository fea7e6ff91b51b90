// What one save knows beyond the values the page loaded: the values it committed itself, and
// the values another party committed that the user chose to write over. A later write of the
// same item in the same save compares against these instead of the loaded value.
#pragma once

#include <vector>

#include <afxstr.h>

// One item's value as a save compares and writes it (a number or a text; a missing item is 0
// and the empty text, as the store's compare-and-set takes it).
struct QXSAVEDVALUE {
    DWORD dwNumber = 0;
    CString strText;
};

class CQXSaveBases {
public:
    // The comparison base of an item, or null while the loaded value is its base.
    const QXSAVEDVALUE* Base(LPCSTR pszPath, LPCSTR pszItem) const;
    // A value another party committed, which the next attempt compares against.
    void SetBase(LPCSTR pszPath, LPCSTR pszItem, const QXSAVEDVALUE& value);
    // Whether this save already committed the deletion or creation of a list name.
    bool WasDeleted(LPCSTR pszPath, LPCSTR pszName) const;
    bool WasCreated(LPCSTR pszPath, LPCSTR pszName) const;

    // What the attempt under way wrote; it counts once its unlock committed it.
    void Wrote(LPCSTR pszPath, LPCSTR pszItem, const QXSAVEDVALUE& value);
    void Deleted(LPCSTR pszPath, LPCSTR pszName);
    void Created(LPCSTR pszPath, LPCSTR pszName);
    // The attempt's writes were committed: they become the bases of later writes.
    void CommitAttempt();
    // The attempt's writes were not committed.
    void DropAttempt();

private:
    enum class Kind { Value, Deleted, Created };
    struct ENTRY {
        Kind kind;
        CString strPath;
        CString strItem;
        QXSAVEDVALUE value;
    };
    const ENTRY* Find(const std::vector<ENTRY>& entries, Kind kind, LPCSTR pszPath,
                      LPCSTR pszItem) const;
    void Put(std::vector<ENTRY>& entries, ENTRY entry);
    std::vector<ENTRY> m_bases;
    std::vector<ENTRY> m_attempt;
};
