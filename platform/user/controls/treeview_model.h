// The items of a tree view: their links, data and the list of rows an expanded tree shows.
#pragma once

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx::controls {

// One item of a tree. Links are item ids; 0 means none.
struct TreeItem {
    uintptr_t parent = 0;
    uintptr_t firstChild = 0;
    uintptr_t lastChild = 0;
    uintptr_t prev = 0;
    uintptr_t next = 0;
    std::string text;
    bool textCallback = false; // the parent supplies the text through TVN_GETDISPINFO
    int image = 0;
    int selectedImage = 0;
    int children = 0; // cChildren as given: 1 shows a button even without child items
    UINT state = 0;
    LPARAM param = 0;
    int level = 0;      // depth below the root: 0 for a top-level item
    int row = -1;       // index among the shown rows, kept by TreeModel::Rows
    int textWidth = -1; // measured label text width in pixels; -1 until measured
};

// The item store of one tree view. Item handles are ids counted up from 1 and never reused,
// so a handle of a deleted item (or any other value) finds nothing instead of a stale item.
class TreeModel {
public:
    // The item of `handle`, or nullptr for NULL, TVI_ROOT, a deleted item or any other value.
    TreeItem* Find(HTREEITEM handle);
    const TreeItem* Find(HTREEITEM handle) const;

    // Inserts an item under `parent` (NULL or TVI_ROOT: the root) after `after` (TVI_FIRST,
    // TVI_LAST, TVI_SORT, or a child of `parent`; any other value inserts last), with the
    // fields of `item` that its mask names. Returns the new handle, or NULL for a parent that
    // is not an item.
    HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, const TVITEMA& item);

    // Changes the text of `handle` (callback: the parent supplies it); false when `handle` is
    // not an item.
    bool SetText(HTREEITEM handle, std::string text, bool callback);

    // Removes `handle` with its whole subtree; `onDelete` sees every item just before it goes,
    // the children before their parent. Returns false when `handle` is not an item.
    bool Delete(HTREEITEM handle, const std::function<void(HTREEITEM, const TreeItem&)>& onDelete);

    // Removes every item, calling `onDelete` as Delete does.
    void Clear(const std::function<void(HTREEITEM, const TreeItem&)>& onDelete);

    size_t Count() const { return m_items.size(); }

    // The first top-level item, or NULL.
    HTREEITEM FirstRoot() const { return Handle(m_firstRoot); }
    // The relatives of an item; NULL where there is none. `Child` of NULL or TVI_ROOT is the
    // first top-level item.
    HTREEITEM Child(HTREEITEM handle) const;
    HTREEITEM Next(HTREEITEM handle) const;
    HTREEITEM Previous(HTREEITEM handle) const;
    HTREEITEM Parent(HTREEITEM handle) const;

    // Whether the item shows an expand button: it has children, or cChildren said it has.
    bool HasChildren(const TreeItem& item) const {
        return item.firstChild != 0 || item.children == 1;
    }

    // The rows shown from top to bottom: every item whose ancestors are all expanded.
    const std::vector<HTREEITEM>& Rows() const;
    // The row of `handle`, or -1 when it is hidden under a collapsed ancestor or not an item.
    int RowOf(HTREEITEM handle) const;
    // Marks the rows as changed (after an item was expanded or collapsed).
    void InvalidateRows() { m_rowsValid = false; }

    static HTREEITEM Handle(uintptr_t id) { return reinterpret_cast<HTREEITEM>(id); }
    static uintptr_t Id(HTREEITEM handle) { return reinterpret_cast<uintptr_t>(handle); }

private:
    void Link(uintptr_t id, TreeItem& item, uintptr_t parentId, HTREEITEM after);
    void Unlink(TreeItem& item);
    void DeleteSubtree(uintptr_t id,
                       const std::function<void(HTREEITEM, const TreeItem&)>& onDelete);
    uintptr_t SortedPredecessor(uintptr_t parentId, const std::string& text);
    void Forget(uintptr_t parentId, uintptr_t id, const std::string& text);

    // The children of one parent in the order of their folded texts, kept while that order is
    // also their order in the tree: TVI_SORT then finds its place by a binary search. Kept
    // only for parents whose children came in sorted; any other insert or a text change drops
    // it, and the next sorted insert walks the children (as the tree's order demands) and
    // builds it again when they are in order.
    struct SortEntry {
        std::string folded; // the text folded, so that byte order is the sorted order
        uintptr_t id;
    };
    struct SortLess {
        using is_transparent = void;
        bool operator()(const SortEntry& a, const SortEntry& b) const {
            return a.folded < b.folded;
        }
        bool operator()(const SortEntry& a, std::string_view b) const { return a.folded < b; }
        bool operator()(std::string_view a, const SortEntry& b) const { return a < b.folded; }
    };
    using SortIndex = std::multiset<SortEntry, SortLess>;
    std::unordered_map<uintptr_t, SortIndex> m_sorted;

    mutable std::unordered_map<uintptr_t, TreeItem> m_items;
    uintptr_t m_nextId = 1;
    uintptr_t m_firstRoot = 0;
    uintptr_t m_lastRoot = 0;

    mutable std::vector<HTREEITEM> m_rows;
    mutable bool m_rowsValid = true;
};

} // namespace qx::controls
