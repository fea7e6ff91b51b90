// CString: sharing and copy-on-write, clamped indexes, editing, UTF-8 awareness, buffers,
// formatting and string resources.
#include <afx.h>

#include "afxtestres.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// The cast to LPCSTR yields the string's own text pointer, so equal pointers mean a shared buffer
// and unequal ones a private copy. The text checks alone could not tell the two apart.
TEST(CStringSharing, CopiesShareUntilOneIsWritten) {
    CString a("shared text");
    CString b = a;
    EXPECT_EQ(static_cast<LPCSTR>(a), static_cast<LPCSTR>(b));

    b.SetAt(0, 'S');
    EXPECT_STREQ(a, "shared text");
    EXPECT_STREQ(b, "Shared text");
    EXPECT_NE(static_cast<LPCSTR>(a), static_cast<LPCSTR>(b));

    CString c = a;
    // Three more ways to write are tried on a fresh share of a: appending, writing through a raw
    // pointer, and changing case in place. Each has to detach first, or the later check of a would
    // see the change.
    c += "!";
    CString d = a;
    // A minimum of 0 asks for no extra room, yet the pointer must lead to a private copy because
    // the caller writes through it.
    d.GetBuffer(0)[0] = 'X';
    d.ReleaseBuffer();
    CString e = a;
    e.MakeUpper();
    EXPECT_STREQ(a, "shared text");
    EXPECT_STREQ(c, "shared text!");
    EXPECT_STREQ(d, "Xhared text");
    EXPECT_STREQ(e, "SHARED TEXT");
}

// Each string becomes empty by another route: default construction, an empty literal, a null
// pointer, a repeat count of zero, and Empty() on a filled string. Comparing pointers with a shows
// that they all end at the same buffer.
TEST(CStringSharing, EmptyStringsShareOneBuffer) {
    CString a, b(""), c(static_cast<LPCSTR>(nullptr)), d('x', 0), e("text");
    e.Empty();
    for (const CString* s : {&b, &c, &d, &e}) {
        EXPECT_EQ(static_cast<LPCSTR>(a), static_cast<LPCSTR>(*s));
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->GetLength(), 0);
    }
    // A start beyond the end of an empty string yields an empty string.
    CString f = a.Mid(3);
    EXPECT_STREQ(f, "");
}

TEST(CStringSharing, LockedBufferIsNotShared) {
    CString a("locked");
    LPSTR p = a.LockBuffer();
    // While a is locked, p may be written at any moment, so the copy has to take its own text. If
    // it shared, the 'L' written through p below would show up in b.
    CString b = a;
    EXPECT_NE(static_cast<LPCSTR>(b), static_cast<LPCSTR>(p));
    p[0] = 'L';
    EXPECT_STREQ(b, "locked");
    // Assigning into a locked string keeps its buffer.
    a = CString("other");
    // The characters are copied into the locked buffer instead of taking over the temporary's
    // buffer, so p stays valid. The new text has five characters against the old six, so no growth
    // is needed here.
    EXPECT_EQ(static_cast<LPCSTR>(a), static_cast<LPCSTR>(p));
    a.UnlockBuffer();
    // Once unlocked, the string can be shared again.
    CString c = a;
    EXPECT_EQ(static_cast<LPCSTR>(c), static_cast<LPCSTR>(a));
}

TEST(CStringSharing, CountIsSafeAcrossThreads) {
    CString original("text shared by many threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&original] {
            // Each pass takes two shares of the text and splits one off by appending, so the share
            // count rises and falls while the other threads do the same. A lost update could free
            // the text early or let the append write into the original.
            for (int i = 0; i < 2000; ++i) {
                CString copy = original;
                CString other = copy;
                other += "x";
                // A failed assertion returns from the lambda only, so it ends this thread's loop
                // and not the test.
                ASSERT_EQ(copy.GetLength(), 27);
            }
        });
    // The threads hold a reference to the local string, so they must be joined before it is
    // checked and destroyed. Destroying a thread object that is still joinable would also end the
    // process.
    for (auto& t : threads)
        t.join();
    EXPECT_STREQ(original, "text shared by many threads");
}

TEST(CStringConstruct, FromPartsAndRepeats) {
    EXPECT_STREQ(CString("abcdef", 3), "abc");
    EXPECT_STREQ(CString("ab", 10), "ab"); // stops at the terminator
    // Negative lengths and repeat counts give an empty string and are not taken as huge unsigned
    // sizes.
    EXPECT_STREQ(CString("abc", -1), "");
    EXPECT_STREQ(CString('z', 4), "zzzz");
    EXPECT_STREQ(CString('z', -4), "");
    CString a("x");
    a = 'y';
    EXPECT_STREQ(a, "y");
    a = static_cast<LPCSTR>(nullptr);
    EXPECT_TRUE(a.IsEmpty());
}

TEST(CStringConstruct, AssignFromOwnText) {
    CString a("0123456789");
    // The source lies inside the buffer being assigned to, so it must be read before that text is
    // overwritten or released. Starting at index 4, the ten digits leave "456789".
    a = static_cast<LPCSTR>(a) + 4;
    EXPECT_STREQ(a, "456789");
    // Source and destination are the same string: six characters become twelve, and the old text
    // must stay readable until it has been copied, even if the buffer is replaced.
    a += a;
    EXPECT_STREQ(a, "456789456789");
    // Index 6 of the twelve characters is the second "456789", so six more are appended.
    a += static_cast<LPCSTR>(a) + 6;
    EXPECT_STREQ(a, "456789456789456789");
}

TEST(CStringConstruct, AppendGrowsAndConcatenates) {
    CString s;
    std::string expected;
    // Adding one character at a time takes the string through repeated growth, while the
    // std::string is built in step as the reference. The cycling alphabet makes a lost or
    // misplaced character visible.
    for (int i = 0; i < 1000; ++i) {
        s += static_cast<char>('a' + i % 26);
        expected += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(std::string(s), expected);
    EXPECT_STREQ(CString("ab") + CString("cd"), "abcd");
    EXPECT_STREQ(CString("ab") + "cd", "abcd");
    EXPECT_STREQ("ab" + CString("cd"), "abcd");
    EXPECT_STREQ(CString("ab") + 'c', "abc");
    EXPECT_STREQ('a' + CString("bc"), "abc");
}

TEST(CStringAccess, IndexesOutsideTheStringAreHarmless) {
    CString s("abc");
    EXPECT_EQ(s.GetAt(0), 'a');
    EXPECT_EQ(s[2], 'c');
    // Index 3 equals the length and reads as the terminator. Writing at that index is ignored
    // below, which keeps the terminator in place.
    EXPECT_EQ(s.GetAt(3), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    s.SetAt(3, 'x');
    s.SetAt(-1, 'x');
    EXPECT_STREQ(s, "abc");
}

TEST(CStringCompare, OrderAndEquality) {
    CString abc("abc");
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE(abc == CString("abc"));
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE(abc < "abd");
    EXPECT_TRUE("abb" < abc);
    EXPECT_TRUE(abc > CString("ab"));
    EXPECT_TRUE(abc <= "abc");
    // A null pointer compares like an empty string, both here and in Compare below.
    EXPECT_TRUE(CString() == static_cast<LPCSTR>(nullptr));
    EXPECT_LT(abc.Compare("abd"), 0);
    EXPECT_GT(abc.Compare(nullptr), 0);
    // Compare is case-sensitive: 'A' (65) sorts before 'a' (97).
    EXPECT_LT(CString("ABC").Compare("abc"), 0);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_EQ(CString("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP").CompareNoCase("árvíztűrő tükörfúrógép"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    // Ignoring case must not merge different letters: "ő" and "Ö" differ in their accent as well
    // as their case.
    EXPECT_NE(CString("ő").CompareNoCase("Ö"), 0);
    EXPECT_EQ(CString("ABC").CollateNoCase("abc"), 0);
    EXPECT_LT(CString("abc").Collate("abd"), 0);
}

// A row of the substring table. Only "Mid" uses b; the rows for the other operations put 0 there.
struct SubCase {
    const char* op;
    int a;
    int b;
    const char* expected;
};

TEST(CStringSubstring, ClampsFirstAndCount) {
    const CString s("abcdef");
    // A negative start moves to 0 without shortening the count, so Mid(-3, 2) is "ab". For Mid(1,
    // INT_MAX) the count has to be limited to the five remaining characters, because 1 + INT_MAX
    // overflows an int.
    const SubCase cases[] = {
        {"Mid", 2, 3, "cde"},  {"Mid", 4, 10, "ef"},       {"Mid", -3, 2, "ab"},
        {"Mid", 7, 2, ""},     {"Mid", 2, -1, ""},         {"Mid", 1, INT_MAX, "bcdef"},
        {"Mid1", 3, 0, "def"}, {"Mid1", 9, 0, ""},         {"Mid1", -2, 0, "abcdef"},
        {"Left", 2, 0, "ab"},  {"Left", 99, 0, "abcdef"},  {"Left", -1, 0, ""},
        {"Right", 2, 0, "ef"}, {"Right", 99, 0, "abcdef"}, {"Right", -1, 0, ""},
    };
    for (const auto& c : cases) {
        std::string op = c.op;
        // Any operation name other than the first three falls through to Right, so a misspelt row
        // would test Right.
        CString r = op == "Mid"    ? s.Mid(c.a, c.b)
                    : op == "Mid1" ? s.Mid(c.a)
                    : op == "Left" ? s.Left(c.a)
                                   : s.Right(c.a);
        EXPECT_STREQ(r, c.expected) << c.op << "(" << c.a << ", " << c.b << ")";
    }
}

TEST(CStringSubstring, SpansWorkOnWholeCharacters) {
    EXPECT_STREQ(CString("123abc").SpanIncluding("0123456789"), "123");
    EXPECT_STREQ(CString("abc;def").SpanExcluding(";,"), "abc");
    EXPECT_STREQ(CString("abc").SpanExcluding(";"), "abc");
    // "Ő" shares its first byte with "ő"; a byte-wise set would stop or span wrongly.
    EXPECT_STREQ(CString("ŐŐx").SpanIncluding("ő"), "");
    EXPECT_STREQ(CString("őőx").SpanIncluding("ő"), "őő");
    EXPECT_STREQ(CString("aŐb").SpanExcluding("ő"), "aŐb");
    // Positions count bytes: 'a' is at 0, "Ő" takes 1 and 2, 'b' is at 3, so "ő" starts at 4.
    EXPECT_EQ(CString("aŐbő").FindOneOf("ő"), 4);
}

TEST(CStringSearch, FindFromAStart) {
    // The three words start at 0, 4 and 8, and the length is 11. A start of 11 therefore finds
    // nothing, while a negative start searches from 0.
    const CString s("one two one");
    EXPECT_EQ(s.Find('o'), 0);
    EXPECT_EQ(s.Find('o', 1), 6);
    EXPECT_EQ(s.Find('o', -5), 0);
    EXPECT_EQ(s.Find('o', 11), -1);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find("one", 1), 8);
    EXPECT_EQ(s.Find("one", 100), -1);
    EXPECT_EQ(s.Find("", 4), 4);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    // The earliest match in the text wins, whatever the order of the set: 't' is at 4 and 'w' at
    // 5.
    EXPECT_EQ(s.FindOneOf("wt"), 4);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
}

TEST(CStringEdit, ReplaceRemoveInsertDelete) {
    struct Case {
        const char* start;
        std::function<int(CString&)> edit;
        // The value returned by the edit: the number of matches for Replace and Remove, the new
        // length for Insert and Delete. Delete(9, 1) removes nothing and still returns 6.
        int result;
        const char* expected;
    } cases[] = {
        {"a.b.c", [](CString& s) { return s.Replace('.', '-'); }, 2, "a-b-c"},
        {"aaaa", [](CString& s) { return s.Replace("aa", "b"); }, 2, "bb"},
        {"x--y--", [](CString& s) { return s.Replace("--", "<->"); }, 2, "x<->y<->"},
        {"abc", [](CString& s) { return s.Replace("", "z"); }, 0, "abc"},
        {"abc", [](CString& s) { return s.Replace("b", nullptr); }, 1, "ac"},
        {"banana", [](CString& s) { return s.Remove('a'); }, 3, "bnn"},
        {"abc", [](CString& s) { return s.Insert(1, "XY"); }, 5, "aXYbc"},
        {"abc", [](CString& s) { return s.Insert(99, 'Z'); }, 4, "abcZ"},
        {"abc", [](CString& s) { return s.Insert(-5, 'Z'); }, 4, "Zabc"},
        {"abcdef", [](CString& s) { return s.Delete(1, 2); }, 4, "adef"},
        {"abcdef", [](CString& s) { return s.Delete(4, 99); }, 4, "abcd"},
        {"abcdef", [](CString& s) { return s.Delete(9, 1); }, 6, "abcdef"},
        {"abcdef", [](CString& s) { return s.Delete(-2); }, 5, "bcdef"},
    };
    for (auto& c : cases) {
        CString s(c.start);
        // A second share makes each edit start on shared text, so it must detach before changing
        // anything.
        CString keep = s;
        EXPECT_EQ(c.edit(s), c.result) << c.start << " -> " << c.expected;
        EXPECT_STREQ(s, c.expected);
        EXPECT_STREQ(keep, c.start); // the shared original is untouched
    }
}

TEST(CStringEdit, TrimWhitespaceCharAndSet) {
    struct Case {
        const char* start;
        // The lambdas capture nothing, so they convert to a plain function pointer.
        void (*trim)(CString&);
        const char* expected;
    } cases[] = {
        {" \t\r\n x y \n", [](CString& s) { s.TrimLeft(); }, "x y \n"},
        {" \t x y \r\n", [](CString& s) { s.TrimRight(); }, " \t x y"},
        {"   ", [](CString& s) { s.TrimRight(); }, ""},
        {"--x--", [](CString& s) { s.TrimLeft('-'); }, "x--"},
        {"--x--", [](CString& s) { s.TrimRight('-'); }, "--x"},
        {"<[x]>", [](CString& s) { s.TrimLeft("<["); }, "x]>"},
        {"<[x]>", [](CString& s) { s.TrimRight("]>"); }, "<[x"},
        {"  x  ", [](CString& s) { s.Trim(); }, "x"},
        // Trailing "Ő" is not "ő", though they share their lead byte.
        {"aőŐ", [](CString& s) { s.TrimRight("ő"); }, "aőŐ"},
        {"aŐőő", [](CString& s) { s.TrimRight("ő"); }, "aŐ"},
    };
    for (auto& c : cases) {
        CString s(c.start);
        c.trim(s);
        EXPECT_STREQ(s, c.expected) << "from \"" << c.start << "\"";
    }
}

TEST(CStringCase, LatinLettersAndReverseKeepUtf8) {
    CString s("Központi Értesítő, ÿ ß 1x");
    s.MakeUpper();
    // "ÿ" becomes "Ÿ", which lies outside the Latin-1 range, while "ß" has no single capital in
    // this mapping and stays as it is.
    EXPECT_STREQ(s, "KÖZPONTI ÉRTESÍTŐ, Ÿ ß 1X");
    s.MakeLower();
    EXPECT_STREQ(s, "központi értesítő, ÿ ß 1x");
    // Whole characters are reversed: the two bytes of "ő" and the three of "€" keep their inner
    // order.
    CString r("aőb€c");
    r.MakeReverse();
    EXPECT_STREQ(r, "c€bőa");
    CString bad("a\xC5z"); // a lone lead byte stays a byte of its own
    bad.MakeReverse();
    // The literal is split because a hex escape takes in every hex digit that follows, and 'a' is
    // one.
    EXPECT_STREQ(bad, "z\xC5"
                      "a");
}

TEST(CStringFormat, AnyLengthAndOwnText) {
    CString s;
    // The format %05.1f rounds to 3.1 and pads with zeros to five characters, giving 003.1.
    s.Format("%d-%s-%05.1f", 42, "x", 3.14159);
    EXPECT_STREQ(s, "42-x-003.1");
    std::string big(5000, 'q');
    s.Format("[%s]", big.c_str());
    EXPECT_EQ(std::string(s), "[" + big + "]");
    // The argument points into the string being formatted, so the result must be complete before
    // the old text is replaced.
    s.Format("%s+%s", static_cast<LPCSTR>(s), "tail");
    EXPECT_EQ(std::string(s), "[" + big + "]+tail");
    CString small("ab");
    small.Format("%s%s", static_cast<LPCSTR>(small), static_cast<LPCSTR>(small));
    EXPECT_STREQ(small, "abab");
}

TEST(CStringBuffer, ReleaseBufferMeasuresWithinTheBuffer) {
    CString s("abc");
    LPSTR p = s.GetBuffer(10);
    ASSERT_GE(s.GetAllocLength(), 10);
    EXPECT_STREQ(p, "abc");
    strcpy(p, "hello!");
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "hello!");
    EXPECT_EQ(s.GetLength(), 6);

    // A buffer filled without a terminator ends at its capacity, not past it.
    p = s.GetBuffer(8);
    // The capacity is asked for because the buffer may hold more than the eight characters
    // requested; it already had room for ten.
    int cap = s.GetAllocLength();
    memset(p, 'z', static_cast<size_t>(cap));
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), cap);
    // A length passed in by the caller is cut to the capacity as well.
    s.ReleaseBuffer(cap + 100);
    EXPECT_EQ(s.GetLength(), cap);

    p = s.GetBufferSetLength(3);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(p[3], '\0');
    // An explicit length ends the text there without a search for a terminator: two of the three
    // 'z' characters remain. FreeExtra then shrinks the capacity from its old size to exactly 2.
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s, "zz");
    s.FreeExtra();
    EXPECT_EQ(s.GetAllocLength(), 2);
    EXPECT_STREQ(s, "zz");

    CString e;
    // Empty strings share one buffer, so a request for zero characters must still hand out memory
    // that this string alone may write.
    p = e.GetBuffer(0);
    p[0] = '\0';
    e.ReleaseBuffer();
    EXPECT_TRUE(e.IsEmpty());
}

TEST(CStringResource, LoadsFromTheApplication) {
    CString s;
    EXPECT_TRUE(s.LoadString(IDS_TEST_HELLO));
    EXPECT_STREQ(s, "Hello, world");
    // The resource number travels inside the pointer value, so the constructor must recognise it
    // and load the string instead of reading from that address.
    EXPECT_STREQ(CString(MAKEINTRESOURCEA(IDS_TEST_ACCENTED)), "Központi Értesítő");

    // A failed load leaves the previous text in place.
    EXPECT_FALSE(s.LoadString(IDS_TEST_MISSING));
    EXPECT_STREQ(s, "Hello, world");

    std::string longText;
    // The expected text is rebuilt from 40 parts of 18 characters, 720 in all, plus the accented
    // ending. A load through a short fixed buffer would cut it off.
    for (int i = 0; i < 40; ++i) {
        char part[32];
        snprintf(part, sizeof part, "%03d: lorem ipsum, ", i);
        longText += part;
    }
    longText += "vége ő";
    ASSERT_TRUE(s.LoadString(IDS_TEST_LONG));
    EXPECT_EQ(std::string(s), longText);

    // This overload takes the format itself from the string table.
    s.Format(IDS_TEST_FORMAT, 3, "box");
    EXPECT_STREQ(s, "3 items in box");
}

} // namespace
