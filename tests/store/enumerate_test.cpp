// Enumerating the items of a component and the components below a path.
#include "StoreFixture.h"

#include <vector>

namespace {

// Walks items and sub-entries through find handles and compares the names, their order and the
// closing code with what was written before. Items and SubEntries each drive a whole walk: a first
// call, next calls until a code other than 0 comes back, then the close. They return the names and
// leave the ending code in nEnd. Tests that need a tight buffer or a write in mid-walk make the
// calls by hand.
class EnumerateTest : public BackendTest {
protected:
    std::vector<std::string> Items(CQxCompMan& s, const char* pszPath, int32_t& nEnd) {
        std::vector<std::string> out;
        QXFINDHANDLE h{};
        char sz[COMP_MAX_PATH];
        uint32_t cb = sizeof sz;
        // cb carries the buffer size in and can come back as a name's size, so it is set again
        // before each call.
        for (nEnd = s.FindFirstItem(pszPath, &h, sz, &cb); nEnd == 0;
             cb = sizeof sz, nEnd = s.FindNextItem(&h, sz, &cb))
            out.emplace_back(sz);
        // Closing must succeed even when the first call failed, as it does for the path "Bad".
        EXPECT_EQ(s.FindCloseItem(&h), 0);
        return out;
    }
    std::vector<std::string> SubEntries(CQxCompMan& s, const char* pszPath, int32_t& nEnd) {
        std::vector<std::string> out;
        QXFINDHANDLE h{};
        char sz[COMP_MAX_PATH];
        for (nEnd = s.FindFirstSubEntry(pszPath, &h, sz); nEnd == 0;
             nEnd = s.FindNextSubEntry(&h, sz))
            out.emplace_back(sz);
        EXPECT_EQ(s.FindCloseSubEntry(&h), 0);
        return out;
    }
};

TEST_P(EnumerateTest, ItemsComeInFoldedNameOrderAndEndWithNoMoreItems) {
    auto s = Party();
    for (const char* psz : {"c", "A", "b", "#rights"})
        ASSERT_EQ(SetNumber(*s, kMail, psz, 0), 0);
    int32_t nEnd = 0;
    EXPECT_EQ(Items(*s, kMail, nEnd), (std::vector<std::string>{"#rights", "A", "b", "c"}));
    EXPECT_EQ(nEnd, COMP_E_NOMOREITEMS);
    // A well-formed path that holds nothing ends like a finished walk; a malformed one gets its
    // own code.
    EXPECT_TRUE(Items(*s, "Local:\\Nothing", nEnd).empty());
    EXPECT_EQ(nEnd, COMP_E_NOMOREITEMS);
    EXPECT_TRUE(Items(*s, "Bad", nEnd).empty());
    EXPECT_EQ(nEnd, COMP_E_BADPATH);
}

TEST_P(EnumerateTest, SmallNameBufferKeepsTheCursorAndBadHandlesAreRefused) {
    auto s = Party();
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 0), 0);
    QXFINDHANDLE h{};
    char sz[COMP_MAX_PATH];
    // "Enabled" needs 7 characters and a terminator, so 3 is refused and cb returns 8. The next
    // call passes that 8 and gets the same item: the refusal opened the handle without stepping
    // past the name.
    uint32_t cb = 3;
    EXPECT_EQ(s->FindFirstItem(kMail, &h, sz, &cb), COMP_E_BUFFERTOOSMALL);
    EXPECT_EQ(cb, 8u);
    ASSERT_EQ(s->FindNextItem(&h, sz, &cb), 0);
    EXPECT_STREQ(sz, "Enabled");
    EXPECT_EQ(s->FindCloseItem(&h), 0);
    EXPECT_EQ(s->FindCloseItem(&h), 0);
    EXPECT_EQ(s->FindNextItem(&h, sz, &cb), COMP_E_BADHANDLE);
    int nJunk = 0;
    QXFINDHANDLE hJunk{&nJunk};
    EXPECT_EQ(s->FindNextItem(&hJunk, sz, &cb), COMP_E_BADHANDLE);
}

TEST_P(EnumerateTest, EnumerationIsASnapshot) {
    auto s = Party();
    auto other = Party();
    ASSERT_EQ(SetNumber(*s, kMail, "a", 0), 0);
    ASSERT_EQ(SetNumber(*s, kMail, "b", 0), 0);
    QXFINDHANDLE h{};
    char sz[COMP_MAX_PATH];
    uint32_t cb = sizeof sz;
    ASSERT_EQ(s->FindFirstItem(kMail, &h, sz, &cb), 0);
    // "aa" sorts between "a" and "b", so a walk over live data would return it next.
    ASSERT_EQ(SetNumber(*other, kMail, "aa", 0), 0);
    cb = sizeof sz;
    ASSERT_EQ(s->FindNextItem(&h, sz, &cb), 0);
    EXPECT_STREQ(sz, "b");
    cb = sizeof sz;
    EXPECT_EQ(s->FindNextItem(&h, sz, &cb), COMP_E_NOMOREITEMS);
    s->FindCloseItem(&h);
}

TEST_P(EnumerateTest, SubEntriesListTheComponentsDirectlyBelow) {
    auto s = Party();
    ASSERT_EQ(SetNumber(*s, "Local:\\Alerts\\Zeta\\Deep", "x", 0), 0);
    ASSERT_EQ(SetNumber(*s, "Local:\\Alerts\\alpha", "x", 0), 0);
    ASSERT_EQ(SetNumber(*s, kMail, "x", 0), 0);
    int32_t nEnd = 0;
    EXPECT_EQ(SubEntries(*s, "Local:", nEnd), (std::vector<std::string>{"Alerts", "MailNotifier"}));
    EXPECT_EQ(nEnd, COMP_E_NOMOREITEMS);
    // Byte order would put "Zeta" before "alpha". The path matches in capitals, while the names
    // keep their written case.
    EXPECT_EQ(SubEntries(*s, "Local:\\ALERTS", nEnd), (std::vector<std::string>{"alpha", "Zeta"}));
    EXPECT_TRUE(SubEntries(*s, kMail, nEnd).empty());
    EXPECT_EQ(nEnd, COMP_E_NOMOREITEMS);
}

QX_STORE_BACKENDS(EnumerateTest);

} // namespace
