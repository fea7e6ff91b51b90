// The items of a tree view: their links, data and the list of rows an expanded tree shows.
#include "treeview_model.h"

#include "casefold.h"

#include <iterator>

namespace qx::controls {

namespace {

// Both spellings of the root are accepted by Insert and Child; neither is ever a key in the item
// map, because ids count up from 1.
bool IsRootHandle(HTREEITEM handle) {
    return handle == nullptr || handle == TVI_ROOT;
}

} // namespace

TreeItem* TreeModel::Find(HTREEITEM handle) {
    auto it = m_items.find(Id(handle));
    return it == m_items.end() ? nullptr : &it->second;
}

const TreeItem* TreeModel::Find(HTREEITEM handle) const {
    auto it = m_items.find(Id(handle));
    return it == m_items.end() ? nullptr : &it->second;
}

HTREEITEM TreeModel::Insert(HTREEITEM parent, HTREEITEM after, const TVITEMA& source) {
    uintptr_t parentId = 0;
    int level = 0;
    if (!IsRootHandle(parent)) {
        const TreeItem* parentItem = Find(parent);
        if (parentItem == nullptr) {
            return nullptr;
        }
        parentId = Id(parent);
        level = parentItem->level + 1;
    }
    TreeItem item;
    item.level = level;
    if (source.mask & TVIF_TEXT) {
        if (source.pszText == LPSTR_TEXTCALLBACKA) {
            item.textCallback = true;
        } else if (source.pszText != nullptr) {
            item.text = source.pszText;
        }
    }
    if (source.mask & TVIF_IMAGE) {
        item.image = source.iImage;
    }
    if (source.mask & TVIF_SELECTEDIMAGE) {
        item.selectedImage = source.iSelectedImage;
    }
    if (source.mask & TVIF_CHILDREN) {
        item.children = source.cChildren;
    }
    if (source.mask & TVIF_PARAM) {
        item.param = source.lParam;
    }
    if (source.mask & TVIF_STATE) {
        // The caret alone carries TVIS_SELECTED; the view sets it when it selects.
        item.state = source.state & source.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
    }
    const uintptr_t id = m_nextId++;
    auto it = m_items.emplace(id, std::move(item)).first;
    if (after == TVI_SORT) {
        const uintptr_t predecessor = SortedPredecessor(parentId, it->second.text);
        Link(id, it->second, parentId, predecessor == 0 ? TVI_FIRST : Handle(predecessor));
        if (auto index = m_sorted.find(parentId); index != m_sorted.end()) {
            // After its predecessor, which may be the last entry: then the insert is constant.
            SortIndex& entries = index->second;
            SortEntry entry{qx::text::FoldName(it->second.text), id};
            if (entries.empty() || std::prev(entries.end())->folded <= entry.folded) {
                entries.insert(entries.end(), std::move(entry));
            } else {
                entries.insert(std::move(entry));
            }
        }
    } else {
        Link(id, it->second, parentId, after);
        // An item placed by hand keeps the children sorted only between a smaller and a
        // greater neighbour.
        if (auto index = m_sorted.find(parentId); index != m_sorted.end()) {
            const TreeItem& placed = it->second;
            const bool inOrder =
                (placed.prev == 0 ||
                 qx::text::CompareFolded(m_items.at(placed.prev).text, placed.text) < 0) &&
                (placed.next == 0 ||
                 qx::text::CompareFolded(placed.text, m_items.at(placed.next).text) < 0);
            if (inOrder) {
                index->second.insert(SortEntry{qx::text::FoldName(placed.text), id});
            } else {
                m_sorted.erase(index);
            }
        }
    }
    m_rowsValid = false;
    return Handle(id);
}

// The last child whose text is not greater than `text` before the first that is: a sorted
// insert goes after it (0: first). Equal texts keep the order they came in.
uintptr_t TreeModel::SortedPredecessor(uintptr_t parentId, const std::string& text) {
    if (auto index = m_sorted.find(parentId); index != m_sorted.end()) {
        const SortIndex& entries = index->second;
        const std::string folded = qx::text::FoldName(text);
        // Texts that come in order go last without a search.
        if (!entries.empty() && std::prev(entries.end())->folded <= folded) {
            return std::prev(entries.end())->id;
        }
        auto above = entries.upper_bound(std::string_view(folded));
        return above == entries.begin() ? 0 : std::prev(above)->id;
    }
    // Walk the children as the tree orders them, noting whether that is the sorted order.
    uintptr_t child = parentId == 0 ? m_firstRoot : m_items.at(parentId).firstChild;
    uintptr_t predecessor = 0;
    bool found = false, inOrder = true;
    const std::string* previous = nullptr;
    for (; child != 0; child = m_items.at(child).next) {
        const TreeItem& item = m_items.at(child);
        if (previous != nullptr && qx::text::CompareFolded(*previous, item.text) > 0) {
            inOrder = false;
        }
        previous = &item.text;
        if (!found && qx::text::CompareFolded(item.text, text) > 0) {
            found = true;
        }
        if (!found) {
            predecessor = child;
        }
    }
    if (inOrder) {
        SortIndex& entries = m_sorted[parentId];
        child = parentId == 0 ? m_firstRoot : m_items.at(parentId).firstChild;
        for (; child != 0; child = m_items.at(child).next) {
            entries.insert(entries.end(),
                           SortEntry{qx::text::FoldName(m_items.at(child).text), child});
        }
    }
    return predecessor;
}

// Takes item `id` out of its parent's sorted index, if there is one.
void TreeModel::Forget(uintptr_t parentId, uintptr_t id, const std::string& text) {
    auto index = m_sorted.find(parentId);
    if (index == m_sorted.end()) {
        return;
    }
    const std::string folded = qx::text::FoldName(text);
    auto [first, last] = index->second.equal_range(std::string_view(folded));
    for (auto it = first; it != last; ++it) {
        if (it->id == id) {
            index->second.erase(it);
            return;
        }
    }
}

bool TreeModel::SetText(HTREEITEM handle, std::string text, bool callback) {
    TreeItem* item = Find(handle);
    if (item == nullptr) {
        return false;
    }
    if (qx::text::CompareFolded(item->text, text) != 0) {
        m_sorted.erase(item->parent);
    }
    item->text = std::move(text);
    item->textCallback = callback;
    return true;
}

void TreeModel::Link(uintptr_t id, TreeItem& item, uintptr_t parentId, HTREEITEM after) {
    item.parent = parentId;
    TreeItem* parent = parentId == 0 ? nullptr : &m_items.at(parentId);
    // These are references, so writing to first or last below updates the ends of the parent's
    // child list, or of the top-level list when there is no parent.
    uintptr_t& first = parent ? parent->firstChild : m_firstRoot;
    uintptr_t& last = parent ? parent->lastChild : m_lastRoot;
    uintptr_t prev = last;
    if (after == TVI_FIRST) {
        prev = 0;
    } else if (after != TVI_LAST) {
        const TreeItem* sibling = Find(after);
        // A sibling under another parent would splice two lists together, so it is ignored and the
        // item goes last. The new item is already in the map with its parent set, so a handle
        // equal to its own id must be excluded too, or it would link to itself.
        if (sibling != nullptr && sibling->parent == parentId && Id(after) != id) {
            prev = Id(after);
        }
    }
    // Must be read before the neighbours are changed. Inserting 7 after 2 in the list 2, 5 gives
    // prev 2 and next 5; then 2 points forward to 7 and 5 back to 7. In an empty list both are 0
    // and the item becomes first and last.
    const uintptr_t next = prev == 0 ? first : m_items.at(prev).next;
    item.prev = prev;
    item.next = next;
    if (prev == 0) {
        first = id;
    } else {
        m_items.at(prev).next = id;
    }
    if (next == 0) {
        last = id;
    } else {
        m_items.at(next).prev = id;
    }
}

// Closes the gap between the neighbours, or moves the end of the list when there is no neighbour
// on that side. The item stays in the map with its parent id; DeleteSubtree erases it afterwards.
void TreeModel::Unlink(TreeItem& item) {
    TreeItem* parent = item.parent == 0 ? nullptr : &m_items.at(item.parent);
    uintptr_t& first = parent ? parent->firstChild : m_firstRoot;
    uintptr_t& last = parent ? parent->lastChild : m_lastRoot;
    if (item.prev == 0) {
        first = item.next;
    } else {
        m_items.at(item.prev).next = item.next;
    }
    if (item.next == 0) {
        last = item.prev;
    } else {
        m_items.at(item.next).prev = item.prev;
    }
    item.prev = item.next = 0;
}

void TreeModel::DeleteSubtree(uintptr_t root,
                              const std::function<void(HTREEITEM, const TreeItem&)>& onDelete) {
    // Depth-first without recursion, so that no depth of nesting can exhaust the stack: go
    // down to the last child until reaching a leaf, remove it, and go on from its parent.
    // Children are thus removed before their parent, each from the end of its list.
    uintptr_t id = root;
    while (true) {
        TreeItem& item = m_items.at(id);
        if (item.lastChild != 0) {
            id = item.lastChild;
            continue;
        }
        const uintptr_t parent = item.parent;
        if (onDelete) {
            onDelete(Handle(id), item);
        }
        Forget(parent, id, item.text);
        m_sorted.erase(id);
        Unlink(item);
        m_items.erase(id);
        if (id == root) {
            return;
        }
        id = parent;
    }
}

bool TreeModel::Delete(HTREEITEM handle,
                       const std::function<void(HTREEITEM, const TreeItem&)>& onDelete) {
    if (Find(handle) == nullptr) {
        return false;
    }
    DeleteSubtree(Id(handle), onDelete);
    m_rowsValid = false;
    return true;
}

void TreeModel::Clear(const std::function<void(HTREEITEM, const TreeItem&)>& onDelete) {
    // Each pass unlinks the first top-level item, which moves m_firstRoot on to the next one until
    // it is 0.
    while (m_firstRoot != 0) {
        DeleteSubtree(m_firstRoot, onDelete);
    }
    m_rowsValid = false;
}

HTREEITEM TreeModel::Child(HTREEITEM handle) const {
    if (IsRootHandle(handle)) {
        return Handle(m_firstRoot);
    }
    const TreeItem* item = Find(handle);
    return item ? Handle(item->firstChild) : nullptr;
}

HTREEITEM TreeModel::Next(HTREEITEM handle) const {
    const TreeItem* item = Find(handle);
    return item ? Handle(item->next) : nullptr;
}

HTREEITEM TreeModel::Previous(HTREEITEM handle) const {
    const TreeItem* item = Find(handle);
    return item ? Handle(item->prev) : nullptr;
}

HTREEITEM TreeModel::Parent(HTREEITEM handle) const {
    const TreeItem* item = Find(handle);
    // A top-level item has parent id 0, which becomes a NULL handle rather than TVI_ROOT.
    return item ? Handle(item->parent) : nullptr;
}

const std::vector<HTREEITEM>& TreeModel::Rows() const {
    if (m_rowsValid) {
        return m_rows;
    }
    m_rows.clear();
    // Items the walk below does not reach keep -1, which is what RowOf answers for hidden items.
    for (auto& [id, item] : m_items) {
        item.row = -1;
    }
    // Depth-first, children only below expanded items; an explicit stack keeps deep trees
    // off the call stack.
    std::vector<uintptr_t> stack;
    if (m_firstRoot != 0) {
        stack.push_back(m_firstRoot);
    }
    while (!stack.empty()) {
        const uintptr_t id = stack.back();
        stack.pop_back();
        TreeItem& item = m_items.at(id);
        item.row = static_cast<int>(m_rows.size());
        m_rows.push_back(Handle(id));
        // The sibling is pushed before the child, so the child is popped first and the whole
        // expanded subtree is listed before the next sibling.
        if (item.next != 0) {
            stack.push_back(item.next);
        }
        if ((item.state & TVIS_EXPANDED) && item.firstChild != 0) {
            stack.push_back(item.firstChild);
        }
    }
    m_rowsValid = true;
    return m_rows;
}

int TreeModel::RowOf(HTREEITEM handle) const {
    const TreeItem* item = Find(handle);
    if (item == nullptr) {
        return -1;
    }
    // Called for its effect: it rebuilds the list if needed and so refreshes item->row. The
    // pointer stays valid because Rows neither adds nor removes items.
    Rows();
    return item->row;
}

} // namespace qx::controls
