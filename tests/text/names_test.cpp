// One name, one answer: what the registry finds, every other layer finds and orders alike.
#include <afx.h>
#include <commctrl.h>
#include <windows.h>

#include "QXCompM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A name as stored and the spelling it is asked for by, in each script the folding covers.
struct NamePair {
    // Used only to label failures with the script being tested.
    const char* script;
    const char* stored;
    // Must fold to the same bytes as stored, because each layer is expected to treat the two as
    // one name.
    const char* asked;
};

// In the ASCII pair the asked spelling is upper case, in the others it is lower case. Code that
// lowered only the stored side would pass the others but fail this one.
constexpr NamePair kPairs[] = {
    {"ASCII", "MailNotifier", "MAILNOTIFIER"},
    {"Latin-1", "ÉVA", "éva"},
    {"Latin Extended-A", "ŁÓDŹ", "łódź"},
    {"Greek", "ΩΜΕΓΑ", "ωμεγα"},
    {"Cyrillic", "ЖУК", "жук"},
};

// Names in the order of their folded bytes, the order the store lists them in.
const std::vector<std::string> kOrdered = {"alpha", "Zulu", "édes",  "Éva", "łaba",
                                           "Łódź",  "ωa",   "Ωmega", "Жук"};

// Gives each test its own registry key, store and parent window, with the registry and store files
// in a temporary folder. The helpers create child controls under that window and read a tree's
// items back in display order.
class NamesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qx-names-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // Set before the first registry call, so that the key created next goes into the temporary
        // registry file.
        setenv("QX_REGISTRY", (m_dir / "registry.reg").c_str(), 1);
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Names", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &m_root, nullptr),
                  ERROR_SUCCESS);
        m_store = std::make_unique<CQxCompMan>((m_dir / "store.db").c_str());
        m_parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
    }
    void TearDown() override {
        // Destroying the parent also destroys child controls that a test left open. The store and
        // the key are closed next, before their folder is removed.
        DestroyWindow(m_parent);
        m_store.reset();
        RegCloseKey(m_root);
        unsetenv("QX_REGISTRY");
        std::filesystem::remove_all(m_dir);
    }

    HWND Child(const char* cls, DWORD style = 0) {
        HWND hwnd = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200,
                                    m_parent, nullptr, nullptr, nullptr);
        // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_NE(hwnd, nullptr) << cls;
        return hwnd;
    }

    static void InsertSorted(HWND tree, const std::string& text) {
        TVINSERTSTRUCTA is{};
        is.hParent = TVI_ROOT;
        // TVI_SORT makes the control choose the position by its own text comparison, which is what
        // the tests examine.
        is.hInsertAfter = TVI_SORT;
        is.item.mask = TVIF_TEXT;
        is.item.pszText = const_cast<char*>(text.c_str());
        ASSERT_NE(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)), 0);
    }

    static std::vector<std::string> TreeTexts(HWND tree) {
        std::vector<std::string> texts;
        // Starts at the first root item and follows TVGN_NEXT, so only top-level items are listed,
        // in display order.
        auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        while (item != nullptr) {
            // A text of 64 bytes or more would be cut; the names used in these tests are far
            // shorter.
            char buffer[64] = {};
            TVITEMA tv{};
            tv.mask = TVIF_TEXT;
            tv.hItem = item;
            tv.pszText = buffer;
            tv.cchTextMax = sizeof buffer;
            SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
            texts.emplace_back(buffer);
            item = reinterpret_cast<HTREEITEM>(
                SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
        }
        return texts;
    }

    std::filesystem::path m_dir;
    HKEY m_root = nullptr; // HKEY_LOCAL_MACHINE\SOFTWARE\Names
    std::unique_ptr<CQxCompMan> m_store;
    HWND m_parent = nullptr;
};

TEST_F(NamesTest, ANameTheRegistryFindsEveryLayerFinds) {
    for (const NamePair& pair : kPairs) {
        SCOPED_TRACE(pair.script);
        const std::string stored = pair.stored, asked = pair.asked;

        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(m_root, pair.stored, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        DWORD one = 1;
        // The value has the same name as its key, so one pair checks both the lookup of values and
        // the lookup of keys.
        EXPECT_EQ(RegSetValueExA(key, pair.stored, 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&one), sizeof one),
                  ERROR_SUCCESS);
        // With no output pointers the query only tells whether the value exists under the other
        // spelling.
        EXPECT_EQ(RegQueryValueExA(key, pair.asked, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // Reset so that, if the open below fails, RegCloseKey is not given the handle that was
        // just closed.
        key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(m_root, pair.asked, 0, KEY_READ, &key), ERROR_SUCCESS);
        RegCloseKey(key);

        // Kept in a named string because wc holds only a pointer to its characters.
        const std::string className = "Names " + stored;
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = className.c_str();
        ASSERT_NE(RegisterClassA(&wc), 0);
        WNDCLASSA found{};
        EXPECT_TRUE(GetClassInfoA(nullptr, ("Names " + asked).c_str(), &found));
        EXPECT_TRUE(UnregisterClassA(className.c_str(), nullptr));

        uint32_t number = 7;
        ASSERT_EQ(m_store->ChkUpdateItem("Local:\\Names", pair.stored, COMP_TYPE_NUMBER, &number,
                                         sizeof number, nullptr, 0),
                  0);
        uint32_t read = 0, size = sizeof read;
        EXPECT_EQ(m_store->ReadItem("Local:\\Names", pair.asked, COMP_TYPE_NUMBER, &read, &size),
                  0);

        // Equal names keep the order they were inserted in, whichever spelling comes first.
        HWND tree = Child(WC_TREEVIEWA);
        InsertSorted(tree, stored + " 2");
        InsertSorted(tree, asked + " 1");
        InsertSorted(tree, asked + " 3");
        InsertSorted(tree, stored + " 1");
        // With s for stored and a for asked, the insertions give s2, then a1 s2, then a1 s2 a3,
        // then a1 s1 s2 a3. The digit decides between differing texts, and s1 goes after a1
        // because it ties with it and came later.
        EXPECT_EQ(TreeTexts(tree), (std::vector<std::string>{asked + " 1", stored + " 1",
                                                             stored + " 2", asked + " 3"}));
        DestroyWindow(tree);

        HWND list = Child(WC_LISTVIEWA, LVS_REPORT);
        LVITEMA row{};
        row.mask = LVIF_TEXT;
        row.pszText = const_cast<char*>(pair.stored);
        // The new row has index 0, which is also what the search below must answer; a failed
        // search gives -1.
        ASSERT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)), 0);
        LVFINDINFOA find{};
        find.flags = LVFI_STRING;
        find.psz = pair.asked;
        // A start of -1 makes the search begin with the first row.
        EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(&find)),
                  0);
        DestroyWindow(list);

        HWND combo = Child("COMBOBOX", CBS_DROPDOWNLIST);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pair.stored));
        // CB_FINDSTRINGEXACT compares the whole text, not a prefix, and answers -1 when nothing
        // matches, so 0 means the added entry was found.
        EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(pair.asked)),
                  0);
        DestroyWindow(combo);

        HWND owner = Child("STATIC");
        // Any non-null value would do: null is what GetPropA answers for a property it cannot
        // find.
        HANDLE data = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x5a));
        ASSERT_TRUE(SetPropA(owner, pair.stored, data));
        EXPECT_EQ(GetPropA(owner, pair.asked), data);
        // Removal answers the data it removed, so this shows that the other spelling reaches the
        // same property here too.
        EXPECT_EQ(RemovePropA(owner, pair.asked), data);
        DestroyWindow(owner);

        EXPECT_EQ(CString(pair.stored).CompareNoCase(pair.asked), 0);
        EXPECT_EQ(lstrcmpiA(pair.stored, pair.asked), 0);
    }
}

TEST_F(NamesTest, EveryLayerOrdersNamesAsTheStoreLists) {
    HWND tree = Child(WC_TREEVIEWA);
    HWND combo = Child("COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT);
    // Names go in from last to first, so a layer that merely kept the order of insertion would
    // list them reversed and fail.
    for (auto name = kOrdered.rbegin(); name != kOrdered.rend(); ++name) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(m_root, name->c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        uint32_t number = 1;
        ASSERT_EQ(m_store->ChkUpdateItem("Local:\\Names", name->c_str(), COMP_TYPE_NUMBER, &number,
                                         sizeof number, nullptr, 0),
                  0);
        InsertSorted(tree, *name);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name->c_str()));
    }

    std::vector<std::string> registry, listed, combined;
    char buffer[COMP_MAX_PATH];
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExA replaces the size with the length of the name it returns, so the full
        // buffer size is set again before each call.
        DWORD size = sizeof buffer;
        if (RegEnumKeyExA(m_root, i, buffer, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        registry.emplace_back(buffer);
    }
    QXFINDHANDLE find{};
    uint32_t size = sizeof buffer;
    // The step expression restores size before it asks for the next item, for the same reason as
    // in the registry loop. Any nonzero result ends the listing.
    for (int32_t rc = m_store->FindFirstItem("Local:\\Names", &find, buffer, &size); rc == 0;
         size = sizeof buffer, rc = m_store->FindNextItem(&find, buffer, &size))
        listed.emplace_back(buffer);
    m_store->FindCloseItem(&find);
    for (LRESULT i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
        // This message carries no buffer size, so the buffer has to be large enough for every
        // entry beforehand.
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        combined.emplace_back(buffer);
    }

    EXPECT_EQ(listed, kOrdered);
    EXPECT_EQ(registry, kOrdered);
    EXPECT_EQ(TreeTexts(tree), kOrdered);
    EXPECT_EQ(combined, kOrdered);
    // Comparing neighbours covers the whole list, and requiring less than 0 also rules out ties.
    // "Zulu" comes before "édes" because a folded z is byte 0x7A while é starts with 0xC3 in
    // UTF-8.
    for (size_t i = 1; i < kOrdered.size(); ++i) {
        EXPECT_LT(CString(kOrdered[i - 1].c_str()).CompareNoCase(kOrdered[i].c_str()), 0)
            << kOrdered[i];
        EXPECT_LT(lstrcmpiA(kOrdered[i - 1].c_str(), kOrdered[i].c_str()), 0) << kOrdered[i];
    }
}

} // namespace
