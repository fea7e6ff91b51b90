// Reading and writing items: sizes, types, compare-and-set, creation and deletion.
#include "StoreFixture.h"

#include <cstring>

namespace {

// Checks how single items are read, compared, written, created and deleted by one party. The tests
// set values with SetNumber and SetText, call the store's item functions directly, then look at
// the answer code, the size handed back and what is stored afterwards. A refused call is followed
// by a look at the buffer or the stored value where it could have done damage.
class ItemTest : public BackendTest {};

TEST_P(ItemTest, ReadAnswersSizesAndRefusesWithoutTouchingTheBuffer) {
    auto s = Party();
    ASSERT_EQ(SetText(*s, kMail, "Address", "a@b.hu"), 0);
    ASSERT_EQ(SetNumber(*s, kMail, "Enabled", 1), 0);

    uint32_t cb = 0;
    // A null buffer asks for the size alone. The text's 6 characters and its terminator make 7.
    ASSERT_EQ(s->ReadItem(kMail, "Address", COMP_TYPE_TEXT, nullptr, &cb, nullptr, 0), 0);
    EXPECT_EQ(cb, 7u);
    ASSERT_EQ(s->ReadItem(kMail, "Enabled", COMP_TYPE_NUMBER, nullptr, &cb), 0);
    EXPECT_EQ(cb, 4u);

    char sz[16];
    // The fill character shows whether a refused read wrote into the buffer.
    std::memset(sz, '#', sizeof sz);
    // One byte less than the 7 needed. The call fails but still puts the needed size into cb, so a
    // caller can allocate and try again.
    cb = 6;
    EXPECT_EQ(s->ReadItem(kMail, "Address", COMP_TYPE_TEXT, sz, &cb), COMP_E_BUFFERTOOSMALL);
    EXPECT_EQ(cb, 7u);
    EXPECT_EQ(sz[0], '#');
    // Reset because the refused read changed it; the full buffer size rules out another size
    // error.
    cb = sizeof sz;
    EXPECT_EQ(s->ReadItem(kMail, "Address", COMP_TYPE_NUMBER, sz, &cb), COMP_E_WRONGTYPE);
    EXPECT_EQ(sz[0], '#');
    EXPECT_EQ(s->ReadItem(kMail, "Missing", COMP_TYPE_TEXT, sz, &cb), COMP_E_NOTFOUND);
    EXPECT_EQ(s->ReadItem(kMail, "Address", 3, sz, &cb), COMP_E_WRONGTYPE);
    EXPECT_EQ(sz[0], '#');
    cb = sizeof sz;
    ASSERT_EQ(s->ReadItem(kMail, "Address", COMP_TYPE_TEXT, sz, &cb), 0);
    EXPECT_STREQ(sz, "a@b.hu");
    EXPECT_EQ(cb, 7u);
}

TEST_P(ItemTest, ChkUpdateItemWritesOnlyOverTheOldValue) {
    auto s = Party();
    ASSERT_EQ(SetNumber(*s, kMail, "Mask", 5), 0);
    ASSERT_EQ(SetText(*s, kMail, "Address", "old"), 0);
    // One compare-and-set with its expected answer and what the item holds afterwards, where
    // "<missing>" means that it must not exist.
    struct Case {
        const char* pszItem;
        uint32_t dwType;
        std::string strOld; // number items: decimal
        std::string strNew;
        int32_t nExpected;
        std::string strAfter;
    } cases[] = {
        {"Mask", COMP_TYPE_NUMBER, "4", "9", COMP_E_CONFLICT, "5"},
        {"Mask", COMP_TYPE_NUMBER, "5", "9", 0, "9"},
        {"Address", COMP_TYPE_TEXT, "OLD", "new", COMP_E_CONFLICT, "old"},
        {"Address", COMP_TYPE_TEXT, "old", "new", 0, "new"},
        {"Address", COMP_TYPE_NUMBER, "0", "1", COMP_E_WRONGTYPE, "new"},
        {"Fresh", COMP_TYPE_NUMBER, "0", "3", 0, "3"},
        {"FreshText", COMP_TYPE_TEXT, "", "t", 0, "t"},
        {"Other", COMP_TYPE_NUMBER, "1", "3", COMP_E_CONFLICT, "<missing>"},
        {"OtherText", COMP_TYPE_TEXT, "x", "t", COMP_E_CONFLICT, "<missing>"},
    };
    // The rows build on each other: Mask is still 5 for the second row because the first was
    // refused. A missing item compares as 0 or as an empty text, so Fresh is created with old
    // value 0 while Other, with old value 1, is a conflict. Texts compare with regard to case.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszItem) + " " + c.strOld + " -> " + c.strNew);
        int32_t n;
        if (c.dwType == COMP_TYPE_NUMBER) {
            const uint32_t dwOld = std::stoul(c.strOld), dwNew = std::stoul(c.strNew);
            n = s->ChkUpdateItem(kMail, c.pszItem, c.dwType, &dwNew, 4, &dwOld, 4);
        } else {
            // The sizes passed for texts include the terminator.
            n = s->ChkUpdateItem(kMail, c.pszItem, c.dwType, c.strNew.c_str(),
                                 static_cast<uint32_t>(c.strNew.size() + 1), c.strOld.c_str(),
                                 static_cast<uint32_t>(c.strOld.size() + 1));
        }
        EXPECT_EQ(n, c.nExpected);
        uint32_t dwType = 0, cb = 0;
        // A failed query is taken as a missing item, so a refused update must not have created
        // one.
        if (s->QueryItem(kMail, c.pszItem, &dwType, &cb) != 0)
            EXPECT_EQ(c.strAfter, "<missing>");
        else if (dwType == COMP_TYPE_NUMBER)
            EXPECT_EQ(std::to_string(GetNumber(*s, kMail, c.pszItem)), c.strAfter);
        else
            EXPECT_EQ(GetText(*s, kMail, c.pszItem), c.strAfter);
    }
}

TEST_P(ItemTest, MalformedValuesAreRefused) {
    auto s = Party();
    const uint32_t dw = 1;
    // A number has to be exactly 4 bytes; this passes 2.
    EXPECT_EQ(s->ChkUpdateItem(kMail, "N", COMP_TYPE_NUMBER, &dw, 2, nullptr, 0),
              COMP_E_INVALIDARG);
    EXPECT_EQ(s->ChkUpdateItem(kMail, "T", COMP_TYPE_TEXT, "x", 0, nullptr, 0), COMP_E_INVALIDARG);
    EXPECT_EQ(s->ChkUpdateItem(kMail, "N", COMP_TYPE_NUMBER, nullptr, 4, nullptr, 0),
              COMP_E_INVALIDARG);
    EXPECT_EQ(s->ChkUpdateItem(kMail, "N", 7, &dw, 4, nullptr, 0), COMP_E_WRONGTYPE);
    // A text without terminator within its size is taken up to its size, never beyond.
    const char raw[3] = {'a', 'b', 'c'};
    // The size ends the text after "ab", so the 'c' behind it must not be stored.
    ASSERT_EQ(s->ChkUpdateItem(kMail, "T", COMP_TYPE_TEXT, raw, 2, nullptr, 0), 0);
    EXPECT_EQ(GetText(*s, kMail, "T"), "ab");
}

TEST_P(ItemTest, CreationAndDeletion) {
    auto s = Party();
    const uint32_t dwZero = 0;
    ASSERT_EQ(s->CreateItem(kMail, "Ab", COMP_TYPE_NUMBER, &dwZero, 4), 0);
    // The same spelling again is refused, unlike the change of case further down.
    EXPECT_EQ(s->CreateItem(kMail, "Ab", COMP_TYPE_NUMBER, &dwZero, 4), COMP_E_EXISTS);
    // A name that differs only in case takes the new spelling and keeps the value.
    ASSERT_EQ(SetNumber(*s, kMail, "Ab", 8), 0);
    ASSERT_EQ(s->CreateItem(kMail, "AB", COMP_TYPE_NUMBER, &dwZero, 4), 0);
    EXPECT_EQ(GetNumber(*s, kMail, "ab"), 8);
    // The search hands back the stored spelling, which a lookup by name would not show because it
    // ignores case.
    QXFINDHANDLE h{};
    char sz[COMP_MAX_PATH];
    uint32_t cb = sizeof sz;
    ASSERT_EQ(s->FindFirstItem(kMail, &h, sz, &cb), 0);
    EXPECT_STREQ(sz, "AB");
    s->FindCloseItem(&h);

    // The item holds 8 and the call passes 0, yet it is deleted: the value given here is not
    // compared with the stored one.
    EXPECT_EQ(s->DeleteItem(kMail, "ab", COMP_TYPE_NUMBER, &dwZero, 4), 0);
    EXPECT_EQ(GetNumber(*s, kMail, "AB"), -1);
    EXPECT_EQ(s->DeleteItem(kMail, "ab", COMP_TYPE_NUMBER, &dwZero, 4), COMP_E_NOTFOUND);
}

TEST_P(ItemTest, ATextOverTheBackendsLimitIsRefusedAndTheStoredValueStays) {
    // Just over the largest text each backend stores (the file: the database's 1e9-byte
    // length limit less a row's other columns; the server: 256 MiB).
    const bool bFile = GetParam() == Backend::File;
    // That is 999,995,904 bytes for the file and 268,435,456 for the server.
    const size_t cbLimit = bFile ? 1000000000u - 4096u : 256u * 1024 * 1024;
    auto s = Party();
    ASSERT_EQ(SetText(*s, kMail, "Signature", "kept"), 0);
    {
        // For the file 960 MiB are 1,006,632,960 bytes, above the limit; the server's text exceeds
        // its limit by one byte. The block frees the string before the values are read back.
        std::string strHuge(bFile ? size_t{960} * 1024 * 1024 : cbLimit + 1, 's');
        EXPECT_EQ(SetText(*s, kMail, "Signature", strHuge), COMP_E_TOOLARGE);
        // The error text has to name the limit in bytes, so that a user can tell what would fit.
        EXPECT_NE(std::string(CQxCompMan::LastErrorText()).find(std::to_string(cbLimit)),
                  std::string::npos)
            << CQxCompMan::LastErrorText();
    }
    EXPECT_EQ(GetText(*s, kMail, "Signature"), "kept");
    // A second party reads the store afresh, so the old value is not merely what the first one
    // remembers.
    EXPECT_EQ(GetText(*Party(), kMail, "Signature"), "kept");
}

QX_STORE_BACKENDS(ItemTest);

} // namespace
